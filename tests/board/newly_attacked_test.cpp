// newlyAttacked and materialSum after every legal move of seeded random
// games, against attack sets worked out by walking the board square by
// square, independent of the line tables.
#include <gtest/gtest.h>

#include <random>

#include "board/bittables.h"
#include "board/values.h"
#include "movegen/movegen.h"
#include "support/board_check.h"
#include "support/positions.h"

namespace {

struct Direction {
    int file, rank;
};
constexpr Direction straight[4] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
constexpr Direction diagonal[4] = {{1, 1}, {-1, -1}, {1, -1}, {-1, 1}};
constexpr Direction jumps[8] = {{1, 2}, {2, 1}, {-1, 2}, {-2, 1}, {1, -2}, {2, -1}, {-1, -2}, {-2, -1}};

bool onBoard(int file, int rank) { return file >= 0 && file < 8 && rank >= 0 && rank < 8; }

template <int count>
Bitboard walk(Square s, Bitboard occupied, const Direction (&directions)[count], bool slide) {
    Bitboard result = 0;
    for (const Direction& d : directions) {
        int file = fileOf(s) + d.file, rank = rankOf(s) + d.rank;
        while (onBoard(file, rank)) {
            Square q = squareAt(file, rank);
            result |= squareBit(q);
            if (!slide || (occupied & squareBit(q))) break;
            file += d.file;
            rank += d.rank;
        }
    }
    return result;
}

Bitboard walkedAttacks(Color c, PieceType t, Square s, Bitboard occupied) {
    switch (t) {
    case pawn: return pawnAttacks[c][s];  // the table's own last-rank wrap is part of the rule
    case rook: return walk(s, occupied, straight, true);
    case bishop: return walk(s, occupied, diagonal, true);
    case queen: return walk(s, occupied, straight, true) | walk(s, occupied, diagonal, true);
    case knight: return walk(s, occupied, jumps, false);
    case king: return walk(s, occupied, straight, false) | walk(s, occupied, diagonal, false);
    }
    return 0;
}

// The squares a move newly attacks, each attack set taken with the
// occupancy at the moment the piece in question arrives or leaves.
Bitboard expectedNewlyAttacked(const Board& b, Move m) {
    const Color side = b.toMove(), enemy = b.notToMove();
    const Square from = fromSquare(m), to = toSquare(m);
    const PieceType piece = movedPiece(m), promotion = promotionOf(m);
    Bitboard occupied = b.occupied();
    if (isDrop(m)) return walkedAttacks(side, piece, to, occupied);
    PieceType captured = b.pieceOn(to);
    if (piece == pawn && to == b.epSquare) {
        occupied ^= squareBit(side == white ? to - 1 : to + 1) | squareBit(to);
        captured = pawn;
    }
    const Bitboard fromEmpty = occupied & ~squareBit(from);
    const Bitboard arrived = fromEmpty | squareBit(to);
    if (promotion) return walkedAttacks(side, promotion, to, arrived) & ~walkedAttacks(side, pawn, to, arrived);
    if (piece == king && (to == from + 16 || to == from - 16)) {
        const Square rookFrom = to == from + 16 ? from + 24 : from - 32, rookTo = to == from + 16 ? from + 8 : from - 8;
        const Bitboard rookGone = arrived & ~squareBit(rookFrom);
        return walkedAttacks(side, rook, rookTo, rookGone) & ~walkedAttacks(side, rook, rookFrom, rookGone);
    }
    const Bitboard before = walkedAttacks(side, piece, from, fromEmpty);
    if (captured)
        return (walkedAttacks(enemy, captured, to, arrived) | walkedAttacks(side, piece, to, arrived)) & ~before;
    return walkedAttacks(side, piece, to, fromEmpty) & ~before;
}

// A capture takes the captured piece's value off its owner's side, a
// promotion trades a pawn's value for the new piece's; nothing else moves
// the sum, not even the hand a crazyhouse capture fills.
int expectedMaterialSum(const Board& b, Move m) {
    if (isDrop(m)) return b.materialSum;
    const int sign = whiteSign(b.toMove());
    PieceType captured = b.pieceOn(toSquare(m));
    if (movedPiece(m) == pawn && toSquare(m) == b.epSquare) captured = pawn;
    int sum = b.materialSum + sign * engineSettings.board.pieceValue[captured];
    if (promotionOf(m)) sum += sign * (engineSettings.board.pieceValue[promotionOf(m)] - engineSettings.board.pieceValue[pawn]);
    return sum;
}

}  // namespace

TEST(NewlyAttacked, EveryLegalMoveOfRandomGames) {
    for (bool bughouse : {false, true}) {
        for (unsigned seed = 1; seed <= 20; ++seed) {
            SCOPED_TRACE((bughouse ? "bughouse seed " : "crazyhouse seed ") + std::to_string(seed));
            std::mt19937 random(seed);
            startGame(gameBoard, bughouse);
            Board& b = gameBoard;
            // Bughouse hands come from outside; give them some so that drops occur.
            if (bughouse) {
                for (Color c : {white, black})
                    for (PieceType t = pawn; t <= queen; ++t) ASSERT_EQ(b.setHoldingCount(c, t, int(random() % 3)), 0);
            }
            for (int ply = 0; ply < 120; ++ply) {
                Move moves[moveListSize];
                const int n = legalMoves(b, moves);
                if (n == 0) break;
                for (int i = 0; i < n; ++i) {
                    const Bitboard expected = expectedNewlyAttacked(b, moves[i]);
                    const int material = expectedMaterialSum(b, moves[i]);
                    b.makeMove(moves[i]);
                    const Bitboard got = b.newlyAttacked[b.ply];
                    const int gotMaterial = b.materialSum;
                    b.unmakeMove();
                    ASSERT_EQ(got, expected) << movesText(&moves[i], 1) << " at ply " << b.ply;
                    ASSERT_EQ(gotMaterial, material) << movesText(&moves[i], 1) << " at ply " << b.ply;
                }
                Move m = moves[random() % unsigned(n)];
                b.makeMove(m);
            }
        }
    }
}
