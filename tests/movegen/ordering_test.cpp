/*
 * Checks the figures and tables that put moves in order: the exchange value of one capture, the
 * sorting of a capture list, and the history that brings quiet moves forward. `orderCaptures`
 * sorts the list from `genCaptures` in place and returns where the good captures end. The history
 * test follows one table through update, use in `genQuietMoves`, aging and clearing.
 */
#include <gtest/gtest.h>

#include "movegen/movegen.h"
#include "notation/notation.h"
#include "support/positions.h"

TEST(StaticExchange, Figures) {
    struct Case {
        const char* name;
        const char* pieces;
        const char* capture;
        // Balance for the side that captures, written as the sum of the exchange. The rows use 100
        // for a pawn, 192 for a knight, 200 for a rook and 390 for a queen; with the second rook
        // behind, 192 - 200 + 100 gives 92.
        int expected;
    };
    const Case cases[] = {
        {"queen takes a pawn defended by a pawn", "Ke1 Qg4 ke8 pg6 pf7 ph7", "g4g6", 100 - 390},
        {"pawn takes an undefended knight", "Ke1 Pe4 ke8 nd5", "e4d5", 192},
        {"knight takes a rook defended by a pawn", "Ke1 Nc3 ke8 rd5 pe6", "c3d5", 200 - 192},
        {"rook x-ray joins the exchange", "Kh1 Rd1 Rd2 kh8 nd5 pe6", "d2d5", 192 - 200 + 100},
        {"without the rook behind", "Kh1 Rd2 kh8 nd5 pe6", "d2d5", 192 - 200},
        {"kings take no part", "Kh1 Qa5 ke6 pd5", "a5d5", 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        setupPosition(gameBoard, c.pieces, white);
        Move m = parseCoordinateMove(gameBoard, c.capture);
        EXPECT_EQ(staticExchange(gameBoard, white, m), c.expected);
    }
}

TEST(OrderCaptures, SortsBestFirstAndMarksTheGoodEnd) {
    // Rook takes a defended knight (-8 after the pawn recapture), pawn takes a
    // knight (192), queen takes a defended pawn (-290).
    setupPosition(gameBoard, "Kh1 Rd2 Pb4 Qg4 kh8 nd5 pe6 nc5 pg6 pf7", white);
    Move list[moveListSize];
    int n = genCaptures(gameBoard, list);
    Move* goodEnd = orderCaptures(gameBoard, list);
    ASSERT_TRUE(n >= 3);
    EXPECT_EQ(movesText(list, 1), "b4c5");
    // Only the pawn's capture is good, so the good part has length one. The rook's -8 and the
    // queen's -290 lie behind it.
    EXPECT_EQ(goodEnd - list, 1);
    EXPECT_EQ(gameBoard.bestCaptureGain[gameBoard.ply], 192);
    // Sorting must leave the end mark behind the last capture.
    EXPECT_FALSE(isMove(list[n]));

    // Only bad captures: the list start comes back and no gain is recorded.
    setupPosition(gameBoard, "Kh1 Qg4 kh8 pg6 pf7 ph7", white);
    n = genCaptures(gameBoard, list);
    ASSERT_EQ(n, 1);
    EXPECT_EQ(orderCaptures(gameBoard, list), list);
    EXPECT_EQ(gameBoard.bestCaptureGain[gameBoard.ply], 0);

    // A promotion by a step scores a knight and counts as good.
    startGame(gameBoard);
    ASSERT_EQ(playLegalMoves(gameBoard, "e2e4 d7d5 e4d5 g8f6 a2a3 g7g5 P@g7 h7h6"), "");
    n = genCaptures(gameBoard, list);
    goodEnd = orderCaptures(gameBoard, list);
    EXPECT_EQ(movesText(list, 1), "g7h8Q");  // takes a rook (200): best
    EXPECT_EQ(goodEnd - list, n);
}

TEST(History, ReplacesTheFirstSmallerMemberAndAges) {
    startGame(gameBoard);
    HistoryTable history;
    history.clear();
    // Square numbers are file times eight plus rank, both from zero: f3 is 5 * 8 + 2.
    const Square f3 = 42, d3 = 26;
    Move g1f3 = makeMoveWord(48, f3, knight);
    // All counts are zero after `clear`, so 5 beats the first preferred member, the pawn's d3.
    // Knight to f3 takes that place, and the pawn and knight sets together still hold 16 squares.
    history.update(white, g1f3, 5);
    EXPECT_EQ(history.counts[f3][knight][white][0], 5u);
    EXPECT_TRUE(history.preferred[knight][white][0] & squareBit(f3));
    EXPECT_FALSE(history.preferred[pawn][white][0] & squareBit(d3));
    EXPECT_TRUE(history.preferred[knight][white][0] & squareBit(d3));  // other kinds keep d3
    EXPECT_EQ(countBits(history.preferred[pawn][white][0]) + countBits(history.preferred[knight][white][0]), 16);

    // Preferred destinations come first in the quiet list.
    Move list[moveListSize];
    genQuietMoves(gameBoard, history, list);
    EXPECT_EQ(movesText(list, 4), "g1f3 e2e3 d2d4 e2e4");

    // Aging shrinks the counts instead of clearing them: 14 becomes 2, while a small count such as
    // 4 drops to zero.
    history.counts[f3][knight][white][0] = 14;
    history.counts[d3][pawn][white][0] = 4;
    history.age();
    EXPECT_EQ(history.counts[f3][knight][white][0], 2u);
    EXPECT_EQ(history.counts[d3][pawn][white][0], 0u);

    history.clear();
    // Four bits from 26 are d3 to d6, and four bits from 34 are e3 to e6.
    EXPECT_EQ(history.preferred[pawn][white][0], 0xFull << 26 | 0xFull << 34);
    EXPECT_EQ(history.preferred[queen][black][1], 0u);
    EXPECT_EQ(history.counts[f3][knight][white][0], 0u);
}
