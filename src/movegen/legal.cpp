// The legal move list and the mate test.
#include "movegen/movegen.h"

int legalMoves(Board& b, Move* out, const HistoryTable& history) {
    Move work[moveListSize];
    int n = genCaptures(b, work);
    orderCaptures(b, work);
    int a = genQuietMoves(b, history, work + n);
    int u = genUnderPromotions(b, work + n + a);
    const Color mover = b.sideToMove;
    int count = 0;
    for (int i = 0; i < n + a + u; ++i) {
        b.makeMove(work[i]);
        if (!b.inCheck(mover)) out[count++] = work[i];
        b.unmakeMove();
    }
    return count;
}

int isLegalMove(Board& b, Move m) {
    if (!isMove(m)) return 0;
    Move moves[moveListSize];
    int count = legalMoves(b, moves);
    for (int i = 0; i < count; ++i)
        if (moves[i] == m) return 1;
    return 0;
}

int isCheckmate(Board& b) {
    if (!b.inCheck(b.sideToMove)) return 0;
    Move moves[moveListSize];
    if (legalMoves(b, moves) > 0) return 0;
    // Under the bughouse rules a check that a drop could block is no mate:
    // the partner may still send the piece.
    return b.unblockableCheck() || !b.isBughouse() ? 1 : 0;
}

int repetitionCount(const Board& b) {
    int count = 1;
    // undo[p] keeps the key of the position the move at ply p was made from.
    for (int p = b.ply - 2; p >= 1; p -= 2)
        if (b.undo[p].savedKey == b.hashKey) ++count;
    return count;
}
