// Replies to check (captures of the checker, interpositions, king steps) and
// the narrow set of contact checks tried at the frontier of the search.
#include "board/bittables.h"
#include "movegen/movegen.h"

namespace {

constexpr Bitboard edgeRanks = 0x8181818181818181ull;          // ranks 1 and 8

Bitboard checkersOf(const Board& b) {
    Color side = b.sideToMove;
    return b.attackersTo(b.kingSquare[side]) & b.colorBits[otherColor(side)];
}

// A piece is pinned when the opponent's sliders would reach the own king
// through its square once it is lifted off.
bool isPinned(Board& b, Square from) {
    const Color side = b.sideToMove;
    const PieceType kind = b.mailbox[from];
    b.removePieceBits(side, kind, from);
    Bitboard through = b.xrayThrough(otherColor(side), from);
    b.addPieceBits(side, kind, from);
    return (through & squareBit(b.kingSquare[side])) != 0;
}

void kingStepsToSafety(const Board& b, Move*& list, Bitboard squares) {
    const Color side = b.sideToMove;
    const Square kingSq = b.kingSquare[side];
    while (squares) {
        Square to = popLowest(squares);
        if (b.attackCount[otherColor(side)][to] == 0) *list++ = makeMoveWord(kingSq, to, king);
    }
}

}  // namespace

int genEvasionCaptures(Board& b, Move* list) {
    Move* end = list;
    const Color side = b.sideToMove;
    const Bitboard checkers = checkersOf(b);
    if (checkers && !(checkers & (checkers - 1))) {
        const Square x = lowestSquare(checkers);
        Bitboard capturers = b.attackersTo(x) & b.colorBits[side];
        // A checker on the last rank is taken by a pawn only with promotion.
        Bitboard pawnCapturers = (squareBit(x) & edgeRanks) ? capturers & b.pieceBits[pawn] : 0;
        Bitboard pieceCapturers = capturers & ~pawnCapturers;
        while (pieceCapturers) {
            Square from = popLowest(pieceCapturers);
            if (!isPinned(b, from)) *end++ = makeMoveWord(from, x, b.mailbox[from]);
        }
        while (pawnCapturers) {
            Square from = popLowest(pawnCapturers);
            if (isPinned(b, from)) continue;
            *end++ = makeMoveWord(from, x, pawn, queen);
            *end++ = makeMoveWord(from, x, pawn, knight);
        }
    }
    kingStepsToSafety(b, end, kingAttacks[b.kingSquare[side]] & b.colorBits[otherColor(side)]);
    *end = endMark;
    return int(end - list);
}

int genEvasionMoves(const Board& b, Move* list) {
    Move* end = list;
    const Color side = b.sideToMove;
    const Square kingSq = b.kingSquare[side];
    const Bitboard checkers = checkersOf(b);
    if (checkers && !(checkers & (checkers - 1))) {
        const Square x = lowestSquare(checkers);
        // Strictly between king and checker; empty for a knight or a contact check.
        const Bitboard between = pathTo[kingSq][x] & ~squareBit(x);
        if (between) {
            for (PieceType kind : {knight, bishop, rook, queen}) addPieceMoves(b, end, kind, between);
            const Bitboard lastRank = lastRankOf(side);
            addPawnMoves(b, end, between & ~lastRank, 0);
            addPawnMoves(b, end, between & lastRank, queen);
            addPawnMoves(b, end, between & lastRank, knight);
            if (b.holdings[side][pawn] > 0) addMoves(end, dropSquare, pawn, between & pawnDropRanks);
            for (PieceType kind : {rook, knight, bishop, queen})
                if (b.holdings[side][kind] > 0) addMoves(end, dropSquare, kind, between);
        }
    }
    kingStepsToSafety(b, end, kingAttacks[kingSq] & b.empty());
    *end = endMark;
    return int(end - list);
}

int genContactChecks(const Board& b, Move* list) {
    Move* end = list;
    const Color side = b.sideToMove;
    const Color opponent = otherColor(side);
    const Square enemyKing = b.kingSquare[opponent];
    const Bitboard emptySquares = b.empty();
    // The test of a square does not depend on the piece that goes there, so
    // each square is judged once. Supported contact: we attack the square and
    // the enemy king is its only defender; a knight's jump must be undefended.
    Bitboard supported = 0, undefended = 0;
    for (Bitboard next = kingAttacks[enemyKing] & emptySquares; next;) {
        Square q = popLowest(next);
        if (b.attackCount[side][q] != 0 && b.attackCount[opponent][q] == 1) supported |= squareBit(q);
    }
    for (Bitboard jumps = knightAttacks[enemyKing] & emptySquares; jumps;) {
        Square q = popLowest(jumps);
        if (b.attackCount[opponent][q] == 0) undefended |= squareBit(q);
    }
    auto targets = [&](PieceType kind) {
        return Board::contactSquares(kind, enemyKing) & (kind == knight ? undefended : supported);
    };

    for (PieceType kind : {queen, rook, knight, bishop}) addPieceMoves(b, end, kind, targets(kind));
    for (PieceType kind : {queen, rook, knight, bishop})
        if (b.holdings[side][kind]) addMoves(end, dropSquare, kind, targets(kind));
    if (b.holdings[side][pawn])
        addMoves(end, dropSquare, pawn, pawnAttacks[opponent][enemyKing] & supported & pawnDropRanks);
    *end = endMark;
    return int(end - list);
}
