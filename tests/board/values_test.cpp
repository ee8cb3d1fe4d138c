/*
 * Checks the default piece values and the placement tables built from placementFactor. The tables
 * are globals shared with other tests, so the test that rebuilds them with other factors puts the
 * old ones back.
 */
#include <gtest/gtest.h>

#include "board/values.h"
#include "support/board_check.h"

namespace {

const bool tablesReady = prepareBoardTables();

Square sq(const char* name) { return squareNamed(name); }

}  // namespace

TEST(PieceValues, Defaults) {
    // Indexed by piece type from noPiece to king. The zero for noPiece lets a sum add the value of
    // a captured piece even when nothing was captured.
    const int32_t expected[7] = {0, 100, 200, 192, 195, 390, 0};
    for (PieceType t = noPiece; t <= king; ++t) EXPECT_EQ(pieceValue[t], expected[t]) << t;
}

TEST(PlacementTables, MirrorBetweenTheColours) {
    ASSERT_TRUE(tablesReady);
    // The e2 entry is -6 times the placement factor, so -18 stands for a factor of 3.
    EXPECT_EQ(pieceSquareTable[white][pawn][sq("e2")], -18);
    EXPECT_EQ(pieceSquareTable[black][pawn][sq("e7")], -18);
    EXPECT_EQ(pieceSquareTable[white][pawn][sq("g2")], 24);
    EXPECT_EQ(pieceSquareTable[white][king][sq("g1")], 6);
    EXPECT_EQ(pieceSquareTable[black][king][sq("g8")], 6);
    EXPECT_EQ(pieceSquareTable[white][king][sq("a8")], -30);
    EXPECT_EQ(pieceSquareTable[white][queen][sq("d1")], -12);
    EXPECT_EQ(pieceSquareTable[black][queen][sq("d8")], -12);
    EXPECT_EQ(pieceSquareTable[white][pawn][sq("d5")], 9);
    EXPECT_EQ(pieceSquareTable[white][pawn][sq("a7")], 9);
    for (Square s = 0; s < 64; ++s) {
        // The file stays and the rank flips: e2 is 33 with rank 1, which gives rank 6 and square
        // 38, e7.
        Square mirrored = squareAt(fileOf(s), 7 - rankOf(s));
        for (PieceType t = noPiece; t <= king; ++t)
            EXPECT_EQ(pieceSquareTable[white][t][s], pieceSquareTable[black][t][mirrored]) << t << " " << s;
    }
}

TEST(PlacementTables, OnlyPawnsQueensAndKingsHaveEntries) {
    const int32_t saved = placementFactor;
    for (int32_t factor : {3, 7}) {
        placementFactor = factor;
        buildPieceSquareTables();
        for (Color c = white; c <= black; ++c)
            for (PieceType t : {noPiece, rook, knight, bishop})
                for (Square s = 0; s < 64; ++s) EXPECT_EQ(pieceSquareTable[c][t][s], 0);
        EXPECT_EQ(pieceSquareTable[white][pawn][sq("e2")], -6 * factor);
    }
    // Setting the factor does not touch the tables, so they must be built again after it. The
    // checks above are EXPECTs, which let a failing test still get here.
    placementFactor = saved;
    buildPieceSquareTables();
    EXPECT_EQ(startBoard(true)->placementSum, 0);
}
