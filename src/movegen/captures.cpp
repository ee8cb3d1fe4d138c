// Tactical moves: captures, queen and knight promotions, en passant.
#include "board/bittables.h"
#include "movegen/movegen.h"

int genCaptures(const Board& b, Move* list) {
    Move* end = list;
    const Color side = b.sideToMove;
    const Bitboard enemies = b.colorBits[otherColor(side)];
    for (PieceType kind : {bishop, rook, queen, knight}) addPieceMoves(b, end, kind, enemies);
    const Bitboard lastRank = lastRankOf(side);
    // An epSquare of 64 or more means no en passant, so no bit is added.
    const Bitboard epBit = b.epSquare < 64 ? squareBit(b.epSquare) : 0;
    addPawnMoves(b, end, lastRank, queen);
    // Last-rank targets are left out: the addPawnMoves calls cover them as promotions.
    addPawnCaptures(b, end, (enemies | epBit) & ~lastRank);
    addPawnMoves(b, end, lastRank, knight);
    addMoves(end, b.kingSquare[side], king, kingAttacks[b.kingSquare[side]] & enemies);
    *end = endMark;
    // The end mark is not counted, so list needs room for one more entry.
    return int(end - list);
}
