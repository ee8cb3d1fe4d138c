// The bench mode: fixed-depth searches over a dozen positions reached by
// moves from the start, each on fresh tables and history, with the clock and
// standard input kept out of the tree. The node total is then a signature of
// the search itself, and the time beside it a speed figure.
#include "game/game.h"
#include "search/engine.h"
#include "testmodes/bench.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/board.h"
#include "commands/commands.h"
#include "common/flags.h"
#include "io/io.h"
#include "movegen/movegen.h"
#include "notation/notation.h"
#include "search/modern.h"
#include "search/search.h"
#include "search/threads.h"
#include "tables/tt.h"
#include "testmodes/arguments.h"

namespace {

struct BenchPosition {
    const char* name;
    bool bughouse;
    const char* moves;
    // Bughouse only: the hands as the server reports them (white's first),
    // since on this board's own captures nothing reaches a hand.
    const char* hands;
    int partnerSitting;
    int partnerSaidGo;
};

// Lines of play as strong players choose them; the bughouse hands are what
// a partner's board might have fed in by then.
const BenchPosition benchPositions[] = {
    {"crazyhouse opening", false, "e2e4 e7e5 g1f3 b8c6 f1c4 g8f6", "", 0, 0},
    {"crazyhouse opening", false, "d2d4 g8f6 c1f4 f6e4 b1c3 e4c3 b2c3 N@d5 d1d2 d5f6", "", 0, 0},
    {"crazyhouse opening", false,
     "e2e4 e7e6 b1c3 b8c6 g1f3 d7d5 d2d4 f8b4 e4e5 g8e7 d1d2 e7f5 a2a3 b4c3 b2c3", "", 0, 0},
    // A pawn on the seventh and queens in both hands.
    {"crazyhouse middlegame", false,
     "e2e4 d7d5 e4e5 d5d4 f1c4 g8h6 g1f3 b7b5 c4b5 c7c6 b5e2 b8d7 e1g1 d8b6 c2c3 c6c5 d1a4 c8b7 e2b5 "
     "b6b5 a4b5 B@c6 P@a6 c6b5 a6b7",
     "", 0, 0},
    // White in check from a dropped bishop.
    {"crazyhouse in check", false,
     "e2e4 b8c6 d2d4 e7e5 g1f3 g8f6 c1g5 h7h6 g5e3 d7d5 f3e5 d5e4 e5c6 b7c6 N@e5 f6d5 d1h5 d8f6 P@g5 "
     "f6f5 f1c4 c8a6 c4a6 d5e3 f2e3 B@f2",
     "", 0, 0},
    // The same game three plies on: Black in check from a dropped knight.
    {"crazyhouse in check", false,
     "e2e4 b8c6 d2d4 e7e5 g1f3 g8f6 c1g5 h7h6 g5e3 d7d5 f3e5 d5e4 e5c6 b7c6 N@e5 f6d5 d1h5 d8f6 P@g5 "
     "f6f5 f1c4 c8a6 c4a6 d5e3 f2e3 B@f2 e1d1 f2e3 N@f6",
     "", 0, 0},
    // Knight on f7 and queen on h5 against the black king.
    {"crazyhouse attack", false,
     "g1f3 d7d5 b1c3 d5d4 c3b5 c7c6 b5d4 e7e5 P@e6 g8h6 e6f7 h6f7 P@e6 e5d4 e6f7 e8f7 e2e4 f7g8 f3e5 "
     "c8e6 N@f7 e6f7 e5f7 d8f6 d1h5",
     "", 0, 0},
    {"crazyhouse full hands", false,
     "e2e4 e7e5 g1f3 b8c6 f1c4 g8f6 b1c3 f8b4 e1g1 d7d6 d2d3 d8d7 c3d5 f6d5 c4d5 N@f6 N@f5 d7f5 d5c6 "
     "c8d7 e4f5 d7c6 N@e4 c6e4",
     "", 0, 0},
    {"crazyhouse middlegame", false,
     "e2e4 e7e6 b1c3 b8c6 g1f3 d7d5 d2d4 f8b4 e4e5 g8e7 d1d2 e7f5 a2a3 b4c3 b2c3 N@e4 d2d3 e8g8 B@g4 "
     "g8h8 a1b1 a7a6 h2h4 c6e7 f3g5 c7c5 g5e4 d5e4 d3d2 e4e3 f2e3 N@e4",
     "", 0, 0},
    // Nothing known of the partner's game: the hand terms count.
    {"bughouse open", true,
     "e2e4 c7c5 b1c3 b8c6 g1f3 e7e6 d2d4 c5d4 f3d4 g8f6 c1f4 f8b4 d1d3 f6h5 f4e3 h5f6 a2a3 b4c3 d3c3 e8g8",
     "[PN][bp]", 0, 0},
    {"bughouse partner sits", true, "e2e4 e7e5 g1f3 b8c6 f1b5 c6d4 b5d3 d7d5 f3e5 d8g5", "[QP][nbp]", 1, 0},
    {"bughouse partner go", true,
     "d2d4 d7d5 c2c4 c7c6 c4d5 c6d5 c1f4 h7h5 g1f3 b8d7 b1d2 d8b6 d1c2 b6c6 c2c1 e7e6", "[RPP][Nnb]", 0,
     1},
};

// Lines typed or piped in during the bench must not reach the interpreter:
// a command there could stop the search or change a table under it.
void ignoreLine(const char*) {}

long long nowMicros() {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

uint64_t perSecond(uint64_t nodes, long long micros) {
    return micros > 0 ? uint64_t(double(nodes) * 1e6 / double(micros)) : 0;
}

// Sets up gameBoard and the main search; false with the text that failed.
bool setUpPosition(const BenchPosition& p, char* failed, size_t size) {
    startNewGame(gameBoard);
    setGameVariant(p.bughouse ? Variant::bughouse : Variant::crazyhouse);
    char text[16];
    for (const char* m = p.moves; *m;) {
        size_t length = std::strcspn(m, " ");
        if (length >= sizeof text) length = sizeof text - 1;
        std::memcpy(text, m, length);
        text[length] = 0;
        m += std::strcspn(m, " ");
        m += std::strspn(m, " ");
        const Move move = textToMove(gameBoard, text);
        if (!isLegalMove(gameBoard, move)) {
            std::snprintf(failed, size, "%s", text);
            return false;
        }
        gameBoard.makeMove(move);
    }
    if (p.bughouse && setHoldings(p.hands) != 0) {
        std::snprintf(failed, size, "%s", p.hands);
        return false;
    }
    partnership.partnerSitting = p.partnerSitting;
    partnership.partnerSaidGo = p.partnerSaidGo;
    // The tree must not depend on what ran before.
    mainTable.clear();
    engineSearch.main.history.clear();
    engineSearch.main.reset(gameBoard);
    searchControl.stopSearch = 0;
    return true;
}

}  // namespace

int runBench(int argc, char** argv) {
    if (argc > 4)
        return refuseArguments("bench: unexpected argument \"%s\" (usage: korvalein bench [DEPTH [THREADS]])",
                               argv[4]);
    int depth = defaultBenchDepth;
    if (argc >= 3) {
        depth = readDepthArgument(argv[2], maxBenchDepth);
        if (!depth) return refuseArguments("bench: depth must be a whole number from 1 to 20, not \"%s\"", argv[2]);
    }
    int threads = 1;
    if (argc == 4) {
        threads = readDepthArgument(argv[3], maxSearchThreads);
        if (!threads)
            return refuseArguments("bench: threads must be a whole number from 1 to 64, not \"%s\"", argv[3]);
    }
    setSearchThreadCount(threads);

    const LineHandler savedHandler = lineHandler;
    lineHandler = ignoreLine;
    // Fixed depths have no clock; the next search of the engine plans its own.
    searchControl.timeLimit = unlimitedMs;

    int status = 0;
    uint64_t totalNodes = 0;
    long long totalMicros = 0;
    int number = 0;
    outputf("bench: depth %d\n", depth);
    // Threads share the table in an order the machine decides.
    if (threads > 1) outputf("bench: %d threads, whose node counts and trees vary from run to run\n", threads);
    for (const BenchPosition& p : benchPositions) {
        ++number;
        char failed[64];
        if (!setUpPosition(p, failed, sizeof failed)) {
            std::fprintf(stderr, "bench: position %d cannot be set up at \"%s\"\n", number, failed);
            status = 1;
            break;
        }
        const long long start = nowMicros();
        const FixedDepthResult r = engineSettings.search.kind == SearchKind::modern ? modernSearchToDepth(engineSearch.main, depth)
                                                                    : searchFixedDepth(engineSearch.main, depth);
        const long long micros = nowMicros() - start;
        totalNodes += r.nodes;
        totalMicros += micros;
        char best[8];
        moveToText(r.best, best);
        outputf("%2d %-22s nodes %10llu  time %6lld ms  nps %9llu  best %-5s %6d\n", number, p.name,
                (unsigned long long)r.nodes, micros / 1000, (unsigned long long)perSecond(r.nodes, micros), best,
                r.score);
    }

    lineHandler = savedHandler;
    // The first poll inside the search may have started the input thread.
    stopInputThread();
    if (status) return status;
    outputf("\nTotal time: %lld ms\n", totalMicros / 1000);
    outputf("Nodes searched: %llu\n", (unsigned long long)totalNodes);
    outputf("Nodes/second: %llu\n", (unsigned long long)perSecond(totalNodes, totalMicros));
    return 0;
}
