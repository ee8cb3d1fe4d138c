/*
 * Checks the precomputed attack and geometry tables twice over: first against squares written out
 * by hand, then against a plain walk over files and ranks. The named-square helpers build the
 * expected sets for the first half, and `ray` builds the expected lines for the second, so a line
 * table is not compared with itself. Squares are numbered up the files, a1 = 0, a2 = 1, b1 = 8. A
 * file is therefore eight neighbouring bits of the plain occupied set, while ranks and diagonals
 * are looked up through repacked sets.
 */
#include <gtest/gtest.h>

#include <initializer_list>

#include "board/bittables.h"
#include "support/board_check.h"

namespace {

// Runs during static initialisation, so the tables are filled before a test body indexes them. The
// first test asserts the result; the others do no setup of their own.
const bool tablesReady = prepareBoardTables();

Bitboard squares(std::initializer_list<const char*> names) {
    Bitboard set = 0;
    for (const char* name : names) set |= squareBit(squareNamed(name));
    return set;
}

// Fills the rectangle between two corners, both included: d1 to f3 gives 3 x 3 = 9 squares, e2 to
// e8 a strip of 7. `from` has to be the lower left corner, since a larger file or rank there
// leaves the set empty.
Bitboard squareRange(const char* from, const char* to) {
    Bitboard set = 0;
    for (int f = from[0] - 'a'; f <= to[0] - 'a'; ++f)
        for (int r = from[1] - '1'; r <= to[1] - '1'; ++r) set |= squareBit(squareAt(f, r));
    return set;
}

Square sq(const char* name) { return squareNamed(name); }

}  // namespace

TEST(BitTables, SingleSquaresAndDropSquare) {
    ASSERT_TRUE(tablesReady);
    for (Square s = 0; s < 64; ++s) EXPECT_EQ(bitMask[s], squareBit(s));
    // An empty entry means that combining it into a set by OR or XOR changes no square.
    EXPECT_EQ(bitMask[dropSquare], 0u);
}

TEST(BitTables, StepTables) {
    EXPECT_EQ(knightAttacks[sq("a1")], squares({"b3", "c2"}));
    EXPECT_EQ(knightAttacks[sq("g1")], squares({"e2", "f3", "h3"}));
    EXPECT_EQ(countBits(knightAttacks[sq("e4")]), 8);
    EXPECT_EQ(kingAttacks[sq("h8")], squares({"g7", "g8", "h7"}));
    EXPECT_EQ(countBits(kingAttacks[sq("e4")]), 8);
    EXPECT_EQ(orthogonalNeighbours[sq("a4")], squares({"a3", "a5", "b4"}));
    EXPECT_EQ(diagonalNeighbours[sq("a4")], squares({"b3", "b5"}));
    for (Square s = 0; s < 64; ++s) {
        EXPECT_EQ(kingAttacks[s], orthogonalNeighbours[s] | diagonalNeighbours[s]);
        EXPECT_EQ(orthogonalNeighbours[s] & diagonalNeighbours[s], 0u);
    }
}

// The expected squares follow from index steps of +9 and -7 for White, -9 and +7 for Black, with
// results outside 0 to 63 dropped. b8 is 15, which gives 24 (d1) and 8 (b1); h8 is 63, where 72
// falls off and 56 (h1) stays.
TEST(BitTables, PawnAttacksMakeNoRankTest) {
    struct Case { Color colour; const char* from; Bitboard expected; };
    const Case cases[] = {
        {white, "a2", squares({"b3"})},
        {white, "e4", squares({"d5", "f5"})},
        {white, "h2", squares({"g3"})},
        {black, "h7", squares({"g6"})},
        {black, "a7", squares({"b6"})},
        {black, "d5", squares({"c4", "e4"})},
        // On the last rank the index arithmetic wraps to the far end of another file.
        {white, "b8", squares({"b1", "d1"})},
        {white, "h8", squares({"h1"})},
        {black, "b1", squares({"b8"})},
        {black, "a1", squares({"a8"})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.from);
        EXPECT_EQ(pawnAttacks[c.colour][sq(c.from)], c.expected);
    }
}

TEST(BitTables, LineAttacksStopAtTheFirstBlocker) {
    // Patterns: bit j is the j-th square of the line.
    EXPECT_EQ(rankAttacks[sq("a1")][0], squareRange("b1", "h1"));
    EXPECT_EQ(rankAttacks[sq("a1")][1 << 3], squares({"b1", "c1", "d1"}));
    // The blockers c1 (bit 2) and g1 (bit 6) are part of the result: a pattern has no colours, so
    // the table cannot tell a capture from an own piece.
    EXPECT_EQ(rankAttacks[sq("e1")][1 << 2 | 1 << 6], squares({"c1", "d1", "f1", "g1"}));
    // The square's own bit is never consulted.
    EXPECT_EQ(rankAttacks[sq("e1")][1 << 4], rankAttacks[sq("e1")][0]);
    EXPECT_EQ(fileAttacks[sq("e2")][1 << 0 | 1 << 6], squares({"e1", "e3", "e4", "e5", "e6", "e7"}));
    EXPECT_EQ(a1h8Attacks[sq("a1")][1 << 2], squares({"b2", "c3"}));
    EXPECT_EQ(a1h8Attacks[sq("a1")][0], squares({"b2", "c3", "d4", "e5", "f6", "g7", "h8"}));
    // Short diagonal c1-h6: c1 is its square 0, e3 its square 2.
    EXPECT_EQ(a1h8Attacks[sq("c1")][1 << 2], squares({"d2", "e3"}));
    // This diagonal has six squares, so 0xFF also sets bits 6 and 7, which lie past its end. The
    // attack still stops at d2, bit 1.
    EXPECT_EQ(a1h8Attacks[sq("c1")][0xFF], squares({"d2"}));
    // The a8-h1 diagonal of f1 counts from f1 (square 0) up to a6 (square 5).
    EXPECT_EQ(a8h1Attacks[sq("f1")][0], squares({"e2", "d3", "c4", "b5", "a6"}));
    EXPECT_EQ(a8h1Attacks[sq("f1")][1 << 3], squares({"e2", "d3", "c4"}));
    EXPECT_EQ(a8h1Attacks[sq("h8")][0], 0u);
}

TEST(BitTables, DiagonalPackingStarts) {
    // First bit of each diagonal in the packed set, by diagonal number. The lengths go from 1 up
    // to 8 and back to 1, and the runs fill all 64 bits without overlap. Diagonal 11, four squares
    // long, sits at bits 6 to 9 between diagonals 2 and 3, so the long diagonal 7 takes bits 32 to
    // 39.
    const int start[15] = {0, 1, 3, 10, 14, 19, 25, 32, 40, 47, 53, 6, 58, 61, 63};
    for (Square s = 0; s < 64; ++s) {
        int k1 = fileOf(s) + rankOf(s), k2 = 7 - fileOf(s) + rankOf(s);
        // Rank of the lowest square on the diagonal, from which its bits are counted. For e3 (file
        // 4, rank 2) k2 is 5 and low2 is 0, so the bit is 19 + 2 = 21. For h8 k1 is 14 and low1 is
        // 7, so the bit is 63 + 7 - 7 = 63.
        int low1 = k1 > 7 ? k1 - 7 : 0, low2 = k2 > 7 ? k2 - 7 : 0;
        EXPECT_EQ(a8h1Shift[s], start[k1]);
        EXPECT_EQ(a1h8Shift[s], start[k2]);
        EXPECT_EQ(a8h1Bit[s], start[k1] + rankOf(s) - low1);
        EXPECT_EQ(a1h8Bit[s], start[k2] + rankOf(s) - low2);
    }
}

TEST(BitTables, PairsOfSquares) {
    EXPECT_EQ(pathTo[sq("e1")][sq("e8")], squareRange("e2", "e8"));
    EXPECT_EQ(beyond[sq("e1")][sq("e4")], squareRange("e5", "e8"));
    EXPECT_EQ(beyond[sq("e1")][sq("e8")], 0u);
    // A knight's jump has no squares in between, so its path is the landing square alone and
    // nothing lies beyond it. Pairs such as a1 and d2, neither on a line nor a jump apart, get an
    // empty path.
    EXPECT_EQ(pathTo[sq("g1")][sq("f3")], squares({"f3"}));
    EXPECT_EQ(pathTo[sq("a1")][sq("c2")], squares({"c2"}));
    EXPECT_EQ(pathTo[sq("a1")][sq("d2")], 0u);
    EXPECT_EQ(beyond[sq("a1")][sq("c2")], 0u);
    EXPECT_EQ(pathTo[sq("h8")][sq("e5")], squares({"g7", "f6", "e5"}));
    EXPECT_EQ(beyond[sq("h8")][sq("e5")], squares({"d4", "c3", "b2", "a1"}));
    EXPECT_EQ(pathTo[sq("a8")][sq("c6")], squares({"b7", "c6"}));
    EXPECT_EQ(beyond[sq("a8")][sq("c6")], squares({"d5", "e4", "f3", "g2", "h1"}));
    EXPECT_EQ(pathTo[sq("h4")][sq("a4")], squareRange("a4", "g4"));
    EXPECT_EQ(pathTo[sq("c3")][sq("c3")], 0u);
    // 4 and 2 are the values of `bishop` and `rook`, which the walking test below expects from the
    // same table. A knight's jump and a square paired with itself both give 0.
    EXPECT_EQ(lineKind[sq("a1")][sq("h8")], 4);
    EXPECT_EQ(lineKind[sq("a1")][sq("a5")], 2);
    EXPECT_EQ(lineKind[sq("a1")][sq("b3")], 0);
    EXPECT_EQ(lineKind[sq("h1")][sq("a8")], 4);
    EXPECT_EQ(lineKind[sq("d4")][sq("h4")], 2);
    EXPECT_EQ(lineKind[sq("d4")][sq("d4")], 0);
    for (Square a = 0; a < 64; ++a)
        for (Square b = 0; b < 64; ++b) {
            EXPECT_EQ(lineKind[a][b], lineKind[b][a]);
            if (lineKind[a][b]) {
                EXPECT_TRUE(pathTo[a][b] & squareBit(b));
            }
        }
}

TEST(BitTables, KingZoneAtTheEdges) {
    EXPECT_EQ(kingZone[sq("e1")][white], squareRange("d1", "f3"));
    // White has no square in front of e8, so the zone shrinks to the five neighbours and, unlike
    // the zone on e1, leaves out the king's own square.
    EXPECT_EQ(kingZone[sq("e8")][white], kingAttacks[sq("e8")]);
    EXPECT_EQ(countBits(kingZone[sq("e8")][white]), 5);
    EXPECT_EQ(kingZone[sq("e8")][black], squareRange("d6", "f8"));
    EXPECT_EQ(kingZone[sq("e1")][black], kingAttacks[sq("e1")]);
    EXPECT_EQ(kingZone[sq("a4")][white], squareRange("a3", "b5") | squares({"a6", "b6"}));
    EXPECT_EQ(kingZone[sq("h1")][white], squareRange("g1", "h3"));
}

namespace {

bool onBoard(int file, int rank) { return file >= 0 && file < 8 && rank >= 0 && rank < 8; }

// The squares from s in steps of (df, dr) up to the first one in `stop`, or to the edge.
Bitboard ray(Square s, int df, int dr, Bitboard stop) {
    Bitboard result = 0;
    // The walk begins one step away, so a bit for s itself in `stop` has no effect. File and rank
    // are tested apart because a step on the index alone would run from one file into the next.
    for (int f = fileOf(s) + df, r = rankOf(s) + dr; onBoard(f, r); f += df, r += dr) {
        result |= squareBit(squareAt(f, r));
        if (stop & squareBit(squareAt(f, r))) break;
    }
    return result;
}

}  // namespace

// Each line table read through its own packed set and index window, for
// every square and a spread of occupancies, against walking the board.
TEST(BitTables, LineTablesAgreeWithWalkingTheBoard) {
    uint64_t state = 12345;
    for (int round = 0; round < 3000; ++round) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        Bitboard occupied = state ^ (state >> 29);
        // Either mask leaves about a quarter of the squares occupied. The right shift also keeps
        // h2 to h8 empty, the left shift a1 to b3.
        if (round % 3 == 1) occupied &= occupied >> 7;   // sparse boards
        if (round % 3 == 2) occupied &= occupied << 11;  // sparser still
        const auto [r90, a1h8, a8h1] = rotatedSetsOf(occupied);
        for (Square s = 0; s < 64; ++s) {
            SCOPED_TRACE(std::to_string(s) + " on " + std::to_string(occupied));
            ASSERT_EQ(fileAttacks[s][lineIndex(occupied, fileOf(s) * 8)],
                      ray(s, 0, 1, occupied) | ray(s, 0, -1, occupied));
            ASSERT_EQ(rankAttacks[s][lineIndex(r90, rankOf(s) * 8)], ray(s, 1, 0, occupied) | ray(s, -1, 0, occupied));
            ASSERT_EQ(a1h8Attacks[s][lineIndex(a1h8, a1h8Shift[s])], ray(s, 1, 1, occupied) | ray(s, -1, -1, occupied));
            ASSERT_EQ(a8h1Attacks[s][lineIndex(a8h1, a8h1Shift[s])], ray(s, 1, -1, occupied) | ray(s, -1, 1, occupied));
        }
    }
}

TEST(BitTables, PairAndZoneTablesAgreeWithWalkingTheBoard) {
    for (Square a = 0; a < 64; ++a) {
        for (Square b = 0; b < 64; ++b) {
            SCOPED_TRACE(std::to_string(a) + " to " + std::to_string(b));
            const int df = fileOf(b) - fileOf(a), dr = rankOf(b) - rankOf(a);
            // Without `a != b` a square paired with itself would pass both tests, as its two
            // differences are zero.
            const bool straight = a != b && (df == 0 || dr == 0);
            const bool diagonal = a != b && (df == dr || df == -dr);
            Bitboard path = 0, past = 0;
            if (straight || diagonal) {
                // Reduces the distance to a single step: h8 to e5 is (-3, -3) and becomes (-1,
                // -1).
                const int sf = (df > 0) - (df < 0), sr = (dr > 0) - (dr < 0);
                path = ray(a, sf, sr, squareBit(b));
                // With nothing to stop it the ray reaches the edge; taking the path away leaves
                // what lies behind b.
                past = ray(a, sf, sr, 0) & ~path;
            } else if (knightAttacks[a] & squareBit(b)) {
                path = squareBit(b);
            }
            ASSERT_EQ(lineKind[a][b], straight ? rook : diagonal ? bishop : 0);
            ASSERT_EQ(pathTo[a][b], path);
            ASSERT_EQ(beyond[a][b], past);
        }
    }
    for (Square s = 0; s < 64; ++s) {
        SCOPED_TRACE(s);
        Bitboard neighbours = 0;
        for (int df = -1; df <= 1; ++df)
            for (int dr = -1; dr <= 1; ++dr)
                if ((df || dr) && onBoard(fileOf(s) + df, rankOf(s) + dr))
                    neighbours |= squareBit(squareAt(fileOf(s) + df, rankOf(s) + dr));
        EXPECT_EQ(kingAttacks[s], neighbours);
        // The zone adds the neighbours of the square in front, s itself among them.
        Bitboard whiteZone = neighbours, blackZone = neighbours;
        // s + 1 is one rank up. On the eighth rank it would be the foot of the next file (a8 is 7,
        // b1 is 8), or past the board from h8, hence the guard.
        if (rankOf(s) < 7) whiteZone |= kingAttacks[s + 1] | squareBit(s);
        if (rankOf(s) > 0) blackZone |= kingAttacks[s - 1] | squareBit(s);
        EXPECT_EQ(kingZone[s][white], whiteZone);
        EXPECT_EQ(kingZone[s][black], blackZone);
    }
}
