#include <signal.h>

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

// The signal that asked the engine to end, 0 until one came.
static volatile sig_atomic_t terminationSignal = 0;

static void noteTermination(int signal) { terminationSignal = signal; }

int terminationPending() { return terminationSignal != 0; }

void quitOnTerminationSignals() {
    struct sigaction action = {};
    action.sa_handler = noteTermination;
    sigemptyset(&action.sa_mask);
    // A second signal meets the default action, so that an engine held
    // where no poll comes (a write to a reader that never reads) still ends.
    action.sa_flags = SA_RESETHAND;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);
}

// The body common to every poll; returns 1 when it handed over a line.
static int pollOnce() {
    // Asked to end, the engine ends as on "quit", at once: what it learned
    // is written and it exits cleanly, whatever input is still waiting.
    if (terminationSignal && !quitHandedOver) {
        quitHandedOver = true;
        handOver("quit");
        return 1;
    }
    if (timeIsUp(gameBoard)) requestStop();
    if (searchPollDuty) searchPollDuty();
    if (gameControl.analyzeMode && gameControl.gameInProgress && analysisStatus) analysisStatus();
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

// Between the full polls, a waiting line is looked for once in this many
// calls (a fraction of a millisecond of search), so that "stop" and
// "isready" are answered at once; the look is one load of a counter.
constexpr int lineCheckInterval = 1024;
static_assert((lineCheckInterval & (lineCheckInterval - 1)) == 0, "a mask picks the calls");

int searchPollInput() {
    ++searchPollCount;
    const bool lineWaiting =
        (searchPollCount & (lineCheckInterval - 1)) == 0 && pendingLines.load(std::memory_order_relaxed) > 0;
    if (searchPollCount <= searchPollInterval && !lineWaiting) return 0;
    const int handed = pollOnce();
    searchPollCount = 0;
    return handed;
}
