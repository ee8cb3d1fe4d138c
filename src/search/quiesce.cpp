// Captures only, good ones only, on top of the static evaluation.
#include "common/flags.h"
#include "eval/eval.h"
#include "search/search.h"

int quiesce(SearchThread& t, int alpha, int beta, int ply) {
    Board& b = t.board;
    if (t.stopRequested()) return eval(b);
    if (b.inCheck(b.notToMove())) return illegalScore;
    if (ply > t.counters.selectiveDepth) t.counters.selectiveDepth = ply;
    if (ply >= maxSearchPly) return eval(b);

    Move* list = t.moves[ply];
    if (genCaptures(b, list) == 0) return eval(b);
    ++t.counters.quiesces;

    int best = eval(b);
    const Move* goodEnd = orderCaptures(b, list);
    for (const Move* m = list; m < goodEnd; ++m) {
        if (best >= beta) return best;
        if (best > alpha) alpha = best;
        b.makeMove(*m);
        const int score = -quiesce(t, -beta, -alpha, ply + 1);
        b.unmakeMove();
        if (score > best) best = score;
    }
    return best;
}
