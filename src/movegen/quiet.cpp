// Quiet moves: piece moves to empty squares, pawn pushes short of the last
// rank, drops, king steps and castling, ordered by history in two passes.
#include "board/bittables.h"
#include "movegen/movegen.h"

namespace {

// A piece's empty attacked squares, looked up once and shared by both passes.
struct PieceReach {
    Square from;
    PieceType kind;
    Bitboard squares;
};

// One entry per square: no count of pieces can overflow it, whatever hands
// the partner's board has passed in.
constexpr int maxReaches = 64;

// Bishops, rooks, queens, knights, each kind in ascending squares: the order
// both passes emit piece moves in.
int collectReaches(const Board& b, Bitboard emptySquares, PieceReach* reaches) {
    int count = 0;
    for (PieceType kind : {bishop, rook, queen, knight}) {
        Bitboard pieces = b.piecesOf(b.sideToMove, kind);
        while (pieces) {
            Square from = popLowest(pieces);
            reaches[count++] = {from, kind, b.attacksFrom(kind, from) & emptySquares};
        }
    }
    return count;
}

// One pass over every kind of quiet move except king steps and castling;
// select(kind, moveKind) gives the allowed destinations of the pass.
template <typename Select>
void quietPass(const Board& b, Move*& list, const PieceReach* reaches, int reachCount, Select select) {
    const Color side = b.sideToMove;
    for (int i = 0; i < reachCount; ++i) {
        const PieceReach& r = reaches[i];
        addMoves(list, r.from, r.kind, r.squares & select(r.kind, boardMove));
    }
    // Pushes onto the last rank are promotions, generated with the captures.
    addPawnMoves(b, list, select(pawn, boardMove) & ~lastRankOf(side), 0);
    if (b.holdings[side][pawn]) addMoves(list, dropSquare, pawn, select(pawn, dropMove) & pawnDropRanks);
    for (PieceType kind : {rook, knight, bishop, queen, king})
        if (b.holdings[side][kind]) addMoves(list, dropSquare, kind, select(kind, dropMove));
}

struct CastlingRule {
    int side;          // index into castleRights: 1 king side, 0 queen side
    Bitboard empty;    // squares that must be empty
    Bitboard safe;     // squares the opponent must not attack
    Move move;
};

constexpr Bitboard bits(Square a, Square b, Square c = -1) {
    return squareBit(a) | squareBit(b) | (c >= 0 ? squareBit(c) : 0);
}

constexpr CastlingRule castlingRules[2][2] = {
    {{1, bits(40, 48), bits(40, 48), whiteKingSideCastle},
     {0, bits(24, 16, 8), bits(24, 16), whiteQueenSideCastle}},
    {{1, bits(47, 55), bits(47, 55), blackKingSideCastle},
     {0, bits(31, 23, 15), bits(31, 23), blackQueenSideCastle}},
};

}  // namespace

int genQuietMoves(const Board& b, const HistoryTable& history, Move* list) {
    Move* end = list;
    const Color side = b.sideToMove;
    const Bitboard emptySquares = b.empty();
    PieceReach reaches[maxReaches];
    const int reachCount = collectReaches(b, emptySquares, reaches);
    quietPass(b, end, reaches, reachCount, [&](PieceType kind, int moveKind) {
        return history.preferred[kind][side][moveKind] & emptySquares;
    });
    quietPass(b, end, reaches, reachCount, [&](PieceType kind, int moveKind) {
        return ~history.preferred[kind][side][moveKind] & emptySquares;
    });
    addMoves(end, b.kingSquare[side], king, kingAttacks[b.kingSquare[side]] & emptySquares);

    if (!b.inCheck(side)) {
        const Color opponent = otherColor(side);
        for (const CastlingRule& rule : castlingRules[side]) {
            if (!b.castleRights[side][rule.side] || (b.occupied() & rule.empty)) continue;
            Bitboard safe = rule.safe;
            bool attacked = false;
            while (safe) attacked |= b.attackCount[opponent][popLowest(safe)] != 0;
            if (!attacked) *end++ = rule.move;
        }
    }
    *end = endMark;
    return int(end - list);
}
