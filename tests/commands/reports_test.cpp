/*
 * Checks what the search reports to an xboard interface: the whisper or kibitz sent with a root
 * line, and the conversion of engine scores to the interface's mate scores. The first test fills
 * in the global search state by hand and calls the observer directly, so no search runs.
 */
#include <gtest/gtest.h>

#include "commands/reports.h"
#include "common/flags.h"
#include "io/io.h"
#include "io/log_capture.h"
#include "search/engine.h"
#include "search/search.h"
#include "support/positions.h"
#include "tables/tt.h"

namespace {

class XboardReports : public ::testing::Test {
protected:
    void SetUp() override {
        initEngineTables();
        // The tables are allocated only once for the whole program. Output from the allocation is
        // captured and dropped.
        if (mainTable.mask == 0) {
            ::testing::internal::CaptureStdout();
            ASSERT_EQ(allocateTables(minimumTableBytes), 0);
            ::testing::internal::GetCapturedStdout();
        }
        searchControl.stopSearch = 0;
    }
    void TearDown() override {
        searchControl.stopSearch = 0;
        gameControl.xboardMode = 0;
    }
};

}  // namespace

TEST_F(XboardReports, FinalWhisperAndMateKibitz) {
    struct Case {
        int score;
        const char* expected;  // "" for nothing at all
        int advantageSign;
    };
    // Both 600 and 200 get a smile, but only the larger lead is recorded in advantagePly. A mate
    // score counts down from 30000 by 10 a move: 29940 is 60 short, hence 6 moves.
    const Case cases[] = {
        {600, "> \n\n> tellics whisper :-))  5: (M: +0 D: +0 C: +0 KW: +0 KB: +0 )\n", 1},
        {200, "> \n\n> tellics whisper :-)  5: (M: +0 D: +0 C: +0 KW: +0 KB: +0 )\n", 0},
        {-600, "> \n\n> tellics whisper :-((  5: (M: +0 D: +0 C: +0 KW: +0 KB: +0 )\n", -1},
        {29940, "> \ntellics kibitz Mate in 6 moves or less ! \n", 0},
        {29960, "", 0},
    };
    gameControl.xboardMode = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.score);
        startGame(gameBoard);
        mainTable.clear();
        // The search reports from its own board, so the new game has to be copied there.
        gameBoard.copyTo(engineSearch.main.board);
        engineSearch.main.root.iteration = 5;
        // Cleared for each row, or the value from the row before would remain where 0 is expected.
        advantagePly = 0;
        engineSearch.main.pv.length[0] = 0;
        searchControl.stopSearch = 1;
        // The last line went out long enough ago for this one to follow.
        engineSearch.main.root.startMs = nowMs() - 1000;
        XboardObserver observer;
        observer.searchStarts(engineSearch.main);
        // Capturing starts after searchStarts, so only the text of rootLine is compared.
        LogCapture log;
        observer.rootLine(engineSearch.main, c.score);
        EXPECT_EQ(log.text(), c.expected);
        EXPECT_EQ(advantagePly, c.advantageSign * gameBoard.ply);
    }
}

TEST(ThinkingScore, MatesReadAsMovesForTodaysInterfaces) {
    struct Case {
        int engine, interface;
    };
    // The distance from 30000 divided by 10 is added to 100000: 29980 gives 2, so 100002, and
    // -29790 gives 21, so -100021. 20000 is already outside the mate range and passes unchanged.
    const Case cases[] = {
        {29990, 100001},  {29980, 100002}, {20010, 100999},  // mate in 1, in 2, the farthest
        {-29990, -100001}, {-29980, -100002},
        {-29790, -100021},                                    // a bughouse hand bonus reads as farther
        {20000, 20000},   {-20000, -20000}, {44, 44},         // not mates
        {-32000, -32000},                                     // nothing searched
    };
    for (const Case& c : cases) EXPECT_EQ(interfaceScore(c.engine), c.interface) << c.engine;
}
