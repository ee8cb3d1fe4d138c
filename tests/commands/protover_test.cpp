/*
 * Checks the newer xboard commands: set-up positions, the feature list, options, fixed move times,
 * pings and analysis. Commands go through the interpreter, and the tests compare the printed
 * replies and the global board, game flags and settings. Some answers depend on protocolVersion,
 * and options write to the shared engine settings, so the fixture restores both after each test.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "board/board.h"
#include "board/settings.h"
#include "board/values.h"
#include "commands/interpreter.h"
#include "common/flags.h"
#include "support/board_check.h"

namespace {

// Black is to move and the white queen on a8 is marked as promoted. d8a8 captures it, which gives
// the tests a legal move that exists only in this position.
constexpr const char* promotedFen = "setboard Q~2qkbnr/2pppppp/2n5/8/8/8/1PPPPPPP/RNBQKBNR[RBPP] b KQk - 0 5";

class TodaysProtocol : public ::testing::Test {
protected:
    void SetUp() override { interpret({"variant crazyhouse", "force"}); }
    // resetParameters undoes what "option" and "sd" changed. The protocol version goes back to 1
    // because "new" acts differently under 2.
    void TearDown() override {
        interpret({"variant crazyhouse", "force", "resultx"});
        resetParameters();
        gameControl.protocolVersion = 1;
        gameControl.postThinking = 1;
        gameControl.fixedMoveMs = 0;
        gameControl.analyzeMode = 0;
    }
};

TEST_F(TodaysProtocol, RefusedPositionsChangeNothingAndBlockMovesUntilANewGame) {
    // In order: no position at all, missing fields, no kings, a hand of pawns on top of the
    // sixteen on the board, and Black in check from h5 with White to move.
    const char* const refused[] = {
        "setboard",
        "setboard rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w",
        "setboard 8/8/8/8/8/8/8/8 w - - 0 1",
        "setboard rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR[PPPPPPPPPPPPPPPPP] w KQkq - 0 1",
        "setboard rnbqkbnr/ppppp1pp/5p2/7Q/4P3/8/PPPP1PPP/RNB1KBNR[] w KQkq - 1 2",
    };
    auto before = startBoard(false);  // a new game on any board leaves force mode
    interpret({"force", promotedFen, "d8a8"});
    for (const char* line : refused) {
        SCOPED_TRACE(line);
        // The copy is taken again for each row, so the board is compared with its state just
        // before the refused line.
        gameBoard.copyTo(*before);
        EXPECT_EQ(interpret({line}), "tellusererror Illegal position\n");
        EXPECT_EQ(compareBoards(*before, gameBoard), "");
        // e2e4 is refused in both forms, and "go" is silently ignored: force mode stays on.
        EXPECT_EQ(interpret({"e2e4", "usermove e2e4", "go"}), "Illegal move: e2e4\nIllegal move: e2e4\n");
        EXPECT_EQ(gameControl.forceMode, 1);
        EXPECT_EQ(compareBoards(*before, gameBoard), "");
        // A valid position ends the refusal.
        EXPECT_EQ(interpret({promotedFen, "d8a8"}), "");
    }
    // A new game also lifts the refusal, so e2e4 is accepted from the start position.
    interpret({refused[2], "variant crazyhouse"});
    EXPECT_EQ(interpret({"e2e4"}), "");
    interpret({refused[2], "new"});
    EXPECT_EQ(interpret({"e7e5"}), "Illegal move: e7e5\n");  // the old protocol's "new" starts nothing
    gameControl.protocolVersion = 2;
    // A new game leaves force mode, so "force" is needed before moves can be entered for both
    // sides.
    interpret({"new", "force"});
    EXPECT_EQ(interpret({"e2e4"}), "");
}

TEST_F(TodaysProtocol, ASetUpPositionStartsTheGameInForceMode) {
    interpret({"e2e4", "e7e5"});
    EXPECT_EQ(interpret({promotedFen}), "");
    // The earlier moves are dropped and ply restarts at 1, whatever move number the position
    // gives. "undo" therefore cannot go back past the set-up.
    EXPECT_EQ(gameBoard.ply, 1);
    EXPECT_EQ(gameControl.forceMode, 1);
    EXPECT_EQ(gameControl.gameInProgress, 1);
    EXPECT_EQ(gameBoard.engineColor, white);  // the side not to move, as after a new game
    EXPECT_EQ(interpret({"undo"}), "Cannot undo move\n");
    EXPECT_EQ(interpret({"d8a8", "undo", "undo"}), "Cannot undo move\n");
    // Analysis follows the side to move.
    interpret({"analyze", promotedFen});
    EXPECT_EQ(gameControl.analyzeMode, 1);
    EXPECT_EQ(gameBoard.engineColor, black);
}

TEST_F(TodaysProtocol, FeaturesAnswerProtocolTwoOnly) {
    EXPECT_EQ(interpret({"protover 1", "protover", "accepted ping", "rejected san"}), "");
    EXPECT_EQ(gameControl.protocolVersion, 1);
    // The depth is changed first so that the feature line must show the current value, 7, and not
    // a default.
    interpret({"sd 7"});
    const std::string features = interpret({"protover 2"});
    EXPECT_EQ(gameControl.protocolVersion, 2);
    EXPECT_NE(features.find("feature option=\"sd -spin 7 0 32\"\n"), std::string::npos) << features;
    EXPECT_NE(features.find("feature option=\"learn -check 0\"\n"), std::string::npos) << features;
    // The expected ending is 15 characters long with its newline. It has to come last, since it
    // tells the interface that the list is complete.
    EXPECT_EQ(features.substr(features.size() - 15), "feature done=1\n");
}

TEST_F(TodaysProtocol, OptionsSetTheirParameters) {
    struct Case {
        const char* line;
        const char* reply;
    };
    // Spaces round the equals sign are accepted, and a number that is too large is cut to
    // parameterLimit. The two faulty "sd" rows come after the good one, so the final check for 5
    // shows that they changed nothing.
    const Case cases[] = {
        {"option sd=5", ""},
        {"option qvalue = 420", ""},
        {"option defactor=4", ""},
        {"option nvalue=99999999999", ""},
        {"option sd", "Error (option needs NAME=VALUE): option sd\n"},
        {"option sd=five", "Error (option value must be a number): option sd=five\n"},
        {"option hash=64", "Error (unknown option): option hash=64\n"},
        {"option quit=1", "Error (unknown option): option quit=1\n"},
        {"option learn=2", "Error (learn is 0 or 1): option learn=2\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(interpret({c.line}), c.reply);
    }
    EXPECT_EQ(engineSettings.search.depthLimit, 5);
    EXPECT_EQ(engineSettings.board.pieceValue[queen], 420);
    EXPECT_EQ(engineSettings.board.placementFactor, 4);
    EXPECT_EQ(engineSettings.board.pieceValue[knight], parameterLimit);
}

TEST_F(TodaysProtocol, FixedTimePerMoveKeepsAReserve) {
    struct Case {
        const char* line;
        double ms;
        const char* reply;
    };
    // The reserve fits 100 ms, or a tenth of the time when that is less: 2000 - 100 = 1900, but
    // 500 - 50 = 450. "level", "st 0" and "new" each follow a row that set a time, so the 0 shows
    // it was dropped. Refused values leave the 2900 of "st 3" in place.
    const Case cases[] = {
        {"st 30", 29900, ""},
        {"st 0.5", 450, ""},
        {"level 40 5 0", 0, ""},
        {"st 2", 1900, ""},
        {"st 0", 0, ""},
        {"st 2", 1900, ""},
        {"new", 0, ""},
        {"st 3", 2900, ""},
        {"st -1", 2900, "Error (st needs seconds): st -1\n"},
        {"st 1e3", 2900, "Error (st needs seconds): st 1e3\n"},
        {"st 100000", 2900, "Error (st needs seconds): st 100000\n"},
        {"st", 2900, "Error (st needs seconds): st\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(interpret({c.line}), c.reply);
        EXPECT_DOUBLE_EQ(gameControl.fixedMoveMs, c.ms);
    }
}

TEST_F(TodaysProtocol, PingsAreAnsweredAtOnceUnlessTheEngineIsOnMove) {
    EXPECT_EQ(interpret({"ping 3", "ping -12", "ping", "ping x1"}),
              "pong 3\npong -12\nError (ping needs a number): ping\nError (ping needs a number): ping x1\n");
    // From here the engine is on move, so pings are held back.
    interpret({"go"});
    EXPECT_EQ(interpret({"ping 4", "ping 5"}), "");
    // Leaving the turn prints nothing by itself; the pings wait for answerDeferredPings, which
    // answers them in the order they came.
    EXPECT_EQ(interpret({"force"}), "");
    ::testing::internal::CaptureStdout();
    answerDeferredPings();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "pong 4\npong 5\n");
}

TEST_F(TodaysProtocol, AnalysisIsLeftWithExit) {
    interpret({"analyze"});
    EXPECT_EQ(interpret({"exit"}), "");
    EXPECT_EQ(gameControl.analyzeMode, 0);
    EXPECT_EQ(gameControl.forceMode, 1);
    // Outside analysis a request for the status gets no reply.
    EXPECT_EQ(interpret({"."}), "");
    interpret({"analyze", "e2e4", "new"});
    EXPECT_EQ(gameBoard.ply, 1);  // "new" resets the analysed position under either protocol
    // "new" has not ended analysis, so the status line is still given.
    EXPECT_EQ(interpret({"."}).compare(0, 8, "stat01: "), 0);
}

}  // namespace
