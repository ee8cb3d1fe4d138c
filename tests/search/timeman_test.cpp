/*
 * Checks the time plans made from a clock, and what a ponder hit does to a search already under
 * way. Many expectations are other plans, not fixed numbers, so they hold whatever share of the
 * clock a plan takes. A TimeManager writes its limit and stop to the global searchControl and
 * counts from the game board's turn clock, so the tests that start one save the limit and restore
 * it.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "common/flags.h"
#include "io/io.h"
#include "search/timeman.h"

namespace {

// Sets the engine-wide move overhead for one scope and puts the old value back on leaving it. The
// old value is read in the initializer list, before the body overwrites it.
struct Overhead {
    explicit Overhead(int ms) : saved(engineSettings.search.moveOverheadMs) { engineSettings.search.moveOverheadMs = ms; }
    ~Overhead() { engineSettings.search.moveOverheadMs = saved; }
    int saved;
};

TEST(TimeManager, TheOverheadIsKeptBackOnceFromTheClock) {
    // A plan with an overhead is the plan of a clock that much shorter
    // without one, in crazyhouse and in bughouse, with and without a
    // session's moves to go.
    struct Case {
        int crazyhouse, clockMs, movesToGo;
        double incMs;
    };
    const Case cases[] = {{1, 60000, 0, 0}, {1, 5000, 0, 2000}, {1, 90000, 1, 0}, {1, 300000, 25, 0}, {0, 30000, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clockMs);
        const Variant variant = c.crazyhouse ? Variant::crazyhouse : Variant::bughouse;
        for (int overhead : {0, 30, 250}) {
            SearchLimits limits;
            limits.clockMs[black] = c.clockMs;
            limits.incMs[black] = c.incMs;
            limits.movesToGo = c.movesToGo;
            TimePlan with, without;
            {
                const Overhead o(overhead);
                with = modernTimePlan(limits, black, variant);
            }
            // With a clock of 5000 and an overhead of 250, the first plan is given 5000 and the
            // second 4750 with nothing to keep back. Taking the overhead off twice would plan for
            // 4500 and show up as a difference. The limits are made anew for each overhead, so the
            // subtractions do not add up.
            limits.clockMs[black] -= overhead;
            {
                const Overhead o(0);
                without = modernTimePlan(limits, black, variant);
            }
            EXPECT_DOUBLE_EQ(with.softMs, without.softMs) << overhead;
            EXPECT_DOUBLE_EQ(with.hardMs, without.hardMs) << overhead;
        }
    }
}

TEST(TimeManager, APartnersHurryQuartersTheBughousePlanOnly) {
    for (const int clockMs : {60000, 20000, 3000}) {
        SCOPED_TRACE(clockMs);
        SearchLimits limits;
        limits.clockMs[white] = limits.clockMs[black] = clockMs;
        const TimePlan usual = modernTimePlan(limits, white, Variant::bughouse);
        const TimePlan crazyhouse = modernTimePlan(limits, white, Variant::crazyhouse);
        limits.hurry = true;
        const TimePlan hurried = modernTimePlan(limits, white, Variant::bughouse);
        // The soft limit is quartered but never falls below 5 ms: 400 would become 100, while 12
        // would become 5 and not 3. The hard limit is only required to shrink.
        EXPECT_DOUBLE_EQ(hurried.softMs, std::max(usual.softMs / 4, 5.0));
        EXPECT_LT(hurried.hardMs, usual.hardMs);
        // The hurry flag is still set here; crazyhouse has no partner, so it must change nothing.
        const TimePlan crazyhouseHurried = modernTimePlan(limits, white, Variant::crazyhouse);
        EXPECT_DOUBLE_EQ(crazyhouseHurried.softMs, crazyhouse.softMs);
        EXPECT_DOUBLE_EQ(crazyhouseHurried.hardMs, crazyhouse.hardMs);
    }
}

TEST(TimeManager, FixedTimesPonderingAndAnalysis) {
    struct Case {
        double moveMs;
        bool ponder, infinite;
        double expected;  // both limits
        bool fixed;
    };
    const Case cases[] = {
        {2900, false, false, 2900, true},             // "st 3", a UCI move time
        {unlimitedMs, false, false, unlimitedMs, true},  // no clock: only a stop or a depth ends it
        {2900, true, false, unlimitedMs, true},        // pondering: no clock until the hit
        {0, true, false, unlimitedMs, true},
        {2900, false, true, unlimitedMs, false},       // analysis outweighs "st"
    };
    const double savedLimit = searchControl.timeLimit;
    for (const Case& c : cases) {
        SearchLimits limits;
        // Each row has a real clock, so an unlimited result means the clock was overruled, not
        // that it was absent.
        limits.clockMs[white] = limits.clockMs[black] = 60000;
        limits.moveMs = c.moveMs;
        limits.ponder = c.ponder;
        limits.infinite = c.infinite;
        const TimePlan plan = modernTimePlan(limits, white, Variant::crazyhouse);
        EXPECT_DOUBLE_EQ(plan.softMs, c.expected);
        EXPECT_DOUBLE_EQ(plan.hardMs, c.expected);
        EXPECT_DOUBLE_EQ(classicTurnMs(limits, white, Variant::crazyhouse), c.expected);
        TimeManager manager;
        manager.start(limits, Board{}, TimeManager::Plan::modern);
        EXPECT_EQ(manager.fixed(), c.fixed);
    }
    searchControl.timeLimit = savedLimit;
}

TEST(TimeManager, APonderHitPlansTheClockOfTheGo) {
    const double savedLimit = searchControl.timeLimit;
    for (const TimeManager::Plan kind : {TimeManager::Plan::modern, TimeManager::Plan::classic}) {
        // Starting the turn clock now means the hit below finds almost no time spent.
        gameBoard.startTurnClock();
        SearchLimits limits;
        limits.clockMs[white] = limits.clockMs[black] = 60000;
        limits.incMs[white] = 1000;
        limits.ponder = true;
        TimeManager manager;
        manager.start(limits, Board{}, kind);
        EXPECT_TRUE(manager.fixed());
        EXPECT_DOUBLE_EQ(searchControl.timeLimit, unlimitedMs);
        manager.ponderHit();
        // The manager was started while this was set; clearing it here makes the expected plan
        // that of an ordinary turn instead of an unlimited one.
        limits.ponder = false;
        EXPECT_FALSE(manager.fixed());
        const double planned =
            kind == TimeManager::Plan::modern ? modernTimePlan(limits, white, Variant::crazyhouse).hardMs
                                              : classicTurnMs(limits, white, Variant::crazyhouse);
        EXPECT_DOUBLE_EQ(searchControl.timeLimit, planned);
        // Without this, the comparison above would also pass if both sides were still unlimited.
        EXPECT_LT(planned, 60000);
    }
    searchControl.timeLimit = savedLimit;
}

TEST(TimeManager, APonderHitCountsThePonderingAsTheEnginesTime) {
    // The ponder search began when the turn clock started; a hit after it
    // has spent the plan's target stops it at once, an early one does not,
    // and neither starts the turn clock again.
    const double savedLimit = searchControl.timeLimit;
    struct Case {
        double ponderedMs;
        bool stopsAtOnce;
    };
    const Case cases[] = {{0, false}, {3000, true}, {20000, true}};
    for (const Case& c : cases) {
        SearchLimits limits;
        limits.clockMs[white] = limits.clockMs[black] = 60000;  // a target of about 2 s
        limits.ponder = true;
        // Moving the start of the turn back replaces waiting: a start 3000 ms ago reads as 3000 ms
        // pondered, which is past the target of about 2 s.
        gameBoard.turnStartMs = double(nowMs()) - c.ponderedMs;
        const double began = gameBoard.turnStartMs;
        TimeManager manager;
        manager.start(limits, Board{}, TimeManager::Plan::modern);
        searchControl.stopSearch = 0;
        manager.ponderHit();
        EXPECT_EQ(searchControl.stopSearch.load() != 0, c.stopsAtOnce) << c.ponderedMs;
        // Were the turn clock started again, the pondered time would drop out of the count and the
        // later hits would search on.
        EXPECT_EQ(gameBoard.turnStartMs, began);
    }
    // The last row leaves the stop raised and the turn clock 20 s in the past, so both are reset
    // for the tests that follow.
    searchControl.stopSearch = 0;
    searchControl.timeLimit = savedLimit;
    gameBoard.startTurnClock();
}

}  // namespace
