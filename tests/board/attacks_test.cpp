/*
 * Checks the board's attack sets, attack counts and check detection against squares worked out by
 * hand. Each test starts from a fresh starting position, then queries it directly, lifts single
 * pieces off it or plays moves on it. The attack tables have to be prepared before a board is
 * used, which happens once while the program starts.
 */
#include <gtest/gtest.h>

#include <initializer_list>

#include "board/bittables.h"
#include "support/board_check.h"

namespace {

// Initialised at namespace scope, so it runs before main and thus before the body of any test.
const bool tablesReady = prepareBoardTables();

Square sq(const char* name) { return squareNamed(name); }

Bitboard squares(std::initializer_list<const char*> names) { return squaresNamed(names); }

}  // namespace

TEST(Attacks, StartingPositionCounts) {
    ASSERT_TRUE(tablesReady);
    auto b = startBoard(true);
    EXPECT_EQ(b->attackersTo(sq("f3")), squares({"e2", "g2", "g1"}));
    EXPECT_EQ(b->attackCount[white][sq("f3")], 3);
    // The counts include the king, unlike attackersTo: e2 is covered by the queen, king, bishop
    // and knight, which makes 4.
    EXPECT_EQ(b->attackCount[white][sq("e2")], 4);
    EXPECT_EQ(b->attackCount[black][sq("f6")], 3);
    EXPECT_EQ(b->attackCount[white][sq("a1")], 0);
    EXPECT_EQ(b->attackCount[white][sq("d4")], 0);
    EXPECT_EQ(b->attackCount[black][sq("e3")], 0);
    // Kings never count among the attackers.
    EXPECT_EQ(b->attackersTo(sq("d2")), squares({"b1", "c1", "d1"}));
    EXPECT_EQ(b->inCheck(white), 0);
    EXPECT_EQ(b->inCheck(black), 0);
    EXPECT_EQ(checkBoard(*b), "");
}

TEST(Attacks, PieceAttackSets) {
    auto b = startBoard(true);
    EXPECT_EQ(b->attacksFrom(rook, sq("a1")), squares({"a2", "b1"}));
    EXPECT_EQ(b->attacksFrom(bishop, sq("c1")), squares({"b2", "d2"}));
    // No queen stands on d4: the piece type and square are given, and only the blockers come from
    // the board. Each line ends on the first piece of either colour and includes it, here d2 and
    // d7 on the file.
    EXPECT_EQ(b->attacksFrom(queen, sq("d4")),
              squares({"d2", "d3", "d5", "d6", "d7", "a4", "b4", "c4", "e4", "f4", "g4", "h4", "b2", "c3", "e5", "f6",
                       "g7", "c5", "b6", "a7", "e3", "f2"}));
    EXPECT_EQ(b->attacksFrom(knight, sq("g1")), squares({"e2", "f3", "h3"}));
    EXPECT_EQ(b->attacksFrom(king, sq("e1")), squares({"d1", "d2", "e2", "f2", "f1"}));
    // Contact squares need no board: sliders get only their adjacent squares, a knight all its
    // jumps.
    EXPECT_EQ(Board::contactSquares(rook, sq("a1")), squares({"a2", "b1"}));
    EXPECT_EQ(Board::contactSquares(bishop, sq("a1")), squares({"b2"}));
    EXPECT_EQ(Board::contactSquares(queen, sq("a1")), squares({"a2", "b1", "b2"}));
    EXPECT_EQ(Board::contactSquares(knight, sq("a1")), squares({"b3", "c2"}));
}

TEST(Attacks, XraysThroughAnEmptiedSquare) {
    auto b = startBoard(true);
    b->removePieceBits(white, pawn, sq("e2"));
    // With e2 empty, the queen on d1 reaches f3 to h5 and the bishop on f1 reaches d3 to a6. The
    // emptied square itself is not in the set, and once the pawn is back the set is empty.
    EXPECT_EQ(b->xrayThrough(white, sq("e2")), squares({"f3", "g4", "h5", "d3", "c4", "b5", "a6"}));
    EXPECT_EQ(b->xrayThrough(black, sq("e2")), 0u);
    b->addPieceBits(white, pawn, sq("e2"));
    EXPECT_EQ(b->xrayThrough(white, sq("e2")), 0u);

    // The queen's line up the file stops at the first piece, an enemy pawn.
    auto c = startBoard(true);
    c->removePieceBits(white, pawn, sq("d2"));
    EXPECT_EQ(c->xrayThrough(white, sq("d2")), squares({"d3", "d4", "d5", "d6", "d7", "e3", "f4", "g5", "h6"}));
    EXPECT_EQ(c->xrayThrough(black, sq("d2")), 0u);
}

// A check seen from the side to move, white's king on e1 with the e-file
// opened; the checks are dropped in from hands given by setHoldingCount.
TEST(Attacks, UnblockableCheck) {
    struct Case { const char* moves; int checkers; int unblockable; };
    const Case cases[] = {
        {"h7h6", 0, 0},
        {"R@e6", 1, 0},        // distant rook, empty path
        {"Q@e2", 1, 1},        // contact
        {"B@b4", 1, 0},        // distant bishop on the diagonal b4-e1
        {"N@f3", 1, 1},        // knight
        {"R@e6 h2h3 N@f3", 2, 1},  // double check
    };
    for (bool crazyhouse : {true, false}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.moves) + (crazyhouse ? " crazyhouse" : " bughouse"));
            auto b = startBoard(crazyhouse);
            // Seven moves leave Black to move, so the drops that follow are Black's. They also
            // clear e2 and d2, opening the e-file and the b4-e1 diagonal to the king.
            ASSERT_EQ(playMoves(*b, "e2e4 d7d5 e4d5 c7c6 d2d3 a7a6 g2g3"), "");
            for (PieceType t : {rook, knight, bishop, queen}) ASSERT_EQ(b->setHoldingCount(black, t, 1), 0);
            // In the last case h2h3 leaves the rook's check standing, so the knight adds a second
            // one; playMoves has to accept such a move.
            ASSERT_EQ(playMoves(*b, c.moves), "");
            // unblockableCheck takes no colour and judges the side to move, so each case needs an
            // odd number of moves to end with White.
            ASSERT_EQ(b->toMove(), white);
            EXPECT_EQ(b->inCheck(white), c.checkers);
            EXPECT_EQ(b->unblockableCheck(), c.unblockable);
        }
    }
}
