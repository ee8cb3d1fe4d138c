/*
 * Feeds lines of the xboard text protocol to the command interpreter and checks what they print
 * and what they leave in the global state. The commands act on shared objects (gameControl,
 * gameBoard, searchControl, partnership and mainTable), which outlive a test, so the fixture puts
 * the mode flags and the game back on both sides. Many tests work from a table whose rows run in
 * order, and some rows build on the state the previous one left. The last test follows the same
 * state one step further, into the limits handed to the search.
 */
#include <gtest/gtest.h>

#include <climits>
#include <initializer_list>
#include <string>

#include "board/board.h"
#include "commands/interpreter.h"
#include "common/flags.h"
#include "search/limits.h"
#include "tables/tt.h"

namespace {

class Protocol : public ::testing::Test {
protected:
    // "force" comes before "resultx", so a test starts in force mode with no game in progress,
    // which the first step of the mode flag test relies on.
    void SetUp() override {
        interpret({"force", "resultx"});
        gameControl.analyzeMode = 0;
        gameControl.learningOn = 0;
        gameControl.ratingDiff = 0;
    }
    // A test may leave bughouse selected or a game half played. The flags are zeroed first because
    // a new game started in analysis would give the engine the side to move instead of Black.
    void TearDown() override {
        gameControl.analyzeMode = 0;
        gameControl.learningOn = 0;
        gameControl.ratingDiff = 0;
        interpret({"variant crazyhouse", "force", "resultx"});
    }
};

TEST_F(Protocol, ModeFlagsFollowTheCommands) {
    struct Step {
        const char* line;
        int game, force, analyze;
    };
    // The rows are cumulative: each expects the flags left by the rows above plus its own change.
    // Ending a game does not end analysis, so analyze stays 1 from "resultx 1-0" through "variant
    // bughouse" until "force" clears it.
    const Step steps[] = {
        {"go", 0, 1, 0},  // no game: nothing happens
        {"variant crazyhouse", 1, 0, 0},
        {"force", 1, 1, 0},
        {"analyze", 1, 0, 1},
        {"force", 1, 1, 0},
        {"go", 1, 0, 0},
        {"analyze", 1, 0, 1},
        {"resultx 1-0", 0, 0, 1},
        {"variant bughouse", 1, 0, 1},
        {"force", 1, 1, 0},
        {"resign", 0, 1, 0},
        {"go", 0, 1, 0},
        {"reset", 1, 0, 0},
        {"result", 0, 0, 0},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.line);
        interpret({s.line});
        EXPECT_EQ(gameControl.gameInProgress, s.game);
        EXPECT_EQ(gameControl.forceMode, s.force);
        EXPECT_EQ(gameControl.analyzeMode, s.analyze);
    }
}

// Before each command the flags are set to the opposite of what is expected, so a command that
// leaves them alone fails the test.
TEST_F(Protocol, NewGameAndGoSetTheSearchFlags) {
    partnership.engineSitting = partnership.sittingTellSent = 1;
    searchControl.keepWaiting = 1;
    searchControl.stopSearch = searchControl.moveNow = 0;
    partnership.gameEndSent = 1;
    EXPECT_EQ(interpret({"variant crazyhouse"}), " \n");
    EXPECT_EQ(
        partnership.engineSitting + partnership.sittingTellSent + searchControl.keepWaiting + partnership.gameEndSent,
        0);
    // Both flags were 0 and hold 0 or 1, so a sum of 2 means that both were set.
    EXPECT_EQ(searchControl.stopSearch + searchControl.moveNow, 2);
    EXPECT_EQ(gameBoard.engineColor, black);
    EXPECT_EQ(gameBoard.sideToMove, white);

    searchControl.stopSearch = searchControl.keepWaiting = 0;
    // A negative start time cannot pass for a fresh one, so the check below shows that "go"
    // restarted the turn's clock.
    gameBoard.turnStartMs = -5000;
    interpret({"go"});
    // "go" gives the engine the side to move, here White, although the new game had given it
    // Black.
    EXPECT_EQ(gameBoard.engineColor, white);
    EXPECT_EQ(searchControl.stopSearch + searchControl.keepWaiting, 2);
    EXPECT_GE(gameBoard.turnStartMs, 0);

    partnership.engineSitting = partnership.sittingTellSent = 1;
    searchControl.moveNow = searchControl.stopSearch = 0;
    interpret({"?"});
    EXPECT_EQ(partnership.engineSitting + partnership.sittingTellSent, 0);
    EXPECT_EQ(searchControl.moveNow + searchControl.stopSearch, 2);

    // A new game in analysis analyses for the side to move.
    interpret({"analyze", "variant crazyhouse"});
    EXPECT_EQ(gameBoard.engineColor, white);
}

TEST_F(Protocol, TableIsClearedByNewGameAndUnderTheClassicSearchByGoAndForce) {
    struct Case {
        const char* search;
        const char* setup;
        const char* line;
        bool cleared;
    };
    // Under the classic search, "go" and "force" clear the table when they change the mode of a
    // game, but leaving analysis with "force" keeps it.
    const Case cases[] = {
        {"search classic", "force", "variant crazyhouse", true},
        {"search classic", "force", "go", true},
        {"search classic", "go", "force", true},
        {"search classic", "analyze", "force", false},
        // The modern search keeps what it learned through the game.
        {"search modern", "force", "variant crazyhouse", true},
        {"search modern", "force", "go", false},
        {"search modern", "go", "force", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.search) + ": " + c.line);
        interpret({c.search, "variant crazyhouse", c.setup});
        // The entry is stored after the setup commands, since those can clear the table
        // themselves.
        mainTable.store(gameBoard, 8, noMove, 10, -100, 100);
        // Without this check a store that never took hold would look like a cleared table below.
        ASSERT_NE(mainTable.probe(gameBoard), nullptr);
        interpret({c.line});
        // No row plays a move, so this looks up the same starting position that was stored, and a
        // miss means that the table was emptied.
        EXPECT_EQ(mainTable.probe(gameBoard) == nullptr, c.cleared);
        gameControl.analyzeMode = 0;
    }
    // The fixture does not restore the choice of search, so the test does it itself.
    interpret({"search modern"});
}

TEST_F(Protocol, ClocksAndSides) {
    // Clock commands count in hundredths of a second and the board in milliseconds, so 500 becomes
    // 5000. "time" is the engine's clock, here Black's after a new game, and "otim" the
    // opponent's.
    interpret({"variant crazyhouse", "time 500", "otim 300"});
    EXPECT_EQ(gameBoard.clockMs[black], 5000);
    EXPECT_EQ(gameBoard.clockMs[white], 3000);
    interpret({"time 999999999999", "otim -999999999999"});
    // Values too large for an int stop at its limits instead of wrapping round.
    EXPECT_EQ(gameBoard.clockMs[black], INT_MAX);
    EXPECT_EQ(gameBoard.clockMs[white], INT_MIN);

    // "black" puts Black on move and gives the engine White. It also leaves no en passant square,
    // which matters right after a double pawn step.
    interpret({"force", "e2e4", "black"});
    EXPECT_EQ(gameBoard.sideToMove, black);
    EXPECT_EQ(gameBoard.engineColor, white);
    EXPECT_EQ(gameBoard.epSquare, noEpSquare);
    interpret({"time 100"});
    // "time" follows the engine's colour, so it now sets White's clock.
    EXPECT_EQ(gameBoard.clockMs[white], 1000);
    interpret({"white"});
    EXPECT_EQ(gameBoard.sideToMove, white);
    EXPECT_EQ(gameBoard.engineColor, black);
}

TEST_F(Protocol, MovesAndTakeBacks) {
    // After a game (before any, the reason is given: see the end-to-end tests).
    interpret({"variant crazyhouse", "force", "resultx"});
    EXPECT_EQ(interpret({"e2e4 and more"}), "Illegal move: e2e4 and more\n");
    // Command names are case sensitive: "Result" is not recognised and is read as a move.
    EXPECT_EQ(interpret({"variant crazyhouse", "force", "e2e5", "Result 1-0"}),
              " \nIllegal move: e2e5\nIllegal move: Result 1-0\n");
    // "remove" takes back two half-moves and fails with one played; that move is still there for
    // the first "undo", and only the second fails.
    EXPECT_EQ(interpret({"e2e4", "remove", "undo", "undo"}), "Cannot remove last move\nCannot undo move\n");
    EXPECT_EQ(interpret({"e2e4", "e7e5", "g1f3", "remove"}), "");
    // ply is 1 at the start, so three moves make 4 and "remove" brings it back to 2.
    EXPECT_EQ(gameBoard.ply, 2);
    // In analysis the engine's colour follows the side to move.
    interpret({"analyze", "e7e5"});
    EXPECT_EQ(gameBoard.engineColor, white);
    interpret({"undo"});
    EXPECT_EQ(gameBoard.engineColor, black);
    // A move for the engine's own side outside force is still played.
    EXPECT_EQ(interpret({"go", "e7e5"}), "It is not your move\n");
    // The "undo" had left ply at 2, so 3 proves that the move was made despite the message.
    EXPECT_EQ(gameBoard.ply, 3);
}

TEST_F(Protocol, MovesPastTheGameBoundAreRefused) {
    interpret({"variant crazyhouse", "force"});
    const char* cycle[] = {"g1f3", "g8f6", "f3g1", "f6g8"};
    ::testing::internal::CaptureStdout();
    // The four knight moves lead back to the same position, so the game can be made as long as
    // needed. The repetitions must print nothing.
    for (int i = 0; gameBoard.ply < maxGamePly; ++i) parseCommand(cycle[i % 4]);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    // This knight has not moved in the cycle, so the move is otherwise legal for the side to move
    // and only the length of the game can refuse it.
    const char* next = gameBoard.sideToMove == white ? "b1c3" : "b8c6";
    EXPECT_EQ(interpret({next}), std::string("Illegal move: ") + next + "\n");
    EXPECT_EQ(gameBoard.ply, maxGamePly);
}

TEST_F(Protocol, MateFromTheOpponentEndsTheGame) {
    // After two moves "go" makes the engine White, so g2g4 draws the message but is still played,
    // and d8h4 then mates. The last move is refused because the game is over.
    EXPECT_EQ(interpret({"variant crazyhouse", "force", "f2f3", "e7e5", "go", "g2g4", "d8h4", "a2a3"}),
              " \nIt is not your move\n0-1 {Black Mates}\nIllegal move: a2a3\n");
    EXPECT_EQ(gameControl.forceMode, 1);
    EXPECT_EQ(gameControl.gameInProgress, 0);
}

TEST_F(Protocol, ResultRewardAndRatingClamp) {
    struct Case {
        Color engine;
        int rating;
        const char* result;
        int reward;
        int clamped;
    };
    // The difference is first held within 500 either way, then a fifth of it is taken from 120 for
    // a win or from -120 for a loss. With 700, a win gives 120 - 100 = 20 and a loss -120 - 100 =
    // -220. A draw or an unfinished game gives 0.
    const Case cases[] = {
        {white, 700, "1-0", 20, 500},
        {white, 700, "0-1", -220, 500},
        {black, -700, "0-1", 220, -500},
        {black, 0, "1-0", -120, 0},
        {white, -37, "1-0", 127, -37},  // -37 / 5 truncates toward zero
        {white, 123, "1/2-1/2", 0, 123},
        {black, 300, "*", 0, 300},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.result) + " " + std::to_string(c.rating));
        gameBoard.setEngineColor(c.engine);
        gameControl.ratingDiff = c.rating;
        // learningReward also writes the clamped difference back, so it must run before the next
        // check.
        EXPECT_EQ(learningReward(c.result), c.reward);
        EXPECT_EQ(gameControl.ratingDiff, c.clamped);
    }
    // Only a learned crazyhouse result clamps the difference.
    interpret({"variant bughouse", "rating 2400 1500"});
    gameControl.learningOn = 1;
    interpret({"result 1-0"});
    // 2400 - 1500 = 900 is kept after a bughouse result, and is still there for the crazyhouse
    // game to clamp.
    EXPECT_EQ(gameControl.ratingDiff, 900);
    interpret({"variant crazyhouse", "result 1-0"});
    EXPECT_EQ(gameControl.ratingDiff, 500);
}

TEST_F(Protocol, IgnoredCommandsChangeNothing) {
    interpret({"variant crazyhouse", "force", "e2e4"});
    const uint64_t key = gameBoard.hashKey;
    EXPECT_EQ(interpret({"level 40 5 0", "beep", "random", "bogus", "draw", "zchall", "name x", "set a b",
                         "iset a b", "post", "computer", "protover 1", "new", "accept", "", "   "}),
              "");
    // An unchanged key and ply also show that "new" did not restart the game, which would have put
    // ply back to 1.
    EXPECT_EQ(gameBoard.hashKey, key);
    EXPECT_EQ(gameBoard.ply, 2);
    EXPECT_EQ(gameControl.gameInProgress, 1);
    interpret({"easy"});
    EXPECT_EQ(gameControl.ponderOn, 0);
    interpret({"hard"});
    EXPECT_EQ(gameControl.ponderOn, 1);
}

}  // namespace

namespace {

TEST_F(Protocol, TheEngineTurnTakesItsLimitsFromTheGame) {
    struct Case {
        std::initializer_list<const char*> lines;
        int depth;
        double moveMs;
        int movesToGo;
        double incMs;
        bool infinite;
    };
    // "level" takes moves, minutes and an increment in seconds, so an increment of 2 becomes 2000
    // ms. With two moves a session, two moves by each side bring the count back to 2. "st 5" gives
    // 5000 ms less 100.
    const Case cases[] = {
        {{"level 40 5 2"}, 0, 0, 40, 2000, false},
        {{"level 40 5 2", "e2e4", "e7e5"}, 0, 0, 39, 2000, false},  // a move of each side played
        {{"level 2 5 0", "e2e4", "e7e5", "g1f3", "b8c6"}, 0, 0, 2, 0, false},  // a new session
        {{"level 0 5 0.5", "st 5"}, 0, 4900, 0, 500, false},                     // the move's reserve kept
        {{"level 0 5 0", "sd 6"}, 6, 0, 0, 0, false},
        {{"level 0 5 0", "st 3", "analyze"}, 0, 2900, 0, 0, true},
    };
    for (const Case& c : cases) {
        interpret({"variant crazyhouse", "force"});
        interpret(c.lines);
        // The clocks are sent last because "analyze" may change the engine's colour, and "time"
        // goes to the colour it has at that moment.
        interpret({"time 500", "otim 300"});
        const SearchLimits limits = engineTurnLimits();
        SCOPED_TRACE(*c.lines.begin());
        EXPECT_EQ(limits.depth, c.depth);
        EXPECT_DOUBLE_EQ(limits.moveMs, c.moveMs);
        EXPECT_EQ(limits.movesToGo, c.movesToGo);
        EXPECT_DOUBLE_EQ(limits.incMs[white], c.incMs);
        EXPECT_EQ(limits.infinite, c.infinite);
        EXPECT_EQ(limits.clockMs[gameBoard.engineColor & 1], 5000);
        EXPECT_EQ(limits.clockMs[otherColor(gameBoard.engineColor & 1)], 3000);
        EXPECT_EQ(limits.rootMoveCount, 0);
        // Depth and time control are not part of a new game, so they are put back here. "level"
        // also drops the fixed time set by "st".
        interpret({"force", "sd 0", "level 0 5 0"});
    }
}

}  // namespace
