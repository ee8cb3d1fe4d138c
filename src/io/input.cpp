#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <chrono>
#include <thread>

#include "commands/commands.h"
#include "io/io.h"
#include "io/ring.h"

char inputRing[inputRingSize];
std::atomic<int> pendingLines{0};
int quitOnInputEnd = 0;
LineHandler lineHandler = parseCommand;

std::mutex inputMutex;
// The input thread is detached and may still signal while the process ends
// through exit, so the signal is never destroyed.
union LastingSignal {
    std::condition_variable signal;
    LastingSignal() : signal() {}
    ~LastingSignal() {}
};
static LastingSignal lastingSignal;
std::condition_variable& inputSignal = lastingSignal.signal;
std::atomic<int> inputEnded{0};

// Guarded by inputMutex. The ring is circular; positions return to the
// start whenever a hand-over empties it.
static int writePosition = 0;
static int readPosition = 0;
static int bytesStored = 0;
static int lineLength = 0;            // characters of the piece in progress
static bool carriageReturnHeld = false;
static bool threadEnded = false;

static bool threadStarted = false;    // main thread only

// Which pieces in the ring end where a too long line was cut, by their
// number among the pieces stored; each such piece fills lineBufferSize bytes
// of the ring, so this many can be in it at once.
constexpr int maxCutPieces = inputRingSize / lineBufferSize + 2;
static uint64_t cutPieces[maxCutPieces];
static int cutHead = 0, cutCount = 0;
static uint64_t piecesStored = 0, piecesTaken = 0;

int lineContinues = 0;                // main thread only

// A poll of standard input wakes the thread this often, so that it notices
// the stop request without anything having to interrupt its read.
constexpr int readWakeMs = 50;
// Bytes taken from standard input per read.
constexpr int readBlockSize = 4096;

static void putRingByte(char c) {
    inputRing[writePosition] = c;
    writePosition = (writePosition + 1) % inputRingSize;
    bytesStored++;
}

static void countLine() {
    int lines = pendingLines.load();
    while (lines != -1 && !pendingLines.compare_exchange_weak(lines, lines + 1)) {
    }
}

static void endPiece(bool cut = false) {
    putRingByte(0);
    lineLength = 0;
    if (cut && cutCount < maxCutPieces) cutPieces[(cutHead + cutCount++) % maxCutPieces] = piecesStored;
    piecesStored++;
    countLine();
}

static void putLineChar(char c) {
    if (lineLength == maxLineLength) endPiece(true);
    putRingByte(c);
    lineLength++;
}

// Returns 1 when a line was completed.
static int storeLocked(char c) {
    // A NUL ends a line inside the ring: one arriving from outside would cut
    // a line in two behind the line count's back, so it is dropped.
    if (c == 0) return 0;
    // A carriage return waits for the next byte: before a line feed it is
    // dropped, as a text-mode read would.
    if (carriageReturnHeld) {
        carriageReturnHeld = false;
        if (c != '\n') putLineChar('\r');
    }
    if (c == '\n') {
        endPiece();
        return 1;
    }
    if (c == '\r') {
        carriageReturnHeld = true;
        return 0;
    }
    putLineChar(c);
    return 0;
}

int storeInputByte(char c) {
    int completed;
    {
        std::lock_guard<std::mutex> lock(inputMutex);
        // A byte stores at most a held carriage return, a piece end and itself.
        if (inputRingSize - bytesStored < 4) return -1;
        completed = storeLocked(c);
    }
    if (completed) inputSignal.notify_all();
    return 0;
}

int takeInputLine(char* line) {
    std::lock_guard<std::mutex> lock(inputMutex);
    if (pendingLines.load() <= 0) return -1;
    int length = 0;
    while (bytesStored > 0) {
        char c = inputRing[readPosition];
        readPosition = (readPosition + 1) % inputRingSize;
        bytesStored--;
        if (c == 0) break;
        if (length < maxLineLength) line[length++] = c;
    }
    line[length] = 0;
    lineContinues = cutCount > 0 && cutPieces[cutHead] == piecesTaken;
    if (lineContinues) {
        cutHead = (cutHead + 1) % maxCutPieces;
        --cutCount;
    }
    piecesTaken++;
    if (bytesStored == 0) readPosition = writePosition = 0;
    pendingLines.fetch_sub(1);
    return 0;
}

// Stores a block read from standard input under one lock, as far as the
// ring has room; returns the bytes taken.
static int storeInputBlock(const char* bytes, int count) {
    int taken = 0, completed = 0;
    {
        std::lock_guard<std::mutex> lock(inputMutex);
        while (taken < count && inputRingSize - bytesStored >= 4) completed += storeLocked(bytes[taken++]);
    }
    if (completed) inputSignal.notify_all();
    return taken;
}

// A full ring makes the thread wait for the polls to take lines, so that
// nothing is dropped or split.
static void storeWhenRoom(const char* bytes, int count) {
    for (;;) {
        const int taken = storeInputBlock(bytes, count);
        bytes += taken;
        count -= taken;
        if (count == 0 || pendingLines.load() == -1) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// Whatever arrived before the end is a line even without its line feed.
static void finishInput() {
    bool partial;
    {
        std::lock_guard<std::mutex> lock(inputMutex);
        partial = lineLength > 0 || carriageReturnHeld;
    }
    if (partial) storeWhenRoom("\n", 1);
    inputEnded.store(1);
    inputSignal.notify_all();
}

static void inputThread() {
    while (pendingLines.load() != -1) {
        pollfd input = {0, POLLIN, 0};
        int ready = poll(&input, 1, readWakeMs);
        if (ready == 0 || (ready < 0 && errno == EINTR)) continue;
        char block[readBlockSize];
        ssize_t got = ready > 0 ? read(0, block, sizeof block) : -1;
        if (got > 0) {
            storeWhenRoom(block, int(got));
            continue;
        }
        if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        // The pipe is closed (or the descriptor is gone): nothing more can come.
        if (quitOnInputEnd) {
            finishInput();
            break;
        }
        // Outside engine mode the end is not final; look again now and then
        // instead of spinning on it.
        std::this_thread::sleep_for(std::chrono::milliseconds(readWakeMs));
    }
    {
        std::lock_guard<std::mutex> lock(inputMutex);
        threadEnded = true;
    }
    inputSignal.notify_all();
}

void startInputThread() {
    if (threadStarted) return;
    threadStarted = true;
    // Detached at once: the process may end through exit(1) at any time, and
    // it must never wait for a read that nothing will end.
    std::thread(inputThread).detach();
}

void stopInputThread() {
    pendingLines.store(-1);
    if (!threadStarted) return;
    std::unique_lock<std::mutex> lock(inputMutex);
    inputSignal.wait_for(lock, std::chrono::milliseconds(1000), [] { return threadEnded; });
}
