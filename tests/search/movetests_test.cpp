#include <gtest/gtest.h>

#include <string>

#include "common/flags.h"
#include "search/engine.h"
#include "search/search.h"
#include "search/search_fixture.h"
#include "support/board_check.h"
#include "support/positions.h"

namespace {

// Plays the moves on the search board with no capture gain recorded at the
// nodes they were chosen at.
void play(const std::string& moves) {
    engineSearch.main.board.bestCaptureGain[engineSearch.main.board.ply] = 0;
    std::string played = "";
    for (size_t start = 0; start < moves.size();) {
        size_t end = moves.find(' ', start);
        if (end == std::string::npos) end = moves.size();
        const Move m = testMove(engineSearch.main.board, moves.substr(start, end - start));
        ASSERT_TRUE(isMove(m)) << moves.substr(start, end - start);
        engineSearch.main.board.setInCheckAt(0);
        engineSearch.main.board.bestCaptureGain[engineSearch.main.board.ply] = 0;
        engineSearch.main.board.makeMove(m);
        start = end + 1;
    }
}

struct PositionCase {
    const char* pieces;  // "" for the start position
    Color toMove;
    const char* moves;
    int expected;
};

void reach(const PositionCase& c, bool bughouse = false) {
    if (c.pieces[0]) setupPosition(gameBoard, c.pieces, c.toMove, bughouse);
    else startGame(gameBoard, bughouse);
    gameBoard.copyTo(engineSearch.main.board);
    play(c.moves);
}

Square lastFrom() { return fromSquare(engineSearch.main.board.moveHistory[engineSearch.main.board.ply - 1]); }
Square lastTo() { return toSquare(engineSearch.main.board.moveHistory[engineSearch.main.board.ply - 1]); }

}  // namespace

TEST_F(SearchTest, Recapture) {
    const PositionCase cases[] = {
        {"", white, "e2e4", 0},                           // the game's first move: nothing before it
        {"", white, "e2e4 d7d5 e4d5 d8d5", 1},            // nothing else of Black covers d5
        {"", white, "e2e4 d7d5 e4d5 d8d5 b1c3 d5a2", 0},  // a capture elsewhere
        {"", white, "e2e4 d7d5 e4d5 c7c6 d5c6 b8c6", 0},  // b7 covers c6 and Black was not in check
        {"", white, "e2e4 d7d5 e4d5 c7c6 d5c6 g8f6", 0},  // no capture
    };
    for (const PositionCase& c : cases) {
        SCOPED_TRACE(c.moves);
        reach(c);
        EXPECT_EQ(isRecapture(engineSearch.main.board), c.expected);
    }
    // With cover it counts when the recapturing side had been in check.
    reach(cases[3]);
    engineSearch.main.board.inCheckAt[engineSearch.main.board.ply - 1] = 1;
    EXPECT_EQ(isRecapture(engineSearch.main.board), 1);
}

TEST_F(SearchTest, StandPatAllowed) {
    const PositionCase cases[] = {
        {"", white, "e2e4", 1},
        {"", white, "e2e4 d7d5 e4d5 d8d5 b1c3", 1},    // a quiet move of the opponent
        {"", white, "e2e4 d7d5 e4d5 d8d5", 1},         // pawn for pawn on d5
        {"Ke1 Rd1 ke8 pd5 pc6", white, "d1d5 c6d5", 0},  // the rook took a pawn and was taken
    };
    for (const PositionCase& c : cases) {
        SCOPED_TRACE(c.moves);
        reach(c);
        EXPECT_EQ(standPatAllowed(engineSearch.main.board), c.expected);
    }
}

TEST_F(SearchTest, ThreatMove) {
    // The piece lands on d5, from where it attacks the loose knight on h5.
    const PositionCase cases[] = {
        {"Ke1 Rd1 Pc4 ka8 nh5 pe6", white, "d1d5", 1},
        {"Ke1 Qd1 Pc4 ka8 nh5 pe6", white, "d1d5", 0},  // a queen on an attacked square
        {"Ke1 Rd1 ka8 nh5 pe6", white, "d1d5", 0},      // attacked more often than defended
        {"Ke1 Rd1 Pc4 ka8 nh5 pe6 pg6", white, "d1d5", 0},  // h5 defended, and worth less than the rook
        {"Ke1 Rd1 Pc4 ka8 nh5 pd6", white, "d1d6", 1},  // a capture
    };
    for (const PositionCase& c : cases) {
        SCOPED_TRACE(c.pieces);
        reach(c);
        EXPECT_EQ(isThreatMove(engineSearch.main.board, lastTo()), c.expected);
    }
}

TEST_F(SearchTest, EscapeOrDefence) {
    const PositionCase cases[] = {
        {"Ke1 Nd4 ke8 pc7", black, "c7c5 d4f3", 1},        // escapes to an even square
        {"Ke1 Nd4 ke8 pc7 rb8", black, "c7c5 d4b3", 0},    // escapes into the rook's attack
        {"Ke1 Pe4 Nb1 ke8 ng8", black, "g8f6 b1c3", 1},    // the knight now defends e4
        {"Ke1 Pe4 Nb1 ke8 ng8 ba5", black, "g8f6 b1c3", 0},  // but c3 is attacked
        {"Ke1 Pe4 Pd2 ke8 ng8", black, "g8f6 d2d3", 0},    // a pawn defending a pawn gains nothing
    };
    for (const PositionCase& c : cases) {
        SCOPED_TRACE(c.pieces);
        reach(c);
        EXPECT_EQ(isEscapeOrDefence(engineSearch.main.board, lastFrom(), lastTo()), c.expected);
    }
}

TEST_F(SearchTest, MovesBeforeANullMoveAreNone) {
    // Two plies below a null move the test sees no earlier move, even where
    // the history still holds one from before.
    reach({"", white, "e2e4 d7d5 e4d5", 0});
    engineSearch.main.board.makeNullMove();
    play("d1h5");
    EXPECT_EQ(standPatAllowed(engineSearch.main.board), 1);
    EXPECT_EQ(isRecapture(engineSearch.main.board), 0);
}

TEST_F(SearchTest, MateHandBonus) {
    struct Case {
        bool bughouse;
        bool sitting, saidGo;
        bool rook, knight, pawn;  // in the mating side's hand
        int bonus;
    };
    const Case cases[] = {
        {false, false, false, false, false, false, 0},
        {true, false, false, true, true, true, 0},
        {true, false, false, false, true, true, 200},
        {true, false, false, false, false, false, 492},
        {true, true, false, false, false, false, 0},
        {true, false, true, false, false, false, 0},
    };
    for (const Case& c : cases) {
        startGame(gameBoard, c.bughouse);
        gameBoard.setHoldingCount(white, rook, c.rook);
        gameBoard.setHoldingCount(white, knight, c.knight);
        gameBoard.setHoldingCount(white, pawn, c.pawn);
        gameBoard.setSideToMove(black);  // White has just mated
        EXPECT_EQ(mateHandBonus(gameBoard, PartnerContext{c.sitting, c.saidGo}), c.bonus)
            << c.bughouse << c.sitting << c.saidGo << c.rook << c.knight << c.pawn;
    }
}
