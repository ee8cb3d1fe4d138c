// Captures only, good ones only, on top of the static evaluation.
#include "common/flags.h"
#include "eval/eval.h"
#include "search/search.h"

uint32_t quiesceCount = 0;

int quiesce(int alpha, int beta, int ply) {
    Board& b = searchBoard;
    if (stopSearch) return eval(b);
    if (b.inCheck(b.notToMove())) return illegalScore;
    if (ply >= maxSearchPly) return eval(b);

    Move* list = moveStack[ply];
    if (genCaptures(b, list) == 0) return eval(b);
    ++quiesceCount;

    int best = eval(b);
    const Move* goodEnd = orderCaptures(b, list);
    for (const Move* m = list; m < goodEnd; ++m) {
        if (best >= beta) return best;
        if (best > alpha) alpha = best;
        b.makeMove(*m);
        const int score = -quiesce(-beta, -alpha, ply + 1);
        b.unmakeMove();
        if (score > best) best = score;
    }
    return best;
}
