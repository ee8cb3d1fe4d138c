#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "io/io.h"
#include "io/ring.h"

char inputRing[inputRingSize];
std::atomic<int> pendingLines{0};
int quitOnInputEnd = 0;
static void ignoreLine(const char*) {}
static void reportInputLine(const char* start) { reportLongLine(start, lineLimit, ""); }
LineHandler lineHandler = ignoreLine;
int lineLimit = maxLineLength;
LineHandler longLineHandler = reportInputLine;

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

// Every line in the ring is a kind byte, its text and a NUL; NULs that
// arrive are dropped, so the text never holds one.
constexpr char wholeLine = 'L';
constexpr char tooLongLine = 'X';

// Guarded by inputMutex. The ring is circular; positions return to the
// start whenever a hand-over empties it.
static int writePosition = 0;
static int readPosition = 0;
static int bytesStored = 0;
static bool lineOpen = false;         // the line in progress has its kind byte
static int lineStart = 0;             // where that kind byte is
static int lineLength = 0;            // characters of the line in progress
static bool lineTooLong = false;      // its rest is being dropped
static bool carriageReturnHeld = false;
static bool threadEnded = false;

static bool threadStarted = false;    // main thread only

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

static void openLine() {
    if (lineOpen) return;
    lineOpen = true;
    lineStart = writePosition;
    putRingByte(wholeLine);
}

static void endLine() {
    openLine();
    putRingByte(0);
    lineOpen = false;
    lineLength = 0;
    lineTooLong = false;
    countLine();
}

// A line that outgrows the limit keeps only the start its report echoes;
// everything after it up to the line feed is dropped as it arrives.
static void markTooLong() {
    inputRing[lineStart] = tooLongLine;
    const int dropped = lineLength - echoLength;
    writePosition = (writePosition - dropped + inputRingSize) % inputRingSize;
    bytesStored -= dropped;
    lineLength = echoLength;
    lineTooLong = true;
}

static void putLineChar(char c) {
    openLine();
    if (lineTooLong) return;
    if (lineLength == longestInputLine) {
        markTooLong();
        return;
    }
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
        endLine();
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
        // A byte stores at most a kind byte, a held carriage return and itself.
        if (inputRingSize - bytesStored < 4) return -1;
        completed = storeLocked(c);
    }
    if (completed) inputSignal.notify_all();
    return 0;
}

RingLine takeInputLine(char* line) {
    std::lock_guard<std::mutex> lock(inputMutex);
    if (pendingLines.load() <= 0) return RingLine::none;
    const RingLine kind = inputRing[readPosition] == tooLongLine ? RingLine::tooLong : RingLine::whole;
    readPosition = (readPosition + 1) % inputRingSize;
    bytesStored--;
    int length = 0;
    while (bytesStored > 0) {
        char c = inputRing[readPosition];
        readPosition = (readPosition + 1) % inputRingSize;
        bytesStored--;
        if (c == 0) break;
        if (length < longestInputLine) line[length++] = c;
    }
    line[length] = 0;
    if (bytesStored == 0) readPosition = writePosition = lineStart = 0;
    pendingLines.fetch_sub(1);
    return kind;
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
        partial = lineOpen || carriageReturnHeld;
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
