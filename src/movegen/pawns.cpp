// Pawn move builders, the move builder for one piece, and under-promotions.
#include "movegen/movegen.h"

namespace {

// The colour-dependent geometry of pawn moves.
template <Color side>
struct PawnGeometry {
    // Squares are numbered up each file, so one rank up is the next bit: a white pawn on e2 (33)
    // steps to e3 (34).
    static constexpr Bitboard stepUp(Bitboard b) { return side == white ? b << 1 : b >> 1; }
    static constexpr int step = side == white ? 1 : -1;
    // Rank 4 for White, rank 5 for Black. Two steps end there only from the home rank: e2 reaches
    // e4, while e3 would reach e5 and is masked out.
    static constexpr Bitboard doubleStepRank = rankBits(side == white ? 3 : 4);
    // Captures towards the a-file, then towards the h-file: the set of
    // destinations and the distance from a destination back to its pawn.
    static constexpr Bitboard towardsA(Bitboard pawns) {
        return side == white ? (pawns & ~fileABits) >> 7 : (pawns & ~fileABits) >> 9;
    }
    // White on e4 (35) captures on d5 (28), and 28 + 7 leads back to the pawn.
    static constexpr int fromOffsetA = side == white ? 7 : 9;
    static constexpr Bitboard towardsH(Bitboard pawns) {
        return side == white ? (pawns & ~fileHBits) << 9 : (pawns & ~fileHBits) << 7;
    }
    static constexpr int fromOffsetH = side == white ? -9 : -7;
};

// The origin is worked out from the destination, so one call may hold destinations of a single
// direction only. The move word has the origin from bit 0, the destination from bit 8, the piece
// from bit 16 and the promotion from bit 19.
void appendFrom(Move*& list, Bitboard destinations, int fromOffset, Move pieceBits) {
    while (destinations) {
        Square to = popLowest(destinations);
        *list++ = Move(to + fromOffset) | Move(to) << 8 | pieceBits;
    }
}

// No test for an enemy piece is made here; the caller's targets must provide it.
template <Color side>
void pawnCaptures(const Board& b, Move*& list, Bitboard targets, Move pieceBits) {
    using G = PawnGeometry<side>;
    Bitboard pawns = b.piecesOf(side, pawn);
    appendFrom(list, G::towardsA(pawns) & targets, G::fromOffsetA, pieceBits);
    appendFrom(list, G::towardsH(pawns) & targets, G::fromOffsetH, pieceBits);
}

template <Color side>
void pawnMoves(const Board& b, Move*& list, Bitboard targets, PieceType promotion) {
    using G = PawnGeometry<side>;
    const Move pieceBits = Move(pawn) << 16 | Move(promotion) << 19;
    const Bitboard emptySquares = b.empty();
    // Not yet masked by the targets, because the double step passes through it: with e4 as the
    // only target, e2 still gets there over e3.
    Bitboard oneUp = G::stepUp(b.piecesOf(side, pawn)) & emptySquares;
    appendFrom(list, oneUp & targets, -G::step, pieceBits);
    // The square passed over must be empty; only the destination is a target.
    appendFrom(list, G::stepUp(oneUp) & emptySquares & targets & G::doubleStepRank, -2 * G::step, pieceBits);
    pawnCaptures<side>(b, list, targets & b.colorBits[otherColor(side)], pieceBits);
}

}  // namespace

// The promotion goes into every move written, so callers must keep the last rank apart from the
// others, as genUnderPromotions and quietPass do.
void addPawnMoves(const Board& b, Move*& list, Bitboard targets, PieceType promotion) {
    if (b.sideToMove == white) pawnMoves<white>(b, list, targets, promotion);
    else pawnMoves<black>(b, list, targets, promotion);
}

void addPawnCaptures(const Board& b, Move*& list, Bitboard targets) {
    if (b.sideToMove == white) pawnCaptures<white>(b, list, targets, Move(pawn) << 16);
    else pawnCaptures<black>(b, list, targets, Move(pawn) << 16);
}

// For a drop the caller passes dropSquare as the origin.
void addMoves(Move*& list, Square from, int pieceField, Bitboard targets) {
    const Move base = Move(from) | Move(pieceField) << 16;
    while (targets) *list++ = base | Move(popLowest(targets)) << 8;
}

void addPieceMoves(const Board& b, Move*& list, PieceType kind, Bitboard targets) {
    Bitboard pieces = b.piecesOf(b.sideToMove, kind);
    while (pieces) {
        Square from = popLowest(pieces);
        addMoves(list, from, kind, b.attacksFrom(kind, from) & targets);
    }
}

// Each call covers both pushes and captures. The count leaves out the end mark.
int genUnderPromotions(const Board& b, Move* list) {
    Move* end = list;
    const Bitboard lastRank = lastRankOf(b.sideToMove);
    addPawnMoves(b, end, lastRank, rook);
    addPawnMoves(b, end, lastRank, bishop);
    *end = endMark;
    return int(end - list);
}
