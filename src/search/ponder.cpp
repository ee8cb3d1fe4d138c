// Pondering: on the opponent's time every reply is searched, deeper and
// deeper, so that the tables are full when the real move arrives. Replies
// that score well below their predecessor are searched a ply shallower for
// every such gap.
#include "common/flags.h"
#include "io/io.h"
#include "notation/notation.h"
#include "search/search.h"

namespace {

constexpr int gapMargin = 80;

}  // namespace

void ponder() {
    pondering = 1;
    gameBoard.copyTo(searchBoard);
    searchBoard.setInCheckAt(0);
    stopSearch = 0;
    rootIteration = 1;
    timeLimit = unlimitedMs;

    Move moves[moveListSize];
    int ponderScores[moveListSize];
    const int n = legalMoves(searchBoard, moves);
    ponderScores[0] = 0;
    int reduction = 0;
    while (!stopSearch && rootIteration < maxIterations) {
        if (rootIteration > 5 && n > 0) {
            char text[8];
            moveToText(moves[0], text);
            outputf("pondering %s %6d [%2d-%2d]\n", text, ponderScores[0], rootIteration,
                    rootIteration + reduction / onePly);
        }
        reduction = 0;
        for (int i = 0; i < n; ++i) {
            if (i > 0 && rootIteration > 3 && ponderScores[i - 1] - ponderScores[i] > gapMargin) reduction -= onePly;
            searchBoard.makeMove(moves[i]);
            const int s = alphaBeta(-fullWindow, fullWindow, iterationDepth(rootIteration - 1) + reduction, 1, 1);
            ponderScores[i] = -s;
            searchBoard.unmakeMove();
            if (stopSearch) break;
        }
        if (stopSearch) break;
        sortMovesByScore(moves, ponderScores, n);
        ++rootIteration;
    }
    pondering = 0;
    output("\n");
    // Every iteration done: nothing more to learn until the opponent moves.
    if (rootIteration >= maxIterations) {
        while (gameBoard.sideToMove != gameBoard.engineColor && gameInProgress && !forceMode && !analyzeMode)
            waitForInput();
    }
}
