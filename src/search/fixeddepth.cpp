// A search to a fixed iteration with no clock, no output and no input: the
// bench's signature of the search, and a search that any search object can
// run on its own.
#include "search/search.h"

// Every root move with the window from the best score so far up; the moves
// keep the order of the previous iteration's scores. Iteration i hands
// 4 (i - 1) - 4 quarter plies to the position after each root move, the
// depths of the engine's root search, so iterations 1 and 2 reach only the
// quiescence search.
FixedDepthResult searchFixedDepth(SearchThread& t, int depth) {
    Board& b = t.board;
    Move* moves = t.moves[0];
    const int count = legalMoves(b, moves, t.history);
    int* scores = t.root.scores;
    for (int i = 0; i < count; ++i) scores[i] = -infiniteScore;
    FixedDepthResult result = {0, count > 0 ? moves[0] : noMove, -infiniteScore};
    for (int iteration = 1; iteration <= depth && count > 0; ++iteration) {
        t.root.iteration = iteration;
        int alpha = -infiniteScore;
        for (int i = 0; i < count; ++i) {
            b.makeMove(moves[i]);
            scores[i] = -alphaBeta(t, -infiniteScore, -alpha, iterationDepth(iteration) - onePly, 1, NullMove::allowed);
            b.unmakeMove();
            if (scores[i] > alpha) alpha = scores[i];
            // Folded in per root move so that the 32-bit counters never wrap.
            result.nodes += uint64_t(t.counters.searches) + t.counters.quiesces;
            t.counters.searches = t.counters.quiesces = 0;
        }
        sortMovesByScore(moves, scores, count);
        result.best = moves[0];
        result.score = scores[0];
    }
    return result;
}
