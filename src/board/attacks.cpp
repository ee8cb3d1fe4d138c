/*
 * Finds the pieces bearing on a square by looking outward from it, and derives x-rays, checks that
 * no drop can block and the full attack counts.
 */
#include "board/board.h"

Bitboard Board::contactSquares(PieceType t, Square s) {
    switch (t) {
    case rook: return orthogonalNeighbours[s];
    case knight: return knightAttacks[s];
    case bishop: return diagonalNeighbours[s];
    case queen: return kingAttacks[s];
    default: return 0;
    }
}

// Pawn attacks are not symmetric: a black pawn hits s from the squares a white pawn on s would
// hit. Kings are left out, and countAttacksFromScratch adds them.
Bitboard Board::attackersTo(Square s) const {
    Bitboard queens = pieceBits[queen];
    return (knightAttacks[s] & pieceBits[knight]) |
           (pawnAttacks[white][s] & pieceBits[pawn] & colorBits[black]) |
           (pawnAttacks[black][s] & pieceBits[pawn] & colorBits[white]) |
           (bishopAttacks(s) & (pieceBits[bishop] | queens)) | (rookAttacks(s) & (pieceBits[rook] | queens));
}

// An occupied square stops every line at itself.
Bitboard Board::xrayThrough(Color c, Square s) const {
    if (occupied() & squareBit(s)) return 0;
    Bitboard through[2];
    xraysThrough(s, reachOf(s), sliders(), through);
    return through[c];
}

int Board::unblockableCheck() const {
    Color mover = sideToMove;
    Square k = kingSquare[mover];
    Bitboard checkers = attackersTo(k) & colorBits[otherColor(mover)];
    // One dropped piece cannot close two lines.
    if (countBits(checkers) >= 2) return 1;
    // A knight's check or a check from the next square leaves no square between.
    if (checkers & (knightAttacks[k] | kingAttacks[k])) return 1;
    // Zero also covers no check at all; otherwise a single distant slider gives check, with
    // squares between to drop on.
    return 0;
}

void Board::countAttacksFromScratch() {
    Bitboard kings = pieceBits[king];
    for (Square s = 0; s < 64; ++s) {
        Bitboard attackers = attackersTo(s) | (kingAttacks[s] & kings);
        for (Color c = white; c <= black; ++c) attackCount[c][s] = int16_t(countBits(colorBits[c] & attackers));
    }
}
