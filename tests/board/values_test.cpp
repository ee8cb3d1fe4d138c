/*
 * Pins the default piece values and the piece-square tables built from them and from
 * placementFactor. The tables live in the global engineSettings, so a test that changes the factor
 * has to rebuild them and put both back.
 */
#include <gtest/gtest.h>

#include "board/values.h"
#include "support/board_check.h"

namespace {

const bool tablesReady = prepareBoardTables();

Square sq(const char* name) { return squareNamed(name); }

}  // namespace

TEST(PieceValues, Defaults) {
    // The index is the piece type: none, pawn, rook, knight, bishop, queen, king. The king counts
    // 0.
    const int32_t expected[7] = {0, 100, 200, 192, 195, 390, 0};
    for (PieceType t = noPiece; t <= king; ++t) EXPECT_EQ(engineSettings.board.pieceValue[t], expected[t]) << t;
}

TEST(PlacementTables, MirrorBetweenTheColours) {
    ASSERT_TRUE(tablesReady);
    // Entries are a base number times placementFactor: with the default 3, a base of -6 gives -18.
    EXPECT_EQ(engineSettings.board.pieceSquareTable[white][pawn][sq("e2")], -18);
    EXPECT_EQ(engineSettings.board.pieceSquareTable[black][pawn][sq("e7")], -18);
    EXPECT_EQ(engineSettings.board.pieceSquareTable[white][pawn][sq("g2")], 24);
    EXPECT_EQ(engineSettings.board.pieceSquareTable[white][king][sq("g1")], 6);
    EXPECT_EQ(engineSettings.board.pieceSquareTable[black][king][sq("g8")], 6);
    EXPECT_EQ(engineSettings.board.pieceSquareTable[white][king][sq("a8")], -30);
    EXPECT_EQ(engineSettings.board.pieceSquareTable[white][queen][sq("d1")], -12);
    EXPECT_EQ(engineSettings.board.pieceSquareTable[black][queen][sq("d8")], -12);
    EXPECT_EQ(engineSettings.board.pieceSquareTable[white][pawn][sq("d5")], 9);
    EXPECT_EQ(engineSettings.board.pieceSquareTable[white][pawn][sq("a7")], 9);
    for (Square s = 0; s < 64; ++s) {
        // Flips the rank and keeps the file: e2, file 4 and rank 1, maps to rank 6, which is e7.
        Square mirrored = squareAt(fileOf(s), 7 - rankOf(s));
        for (PieceType t = noPiece; t <= king; ++t)
            EXPECT_EQ(engineSettings.board.pieceSquareTable[white][t][s], engineSettings.board.pieceSquareTable[black][t][mirrored]) << t << " " << s;
    }
}

TEST(PlacementTables, OnlyPawnsQueensAndKingsHaveEntries) {
    const int32_t saved = engineSettings.board.placementFactor;
    for (int32_t factor : {3, 7}) {
        engineSettings.board.placementFactor = factor;
        buildPieceSquareTables();
        for (Color c = white; c <= black; ++c)
            for (PieceType t : {noPiece, rook, knight, bishop})
                for (Square s = 0; s < 64; ++s) EXPECT_EQ(engineSettings.board.pieceSquareTable[c][t][s], 0);
        EXPECT_EQ(engineSettings.board.pieceSquareTable[white][pawn][sq("e2")], -6 * factor);
    }
    // Restoring the factor alone is not enough, as the tables still hold the values for 7. The
    // checks above are EXPECTs, so this is reached even when one fails.
    engineSettings.board.placementFactor = saved;
    buildPieceSquareTables();
    EXPECT_EQ(startBoard(true)->placementSum, 0);
}
