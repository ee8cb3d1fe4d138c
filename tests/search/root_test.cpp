#include <gtest/gtest.h>

#include <string>

#include "common/flags.h"
#include "io/log_capture.h"
#include "io/io.h"
#include "search/params.h"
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
        limits.clockMs[black] = c.my;
        limits.clockMs[white] = c.opp;
        gameStartClock = c.startClock;
        limits.depth = c.depthLimit;
        limits.infinite = c.analyze;
        EXPECT_EQ(classicTurnMs(limits, black), c.limit) << c.bughouse << " " << c.my << " " << c.opp;
    }
}

TEST_F(SearchTest, FinalWhisperAndMateKibitz) {
    struct Case {
        int score;
        const char* expected;  // "" for nothing at all
        int advantageSign;
    };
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
        startSearch(5);
        advantagePly = 0;
        mainSearch.pv.length[0] = 0;
        searchControl.stopSearch = 1;
        mainSearch.root.lastLineMs = nowMs() - 1000;
        LogCapture log;
        printThinking(mainSearch, c.score);
        EXPECT_EQ(log.text(), c.expected);
        EXPECT_EQ(advantagePly, c.advantageSign * gameBoard.ply);
    }
    gameControl.xboardMode = 0;
}

TEST(ThinkingScore, MatesReadAsMovesForTodaysInterfaces) {
    struct Case {
        int engine, interface;
    };
    const Case cases[] = {
        {29990, 100001},  {29980, 100002}, {20010, 100999},  // mate in 1, in 2, the farthest
        {-29990, -100001}, {-29980, -100002},
        {-29790, -100021},                                    // a bughouse hand bonus reads as farther
        {20000, 20000},   {-20000, -20000}, {44, 44},         // not mates
        {-32000, -32000},                                     // nothing searched
    };
    for (const Case& c : cases) EXPECT_EQ(interfaceScore(c.engine), c.interface) << c.engine;
}
