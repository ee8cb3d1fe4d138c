// Pondering: on the opponent's time every reply is searched, deeper and
// deeper, so that the tables are full when the real move arrives. Replies
// that score well below their predecessor are searched a ply shallower for
// every such gap.
#include "common/flags.h"
#include "io/io.h"
#include "search/modern.h"
#include "search/search.h"

namespace {

constexpr int gapMargin = 80;

}  // namespace

void ponder(SearchThread& t, SearchObserver& out) {
    if (engineSettings.search.kind == SearchKind::modern) {
        modernPonder(t, out);
        return;
    }
    searchControl.pondering = 1;
    const long long startMs = nowMs();
    const uint32_t startNodes = t.counters.searches;
    t.takeBoard(gameBoard);
    Board& b = t.board;
    int& iteration = t.root.iteration;
    searchControl.stopSearch = 0;
    iteration = 1;
    searchControl.timeLimit = unlimitedMs;

    Move moves[moveListSize];
    int ponderScores[moveListSize];
    const int n = legalMoves(b, moves, t.history);
    ponderScores[0] = 0;
    int reduction = 0;
    while (!t.stopRequested() && iteration < maxIterations) {
        if (iteration > 5 && n > 0)
            out.ponderLine({moves[0], ponderScores[0], iteration, iteration + reduction / onePly, startMs,
                            t.counters.searches - startNodes});
        reduction = 0;
        for (int i = 0; i < n; ++i) {
            if (i > 0 && iteration > 3 && ponderScores[i - 1] - ponderScores[i] > gapMargin) reduction -= onePly;
            b.makeMove(moves[i]);
            const int s = alphaBeta(t, -infiniteScore, infiniteScore, iterationDepth(iteration - 1) + reduction, 1,
                                    NullMove::barred);
            ponderScores[i] = -s;
            b.unmakeMove();
            if (t.stopRequested()) break;
        }
        if (t.stopRequested()) break;
        sortMovesByScore(moves, ponderScores, n);
        ++iteration;
    }
    searchControl.pondering = 0;
    out.ponderEnds();
    // Every iteration done: nothing more to learn until the opponent moves.
    if (iteration >= maxIterations) {
        while (gameBoard.sideToMove != gameBoard.engineColor && gameControl.gameInProgress && !gameControl.forceMode &&
               !gameControl.analyzeMode)
            waitForInput();
    }
}
