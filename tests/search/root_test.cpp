/*
 * Checks the classic search's time for a turn against a table of clocks, then runs a depth-limited
 * search with each search kind and checks that everything it has to say goes through its observer.
 * The second test compares the move searchRoot hands back with the one the observer heard. Both
 * tests work on the engine's global board and search, so the kind is put back at the end and the
 * stop flag is lowered after each run.
 */
#include <gtest/gtest.h>

#include <string>

#include "board/settings.h"
#include "common/flags.h"
#include "io/io.h"
#include "io/log_capture.h"
#include "search/engine.h"
#include "search/modern.h"
#include "search/search.h"
#include "search/search_fixture.h"
#include "search/timeman.h"
#include "support/positions.h"

TEST_F(SearchTest, TimeForTheTurn) {
    struct Case {
        bool bughouse;
        int depthLimit, analyze;
        int startClock, my, opp;
        double limit;
    };
    // The halving holds on short clocks too: 100 becomes 50 at 4000 against 5000, and 20 becomes
    // 10 at 800 against 900.
    const Case cases[] = {
        {false, 0, 0, 60000, 60000, 60000, 1500},   // (start + own) / 80
        {false, 0, 0, 60000, 60000, 70000, 750},    // halved when behind on the clock
        {false, 0, 0, 60000, 15000, 15000, 300},    // at most 20 s left: a fiftieth
        {false, 0, 0, 60000, 4000, 4000, 100},
        {false, 0, 0, 60000, 4000, 5000, 50},
        {false, 0, 0, 60000, 800, 800, 20},
        {false, 0, 0, 60000, 800, 900, 10},
        {true, 0, 0, 60000, 60000, 60000, 100},     // bughouse: moves come quickly
        {false, 4, 0, 60000, 800, 900, 10},         // a depth limit keeps the clock
        {false, 0, 1, 60000, 800, 900, 100000000},  // nor has analysis
    };
    for (const Case& c : cases) {
        startGame(gameBoard, c.bughouse);
        SearchLimits limits;
        // Black is the side asked about; only the rows with unequal clocks would notice the two
        // being swapped.
        limits.clockMs[black] = c.my;
        limits.clockMs[white] = c.opp;
        engineSearch.gameStartClock = c.startClock;
        limits.depth = c.depthLimit;
        limits.infinite = c.analyze;
        EXPECT_EQ(classicTurnMs(limits, black, gameBoard.variant()), c.limit) << c.bughouse << " " << c.my << " " << c.opp;
    }
}


namespace {

// Keeps what the search said, and nothing else.
struct RecordingObserver final : SilentObserver {
    // Calls are counted, not just noted, so that a final move reported twice fails the test.
    int starts = 0, lines = 0, finals = 0;
    Move finalMove_ = noMove;
    void searchStarts(const SearchThread&) override { ++starts; }
    void rootLine(const SearchThread&, int) override { ++lines; }
    void finalMove(const SearchThread&, Move move, int) override {
        ++finals;
        finalMove_ = move;
    }
};

}  // namespace

TEST_F(SearchTest, BothRootsReportTheirMoveToTheObserverAndPrintNothing) {
    const SearchKind kept = engineSettings.search.kind;
    for (SearchKind kind : {SearchKind::modern, SearchKind::classic}) {
        SCOPED_TRACE(kind == SearchKind::modern ? "modern" : "classic");
        engineSettings.search.kind = kind;
        startGame(gameBoard);
        // Clears the table and history, so the second kind gains nothing from what the first one
        // stored.
        startSearch();
        engineSearch.main.reset(gameBoard);
        SearchLimits limits;
        limits.depth = 4;
        // With no time limit on the move, the depth of 4 is what ends the search.
        limits.moveMs = unlimitedMs;
        RecordingObserver observer;
        Move move = noMove;
        int score = 0;
        LogCapture log;
        ::testing::internal::CaptureStdout();
        searchRoot(engineSearch.main, limits, observer, move, score);
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
        EXPECT_EQ(log.text(), "");
        EXPECT_EQ(observer.starts, 1);
        EXPECT_GT(observer.lines, 0);
        EXPECT_EQ(observer.finals, 1);
        EXPECT_TRUE(isLegalMove(gameBoard, move));
        EXPECT_EQ(observer.finalMove_, move);
        // startSearch does not lower this flag, so a stop left raised would reach the next kind's
        // search.
        searchControl.stopSearch = 0;
    }
    engineSettings.search.kind = kept;
}
