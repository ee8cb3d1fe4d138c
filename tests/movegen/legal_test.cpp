/*
 * Checks the filtered list of legal moves, the legality test for a single move word, and checkmate
 * detection under both rule sets. Positions are set up on the shared `gameBoard`, and `legalList`
 * turns the result of `legalMoves` into text for comparison. The checkmate table runs each
 * position twice, because the same check can be mate in crazyhouse and not in bughouse.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "movegen/movegen.h"
#include "notation/notation.h"
#include "support/positions.h"

namespace {

std::string legalList(Board& b) {
    Move moves[moveListSize];
    int n = legalMoves(b, moves);
    return movesText(moves, n);
}

bool contains(const std::string& list, const std::string& move) {
    // The added spaces make the search match whole moves only: "e7e8" is not found in a list that
    // holds just "e7e8Q".
    return (" " + list + " ").find(" " + move + " ") != std::string::npos;
}

}  // namespace

TEST(LegalMoves, StartPositionAndBoardUnchanged) {
    startGame(gameBoard);
    auto copy = std::make_unique<Board>();
    gameBoard.copyTo(*copy);
    Move moves[moveListSize];
    // The moves are generated on the copy while `gameBoard` stays as the reference, so a
    // difference in key or attack counts would mean that `legalMoves` did not restore its board.
    EXPECT_EQ(legalMoves(*copy, moves), 20);
    EXPECT_EQ(copy->hashKey, gameBoard.hashKey);
    EXPECT_EQ(0, std::memcmp(copy->attackCount, gameBoard.attackCount, sizeof gameBoard.attackCount));
}

TEST(LegalMoves, PinsAttackedSquaresAndDefendedPieces) {
    // The e2 knight is pinned by the e8 rook, the b3 knight covers d2, and the
    // f1 knight is defended by the f8 rook, which also covers f2.
    setupPosition(gameBoard, "Ke1 Ne2 re8 nb3 nf1 rf8 ka8", white);
    std::string list = legalList(gameBoard);
    EXPECT_EQ(list, "e1d1");
    for (const char* absent : {"e2c3", "e1d2", "e1f1", "e1f2"}) EXPECT_FALSE(contains(list, absent)) << absent;
}

TEST(LegalMoves, PromotionOrderAndExactWords) {
    setupPosition(gameBoard, "Ka1 Pe7 kh8", white);
    Move moves[moveListSize];
    int n = legalMoves(gameBoard, moves);
    auto texts = moveTexts(moves, n);
    // Stops before `texts[n - 2]` could index below zero, and makes the four checked places
    // distinct. The king's moves stand between the two pairs.
    ASSERT_GE(n, 4);
    EXPECT_EQ(texts[0], "e7e8Q");
    EXPECT_EQ(texts[1], "e7e8N");
    EXPECT_EQ(texts[n - 2], "e7e8R");
    EXPECT_EQ(texts[n - 1], "e7e8B");
    // Square 38 is e7 and 39 is e8. A word must match a legal move bit for bit, so a missing
    // promotion code or an added `endMark` bit is refused.
    EXPECT_FALSE(isLegalMove(gameBoard, makeMoveWord(38, 39, pawn)));       // no promotion code
    EXPECT_TRUE(isLegalMove(gameBoard, makeMoveWord(38, 39, pawn, queen)));
    EXPECT_FALSE(isLegalMove(gameBoard, makeMoveWord(38, 39, pawn, queen) | endMark));
}

TEST(Checkmate, DependsOnTheRulesForBlockableChecks) {
    struct Case {
        const char* name;
        const char* pieces;  // empty: play moves instead
        const char* moves;
        // Expected result under each rule set. In bughouse a check from a distance is no mate even
        // with an empty hand, because a piece could still arrive and be dropped between; a checker
        // next to the king leaves no square for that.
        int crazyhouse, bughouse;
    };
    const Case cases[] = {
        {"distant rook check, nothing in hand", "Kh1 Pg2 Ph2 ra1 ke8", "", 1, 0},
        {"fool's mate: a drop could block", "", "f2f3 e7e5 g2g4 d8h4", 1, 0},
        {"contact queen mate", "Kh1 Pg2 Ph3 qh2 bd6 ke8", "", 1, 1},
        {"stalemate is no mate", "Ka1 kc2 qb3", "", 0, 0},
        {"check with an escape", "Kh1 Pg2 ra1 ke8", "", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (bool bughouse : {false, true}) {
            if (*c.pieces) {
                setupPosition(gameBoard, c.pieces, white, bughouse);
            } else {
                startGame(gameBoard, bughouse);
                ASSERT_EQ(playLegalMoves(gameBoard, c.moves), "");
            }
            EXPECT_EQ(isCheckmate(gameBoard), bughouse ? c.bughouse : c.crazyhouse) << (bughouse ? "bughouse" : "crazyhouse");
        }
    }
}
