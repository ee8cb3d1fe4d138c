// Captures only, good ones only, on top of the static evaluation: the side
// to move may always stand pat, so only moves that win material can raise
// the score.
#include "eval/eval.h"
#include "search/picker.h"
#include "search/search.h"

int quiesce(SearchThread& t, int alpha, int beta, int ply) {
    Board& b = t.board;
    if (t.stopRequested()) return eval(b, t.partner);
    if (b.inCheck(b.notToMove())) return illegalScore;
    if (ply > t.counters.selectiveDepth) t.counters.selectiveDepth = ply;
    if (ply >= maxSearchPly) return eval(b, t.partner);

    MovePicker<NodeKind::quiescence> picker(b, t.moves[ply], t.history, noMove);
    if (picker.generated() == 0) return eval(b, t.partner);
    ++t.counters.quiesces;

    int best = eval(b, t.partner);
    for (Move m; isMove(m = picker.next());) {
        if (best >= beta) return best;
        if (best > alpha) alpha = best;
        b.makeMove(m);
        const int score = -quiesce(t, -beta, -alpha, ply + 1);
        b.unmakeMove();
        if (score > best) best = score;
    }
    return best;
}
