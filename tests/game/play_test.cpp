/*
 * Drives playMove and takeBack on the shared gameBoard and checks what each leaves behind: ply,
 * hash key, table age, promoted squares, mode flags and printed result. The GameTest cases begin
 * from the fixture's fresh game and feed coordinate moves through playGame, which stops at the
 * first refusal, so an empty string means that the whole list was played. The last test needs no
 * game and compares the text of giveMove and printResult directly.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "board/bittables.h"
#include "common/flags.h"
#include "game/game.h"
#include "io/io.h"
#include "notation/notation.h"
#include "support/board_check.h"
#include "support/positions.h"
#include "tables/tt.h"

namespace {

// Plays a move list into the game the way the interpreter does; returns the
// first move that was refused, or "".
std::string playGame(const std::string& moves, Announce announce = Announce::no) {
    std::istringstream in(moves);
    std::string text;
    // Each word is converted only after the moves before it were played, because textToMove is
    // given the board as it then stands.
    while (in >> text)
        if (playMove(gameBoard, textToMove(gameBoard, text.c_str()), announce) != 0) return text;
    return "";
}

Bitboard squares(std::initializer_list<const char*> names) {
    Bitboard set = 0;
    // Letters count from 'a' and digits from '1', so "a8" becomes file 0, rank 7.
    for (const char* n : names) set |= squareBit(squareAt(n[0] - 'a', n[1] - '1'));
    return set;
}

class GameTest : public ::testing::Test {
protected:
    void SetUp() override {
        startGame(gameBoard);
        gameControl.gameInProgress = 1;
        gameControl.forceMode = 0;
        gameControl.analyzeMode = 0;
    }
    void TearDown() override { gameControl.analyzeMode = 0; }
};

TEST_F(GameTest, RefusedMovesChangeNothing) {
    ASSERT_EQ(playGame("e2e4"), "");
    // A clock reading is not negative, so this value would visibly change if a refused move
    // restarted the turn's clock.
    gameBoard.turnStartMs = -5000;
    const uint64_t key = gameBoard.hashKey;
    const int age = mainTable.age;
    // After e2e4 Black is to move and e2 is empty, so the same move must now be refused. The
    // others are noMove, a knight drop before anything was captured, and a zero word.
    for (Move m :
         {makeMoveWord(squareAt(4, 1), squareAt(4, 3), pawn), noMove, makeDrop(knight, squareAt(5, 2)), Move(0)}) {
        SCOPED_TRACE(m);
        EXPECT_EQ(playMove(gameBoard, m, Announce::yes), -1);
        EXPECT_EQ(gameBoard.ply, 2);
        EXPECT_EQ(gameBoard.hashKey, key);
        EXPECT_EQ(mainTable.age, age);
        EXPECT_EQ(gameBoard.turnStartMs, -5000);
    }
}

TEST_F(GameTest, TakeBackUndoesPlayAndRefusesAtTheStart) {
    const uint64_t startKey = gameBoard.hashKey;
    const int age = mainTable.age;
    EXPECT_EQ(takeBack(gameBoard), -1);
    // The side is turned by hand: with no move played, takeBack has to refuse whichever side is to
    // move.
    gameBoard.setSideToMove(black);
    EXPECT_EQ(takeBack(gameBoard), -1);
    gameBoard.setSideToMove(white);
    EXPECT_EQ(mainTable.age, age);

    ASSERT_EQ(playGame("e2e4 d7d5 e4d5"), "");
    // The age advances by one for each move played and wraps at 8, so an age of 6 would become 1
    // after three moves. The three take backs below must bring it back.
    EXPECT_EQ(mainTable.age, (age + 3) & 7);
    gameBoard.turnStartMs = -5000;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(takeBack(gameBoard), 0);
    EXPECT_EQ(takeBack(gameBoard), -1);
    EXPECT_EQ(gameBoard.ply, 1);
    EXPECT_EQ(gameBoard.hashKey, startKey);
    EXPECT_EQ(mainTable.age, age);
    // The start time was set to -5000 above, so a value of zero or more shows that takeBack
    // restarted the turn's clock.
    EXPECT_GE(gameBoard.turnStartMs, 0);
}

TEST_F(GameTest, TakeBackAfterTheSideWasChangedRestoresTheGame) {
    // "white" and "black" may turn the side to move between moves; taking
    // the moves back must still give the pieces to the players who moved them.
    ASSERT_EQ(playGame("e2e4 d7d5"), "");
    const uint64_t key = gameBoard.hashKey;
    ASSERT_EQ(playGame("e4d5"), "");  // white captures, black to move
    // Black was to move after the capture. With White set instead, takeBack cannot find the player
    // who moved by flipping the side to move.
    gameBoard.setSideToMove(white);
    ASSERT_EQ(takeBack(gameBoard), 0);
    EXPECT_EQ(checkBoard(gameBoard), "");
    EXPECT_EQ(gameBoard.hashKey, key);
    EXPECT_EQ(gameBoard.sideToMove, white);
    EXPECT_EQ(gameBoard.mailbox[squareNamed("d5")], pawn);
    EXPECT_EQ(gameBoard.holdings[white][pawn], 0);
    ASSERT_EQ(takeBack(gameBoard), 0);
    ASSERT_EQ(takeBack(gameBoard), 0);
    EXPECT_EQ(checkBoard(gameBoard), "");
}

TEST_F(GameTest, MateEndsTheGameWithItsResultLine) {
    struct Case {
        const char* name;
        bool bughouse;
        const char* moves;
        const char* last;
        Announce announce;
        const char* expected;
        bool mate;
    };
    // The queen on h4 checks along f2 and g3, both empty after f2f3 and g2g4, so in bughouse a
    // dropped piece could block and the game goes on. On f7 the queen stands next to the king, no
    // square lies between them, and it is mate under bughouse rules too. Announce::yes puts the
    // move line before any result.
    const Case cases[] = {
        {"the engine's own mate", false, "f2f3 e7e5 g2g4", "d8h4", Announce::yes, "move d8h4\n0-1 {Black Mates}\n",
         true},
        {"the opponent's mate", false, "f2f3 e7e5 g2g4", "d8h4", Announce::no, "0-1 {Black Mates}\n", true},
        {"white mates", false, "e2e4 e7e5 f1c4 b8c6 d1h5 g8f6", "h5f7", Announce::no, "1-0 {White Mates}\n", true},
        {"a bughouse check a drop can block", true, "f2f3 e7e5 g2g4", "d8h4", Announce::yes, "move d8h4\n", false},
        {"a bughouse contact mate", true, "e2e4 e7e5 f1c4 b8c6 d1h5 g8f6", "h5f7", Announce::yes,
         "move h5f7\n1-0 {White Mates}\n", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        startGame(gameBoard, c.bughouse);
        // Set again for each case, since a mate in the case before leaves forceMode at 1 and
        // gameInProgress at 0.
        gameControl.gameInProgress = 1;
        gameControl.forceMode = 0;
        // Played before the capture starts, so that only the output of the last move is compared.
        ASSERT_EQ(playGame(c.moves), "");
        ::testing::internal::CaptureStdout();
        EXPECT_EQ(playGame(c.last, c.announce), "");
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), c.expected);
        EXPECT_EQ(gameControl.forceMode, c.mate ? 1 : 0);
        EXPECT_EQ(gameControl.gameInProgress, c.mate ? 0 : 1);
    }
}

TEST_F(GameTest, NoResultDuringAnalysis) {
    // The same moves end the game in the mate test; with analyzeMode set they must print nothing
    // and leave both flags alone.
    gameControl.analyzeMode = 1;
    ASSERT_EQ(playGame("f2f3 e7e5 g2g4"), "");
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(playGame("d8h4"), "");
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(gameControl.gameInProgress, 1);
    EXPECT_EQ(gameControl.forceMode, 0);
}

TEST_F(GameTest, BughousePromotedPieceIsFollowedAndRestoredByTakeBack) {
    startGame(gameBoard, true);
    // The b-pawn promotes on a8, the queen steps to b8 and is taken there.
    ASSERT_EQ(playGame("e2e4 d7d5 e4d5 c7c6 d5c6 c8f5 c6b7 b8c6"), "");
    EXPECT_EQ(gameBoard.promotedBits, 0u);
    const struct {
        const char* move;
        Bitboard after;
    } steps[] = {{"b7a8q", squares({"a8"})}, {"e7e6", squares({"a8"})}, {"a8b8", squares({"b8"})}, {"d8b8", 0}};
    // Black's e7e6 is in the list to show that the mark on a8 stays while another piece moves.
    for (const auto& s : steps) {
        SCOPED_TRACE(s.move);
        ASSERT_EQ(playGame(s.move), "");
        EXPECT_EQ(gameBoard.promotedBits, s.after);
    }
    // Undoing step i must give the set recorded after step i - 1: taking back d8b8 brings the mark
    // on b8 back. The promotion itself has no earlier entry, so it is taken back after the loop.
    for (int i = 3; i > 0; --i) {
        ASSERT_EQ(takeBack(gameBoard), 0);
        EXPECT_EQ(gameBoard.promotedBits, steps[i - 1].after);
    }
    ASSERT_EQ(takeBack(gameBoard), 0);
    EXPECT_EQ(gameBoard.promotedBits, 0u);
}

TEST_F(GameTest, GameStopsAtItsPlyBound) {
    int played = 0;
    while (gameBoard.ply < maxGamePly) {
        // The king's knights go out and back in a cycle of four: g1f3, g8f6, f3g1, f6g8. This
        // gives a legal move at every ply without using up the position.
        ASSERT_EQ(playGame((played / 2) % 2 ? (played % 2 ? "f6g8" : "f3g1") : (played % 2 ? "g8f6" : "g1f3")), "");
        ++played;
    }
    // The ply starts at 1, not 0, so the bound is reached one move earlier than its value
    // suggests.
    EXPECT_EQ(played, maxGamePly - 1);
    // The queen's knights never moved in the loop, so this move is playable wherever the cycle
    // stopped, and only the ply bound can refuse it.
    const Move next = textToMove(gameBoard, gameBoard.sideToMove == white ? "b1c3" : "b8c6");
    EXPECT_EQ(playMove(gameBoard, next, Announce::no), -1);
    EXPECT_EQ(gameBoard.ply, maxGamePly);
    EXPECT_EQ(takeBack(gameBoard), 0);
    EXPECT_EQ(playMove(gameBoard, textToMove(gameBoard, gameBoard.sideToMove == white ? "b1c3" : "b8c6"), Announce::no),
              0);
}

TEST(Announce, MoveLinesAndResults) {
    struct Case {
        Move move;
        const char* expected;
    };
    // Squares that cannot be named are reported as two upper-case hex digits: 65 prints as 41 and
    // 12 as 0C. One bad square is enough, as 12 to 0xAB shows.
    const Case cases[] = {
        {makeMoveWord(squareAt(4, 1), squareAt(4, 3), pawn), "move e2e4\n"},
        {makeMoveWord(squareAt(6, 6), squareAt(7, 7), pawn, queen), "move g7h8Q\n"},
        {makeDrop(knight, squareAt(5, 2)), "move N@f3\n"},
        {makeMoveWord(65, 80, pawn), "Illegal move: 41 to 50 in giveMove()\n"},
        {makeMoveWord(12, 0xAB, pawn), "Illegal move: 0C to AB in giveMove()\n"},
    };
    for (const auto& c : cases) {
        ::testing::internal::CaptureStdout();
        giveMove(c.move);
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), c.expected);
    }
    ::testing::internal::CaptureStdout();
    printResult(whiteMates);
    printResult(blackMates);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "1-0 {White Mates}\n0-1 {Black Mates}\n");
}

}  // namespace
