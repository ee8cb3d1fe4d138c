#include <algorithm>
#include <chrono>
#include <cstring>

#include "board/board.h"
#include "common/flags.h"
#include "io/io.h"
#include "io/ring.h"

int searchPollCount = 0;
int searchPollInterval = defaultSearchPollInterval;
PollDuty searchPollDuty = nullptr;
StatusPrinter analysisStatus = nullptr;

// The stand-in "quit" goes out once, after every line that arrived before
// the end of input.
static bool quitHandedOver = false;

static bool quitIsDue() { return quitOnInputEnd && !quitHandedOver && inputEnded.load(); }

static void handOver(const char* line) {
    if (logFile) {
        fprintf(logFile, "< %s\n", line);
        fflush(logFile);
    }
    lineHandler(line);
}

// The body common to every poll; returns 1 when it handed over a line.
static int pollOnce() {
    if (timeIsUp(gameBoard)) requestStop();
    if (searchPollDuty) searchPollDuty();
    if (analyzeMode && gameInProgress && analysisStatus) analysisStatus();
    startInputThread();
    int handed = 0;
    char line[inputLineBufferSize];
    while (pendingLines.load() > 0) {
        const RingLine kind = takeInputLine(line);
        if (kind == RingLine::none) break;
        if (kind == RingLine::tooLong || strlen(line) > size_t(lineLimit)) {
            longLineHandler(line);
            continue;
        }
        handOver(line);
        handed = 1;
    }
    // Lines that completed meanwhile go first; the next poll takes them.
    if (quitIsDue() && pendingLines.load() <= 0) {
        quitHandedOver = true;
        handOver("quit");
        handed = 1;
    }
    return handed;
}

int pollInput() { return pollOnce(); }

void waitForInput() {
    // Between passes the wait sleeps until a line completes, so a waiting
    // engine costs no processor time; the short bound keeps the time test
    // and the analysis status line going.
    while (!pollOnce()) {
        std::unique_lock<std::mutex> lock(inputMutex);
        inputSignal.wait_for(lock, std::chrono::milliseconds(10),
                             [] { return pendingLines.load() > 0 || quitIsDue(); });
    }
}

int waitForInputFor(int ms) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        if (pollOnce()) return 1;
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline) return 0;
        const auto step = std::min<std::chrono::steady_clock::duration>(deadline - now, std::chrono::milliseconds(10));
        std::unique_lock<std::mutex> lock(inputMutex);
        inputSignal.wait_for(lock, step, [] { return pendingLines.load() > 0 || quitIsDue(); });
    }
}

void searchPollInput() {
    if (searchPollCount++ < searchPollInterval) return;
    pollOnce();
    searchPollCount = 0;
}
