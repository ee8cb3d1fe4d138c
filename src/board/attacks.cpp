#include "board/bittables.h"
#include "board/board.h"

namespace {

// One line's attacks from s, looked up with the board's current occupancy.
inline Bitboard fileLineAttacks(const Board& b, Square s) {
    return fileAttacks[s][lineIndex(b.occupied(), fileOf(s) * 8)];
}
inline Bitboard rankLineAttacks(const Board& b, Square s) {
    return rankAttacks[s][lineIndex(b.rotated90, rankOf(s) * 8)];
}
inline Bitboard a1h8LineAttacks(const Board& b, Square s) {
    return a1h8Attacks[s][lineIndex(b.rotatedA1H8, a1h8Shift[s])];
}
inline Bitboard a8h1LineAttacks(const Board& b, Square s) {
    return a8h1Attacks[s][lineIndex(b.rotatedA8H1, a8h1Shift[s])];
}

using LineLookup = Bitboard (*)(const Board&, Square);

// The squares past s that the given sliders reach along one line.
template <LineLookup lookup>
inline Bitboard xrayAlong(const Board& b, Square s, Bitboard sliders) {
    Bitboard result = 0;
    Bitboard candidates = lookup(b, s) & sliders;
    while (candidates) {
        Square g = popLowest(candidates);
        result |= lookup(b, g) & beyond[g][s];
    }
    return result;
}

inline void addToCounts(int16_t* counts, Bitboard squares, int amount) {
    while (squares) counts[popLowest(squares)] += amount;
}

}  // namespace

Bitboard Board::rookAttacks(Square s) const { return fileLineAttacks(*this, s) | rankLineAttacks(*this, s); }

Bitboard Board::bishopAttacks(Square s) const { return a1h8LineAttacks(*this, s) | a8h1LineAttacks(*this, s); }

Bitboard Board::attacksFrom(PieceType t, Square s) const {
    switch (t) {
    case rook: return rookAttacks(s);
    case knight: return knightAttacks[s];
    case bishop: return bishopAttacks(s);
    case queen: return bishopAttacks(s) | rookAttacks(s);
    case king: return kingAttacks[s];
    default: return 0;
    }
}

Bitboard Board::contactSquares(PieceType t, Square s) {
    switch (t) {
    case rook: return orthogonalNeighbours[s];
    case knight: return knightAttacks[s];
    case bishop: return diagonalNeighbours[s];
    case queen: return kingAttacks[s];
    default: return 0;
    }
}

Bitboard Board::attackersTo(Square s) const {
    Bitboard queens = pieceBits[queen];
    return (knightAttacks[s] & pieceBits[knight]) |
           (pawnAttacks[white][s] & pieceBits[pawn] & colorBits[black]) |
           (pawnAttacks[black][s] & pieceBits[pawn] & colorBits[white]) |
           (bishopAttacks(s) & (pieceBits[bishop] | queens)) | (rookAttacks(s) & (pieceBits[rook] | queens));
}

Bitboard Board::xrayThrough(Color c, Square s) const {
    Bitboard straight = colorBits[c] & (pieceBits[rook] | pieceBits[queen]);
    Bitboard diagonal = colorBits[c] & (pieceBits[bishop] | pieceBits[queen]);
    return xrayAlong<fileLineAttacks>(*this, s, straight) | xrayAlong<rankLineAttacks>(*this, s, straight) |
           xrayAlong<a8h1LineAttacks>(*this, s, diagonal) | xrayAlong<a1h8LineAttacks>(*this, s, diagonal);
}

void Board::addPieceBits(Color c, PieceType t, Square s) {
    Bitboard bit = squareBit(s);
    colorBits[c] |= bit;
    pieceBits[t] |= bit;
    rotated90 |= squareBit(rotated90Bit(s));
    rotatedA1H8 |= squareBit(a1h8Bit[s]);
    rotatedA8H1 |= squareBit(a8h1Bit[s]);
}

void Board::removePieceBits(Color c, PieceType t, Square s) {
    Bitboard bit = squareBit(s);
    colorBits[c] &= ~bit;
    pieceBits[t] &= ~bit;
    rotated90 &= ~squareBit(rotated90Bit(s));
    rotatedA1H8 &= ~squareBit(a1h8Bit[s]);
    rotatedA8H1 &= ~squareBit(a8h1Bit[s]);
}

Bitboard Board::addAttacks(Color c, PieceType t, Square s) {
    Bitboard attacked = t == pawn ? pawnAttacks[c][s] : attacksFrom(t, s);
    addToCounts(attackCount[c], attacked, 1);
    return attacked;
}

Bitboard Board::removeAttacks(Color c, PieceType t, Square s) {
    Bitboard attacked = t == pawn ? pawnAttacks[c][s] : attacksFrom(t, s);
    addToCounts(attackCount[c], attacked, -1);
    return attacked;
}

void Board::blockXrays(Color c, Square s) {
    // A colour that does not reach s has no slider whose line runs through it.
    if (attackCount[c][s] != 0) addToCounts(attackCount[c], xrayThrough(c, s), -1);
}

void Board::unblockXrays(Color c, Square s) {
    // The piece leaving s never counted s among its own attacks, so the count
    // still holds every line of c that ends on s; none means none to reopen.
    if (attackCount[c][s] != 0) addToCounts(attackCount[c], xrayThrough(c, s), 1);
}

int Board::unblockableCheck() const {
    Color mover = sideToMove;
    Square k = kingSquare[mover];
    Bitboard checkers = attackersTo(k) & colorBits[otherColor(mover)];
    if (countBits(checkers) >= 2) return 1;
    // A knight's check or a check from the next square leaves no square between.
    if (checkers & (knightAttacks[k] | kingAttacks[k])) return 1;
    return 0;
}

void Board::countAttacksFromScratch() {
    Bitboard kings = pieceBits[king];
    for (Square s = 0; s < 64; ++s) {
        Bitboard attackers = attackersTo(s) | (kingAttacks[s] & kings);
        for (Color c = white; c <= black; ++c) attackCount[c][s] = int16_t(countBits(colorBits[c] & attackers));
    }
}
