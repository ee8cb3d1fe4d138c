/*
 * Pins down the square numbering, file * 8 + rank, and the bit layout of move words.
 */
#include <gtest/gtest.h>

#include "board/board.h"

TEST(Types, SquareArithmetic) {
    EXPECT_EQ(squareAt(4, 0), 32);  // e1
    EXPECT_EQ(squareAt(4, 7), 39);  // e8
    EXPECT_EQ(squareAt(7, 7), 63);  // h8
    EXPECT_EQ(rankOf(39), 7);
    EXPECT_EQ(fileOf(39), 4);
    EXPECT_EQ(otherColor(white), black);
}

TEST(Types, NoMoveWords) {
    EXPECT_FALSE(isMove(0x800000));
    EXPECT_FALSE(isMove(0xFFFFFFFF));
    // Bit 23 marks a word as no move even when a proper move fills the lower bits.
    EXPECT_FALSE(isMove(0x800000 | makeMoveWord(12, 13, pawn)));
    EXPECT_TRUE(isMove(0x7FFFFF));
    Move e2e4 = makeMoveWord(33, 35, pawn);
    // The from square is in bits 0 to 7, the to square in bits 8 to 15 and the piece starts at bit
    // 16. A drop has 64, one past h8, as its from square.
    EXPECT_EQ(e2e4, 33u | 35u << 8 | 1u << 16);
    Move dropN = makeDrop(knight, 42);
    EXPECT_EQ(dropN, 64u | 42u << 8 | 3u << 16);
    EXPECT_TRUE(isDrop(dropN));
    EXPECT_EQ(fromSquare(dropN), dropSquare);
    EXPECT_EQ(movedPiece(blackQueenSideCastle), king);
    EXPECT_EQ(promotionOf(makeMoveWord(52, 53, pawn, queen)), queen);
}
