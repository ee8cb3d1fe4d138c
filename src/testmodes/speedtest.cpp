// The speed test: a game file's board-A moves loaded into the game board,
// then walked back to the start and forward again many times, first bare,
// then with each evaluation at every position, then with the quiet-move
// generator.
#include <cstdio>
#include <cstring>

#include "board/board.h"
#include "eval/eval.h"
#include "io/io.h"
#include "movegen/movegen.h"
#include "search/thread.h"
#include "testmodes/gamerecord.h"
#include "testmodes/testmodes.h"

namespace {

constexpr int storedMovesSize = 1195;
// The game board takes fewer moves than the list holds, so its bound is
// the one a long game meets.
static_assert(maxGamePly - 1 <= storedMovesSize);
constexpr long long walks = 10000;

Move storedMoves[storedMovesSize];

// Keeps the measured work from being optimised away.
volatile int sink;

// Loads the record's board-A moves; false when one of its moves did not replay.
bool loadGame(FILE* file, int& n) {
    n = 0;
    GameText text;
    RecordReplay replay = startReplay(file);
    for (;;) {
        const int found = nextBoardAMove(replay, text);
        if (found == replayEnded) output("  EOF \n\n");
        if (found == replayRefused) return false;
        if (found != replayPlayed) return true;
        storedMoves[n++] = gameBoard.moveHistory[gameBoard.ply - 1];
        if (gameBoard.toMove() == black) outputf("%d.", (gameBoard.ply - 1) / 2 + 1);
        outputf("%s ", text);
    }
}

// Back to the start and forward to the end, visiting the position after
// every unmake and every make.
template <class Visit>
void walk(int n, Visit visit) {
    for (long long w = 0; w < walks; ++w) {
        for (int i = 0; i < n; ++i) {
            gameBoard.unmakeMove();
            visit();
        }
        for (int i = 0; i < n; ++i) {
            gameBoard.makeMove(storedMoves[i]);
            visit();
        }
    }
}

// The rate in whole operations per millisecond, times 1000. A walk faster
// than the clock's tick (an empty game, a fast machine) has no rate.
void printRate(long long count, long long ms, const char* what) {
    if (ms <= 0) output("a rate too fast to measure. \n");
    else outputf("%lld %s per second. \n", count / ms * 1000, what);
}

}  // namespace

int runSpeedTest(int argc, char** argv) {
    if (argc != 3) {
        output("Usage:\n");
        output("korvalein speedtest <input file>\n");
        return 1;
    }
    FILE* file = openGameFile(argv[1], argv[2]);
    if (!file) return 1;
    int n = 0;
    const bool whole = loadGame(file, n);
    std::fclose(file);

    output("\n\n Game stored, starting makeUnmake speed test ... \n");
    long long start = nowMs();
    walk(n, [] {});
    const long long bare = nowMs() - start;
    outputf("%lld make/unmake at ", walks * n);
    printRate(walks * n, bare, "make/unmake");

    // The walk's own cost is taken off the two timings that follow; the
    // partner's news is taken once, as a search takes it.
    const PartnerContext news = partnerNews();
    output("\n\n starting eval() speed test ... \n");
    start = nowMs();
    walk(n, [&] { sink = eval(gameBoard, news); });
    outputf("%lld eval() at ", 2 * walks * n);
    printRate(2 * walks * n, nowMs() - start - bare, "eval");

    output("\n\n starting evaluateModern() speed test ... \n");
    start = nowMs();
    walk(n, [&] { sink = evaluateModern(gameBoard, news); });
    outputf("%lld evaluateModern() at ", 2 * walks * n);
    printRate(2 * walks * n, nowMs() - start - bare, "evaluateModern");

    output("\n\n starting MoveGen speed test ... \n");
    start = nowMs();
    walk(n, [] {
        Move list[moveListSize];
        sink = genQuietMoves(gameBoard, clearedHistory(), list);
    });
    outputf("%lld MoveGen at ", 2 * walks * n);
    printRate(2 * walks * n, nowMs() - start - bare, "MoveGen");
    return whole ? 0 : refusedRecordStatus;
}
