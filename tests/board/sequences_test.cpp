// Long hand-written games under both rule sets: the from-scratch check must
// hold after every move and after every unmake back to the start.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "support/board_check.h"

namespace {

// The call runs while static objects are initialised, before main starts the tests; its result is
// kept so that the test can assert it first.
const bool tablesReady = prepareBoardTables();

struct Game {
    const char* name;
    const char* moves;
};

// Moves are coordinate words in playing order: a trailing letter names the promotion piece, and
// N@e2 is a drop. The words build on one another, so changing one can make the rest unplayable. In
// the second game b7b5 is what allows a5b6 to capture en passant.
const Game games[] = {
    {"open game with both castlings and drops",
     "e2e4 e7e5 g1f3 b8c6 f1c4 f8c5 e1g1 g8f6 d2d3 d7d6 c1g5 c8g4 b1c3 d8d7 c3d5 e8c8 "
     "d5f6 g7f6 g5f6 h8g8 c4f7 g4f3 d1f3 N@e2 g1h1 e2d4 f3g3 d4c2 f7g8 d8g8 g3g8 d7d8 "
     "g8d8 c6d8 f6d8 c8d8 B@g5 d8d7 a1c1 c2d4 c1c5 d6c5 P@e6 d7e6"},
    {"en passant both ways, promotions and rook captures",
     "a2a4 h7h5 a4a5 b7b5 a5b6 h5h4 g2g4 h4g3 b6a7 g3h2 a7b8q h2g1n b8c8 d8c8 h1g1 a8a1 "
     "P@a7 a1b1 a7a8r b1c1 a8c8 B@d8 d1c1 e7e5 c8d8 e8d8 P@e7 d8e7 N@c6 e7e6"},
    {"drop battle",
     "e2e4 d7d5 e4d5 d8d5 b1c3 d5a5 d2d4 P@e4 c1d2 e4e3 d2e3 N@d5 d1d2 d5c3 b2c3 a5c3 "
     "d2c3 B@b4 c3b4 N@d3 c2d3 N@c2 e1d1 c2a1 N@f6 g7f6 b4e7"},
    {"kings walk and queens trade",
     "d2d4 d7d5 c2c4 d5c4 d1a4 c8d7 a4c4 d8c8 c4c8 d7c8 e1d2 e8d7 d2e3 d7e6 b1c3 c8d7 "
     "e3f4 e6f6 e2e4 e7e5 d4e5 f6e6 f4g5 f8d6 e5d6 c7d6 c1e3 d7c6 f1b5 c6b5 c3b5 b8c6"},
};

std::vector<std::string> wordsOf(const char* moves) {
    std::istringstream in(moves);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

}  // namespace

TEST(Sequences, CheckHoldsAfterEveryMoveAndUnmake) {
    ASSERT_TRUE(tablesReady);
    for (bool crazyhouse : {true, false}) {
        for (const auto& game : games) {
            SCOPED_TRACE(std::string(game.name) + (crazyhouse ? " (crazyhouse)" : " (bughouse)"));
            auto b = startBoard(crazyhouse);
            // Hands for the drops under the bughouse rules, where captures bring none.
            for (Color c = white; c <= black; ++c)
                for (PieceType t = pawn; t <= queen; ++t) ASSERT_EQ(b->setHoldingCount(c, t, 3), 0);
            // Copied after the hands are filled, because the unmakes must lead back to three of
            // each piece in hand, not to empty hands.
            auto start = std::make_unique<Board>();
            b->copyTo(*start);
            std::vector<std::string> words = wordsOf(game.moves);
            for (const std::string& word : words) {
                std::string problems = playMoves(*b, word);
                ASSERT_EQ(problems, "") << "at " << word;
                // Once the word is played, notToMove() is the side that just moved, so a nonzero
                // result points at the game text and not at the board code.
                EXPECT_EQ(b->inCheck(b->notToMove()), 0) << "the hand-written game leaves a king in check at " << word;
            }
            // i stops at 1 and indexes as i - 1; size_t is unsigned, so a test of i >= 0 would
            // never end the loop.
            for (size_t i = words.size(); i > 0; --i) {
                b->unmakeMove();
                ASSERT_EQ(checkBoard(*b), "") << "after unmaking " << words[i - 1];
            }
            // checkBoard() is given one board on its own, so a consistent board that differs from
            // the start has to be caught here.
            EXPECT_EQ(compareBoards(*start, *b), "");
        }
    }
}
