/*
 * Checks how input polls and the clock drive the search's stop flag. Lines are stored straight
 * into the input ring, and turn start times are shifted against nowMs, so time limits are reached
 * without waiting. The tests share searchControl, so those that change the time limit restore it
 * at the end.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "board/board.h"
#include "common/flags.h"
#include "io/input_fixture.h"
#include "io/io.h"

// A waiting line is handed over within 1024 calls; without one the full
// poll (the clock, the duties) still comes on every 20002nd call.
TEST_F(InputTest, SearchPollInputTakesAWaitingLineSoonAndPollsFullyOnEvery20002ndCall) {
    storeText("?\n");
    searchPollCount = 0;
    // 1023 calls must leave the line waiting; the 1024th hands it over and sets the count back to
    // 0.
    for (int call = 1; call < 1024; call++) searchPollInput();
    EXPECT_TRUE(receivedLines.empty());
    searchPollInput();
    EXPECT_EQ(receivedLines.size(), 1u);
    EXPECT_EQ(searchPollCount, 0);
    // Nothing waiting: the rhythm of the full poll starts over after it.
    for (int call = 1; call <= 20001; call++) searchPollInput();
    EXPECT_EQ(searchPollCount, 20001);
    searchPollInput();
    EXPECT_EQ(searchPollCount, 0);
    EXPECT_EQ(receivedLines.size(), 1u);
}

TEST_F(InputTest, APollRequestsAStopWhenTheTurnsTimeIsUp) {
    double savedLimit = searchControl.timeLimit;
    searchControl.timeLimit = 1000;
    gameBoard.turnStartMs = double(nowMs()) - 1000;
    searchControl.stopSearch = 0;
    // A sitting engine would not be stopped by the time limit in a real search, so the flag has to
    // be off here.
    partnership.engineSitting = 0;
    pollInput();
    EXPECT_EQ(searchControl.stopSearch, 1);

    gameBoard.turnStartMs = double(nowMs());
    searchControl.stopSearch = 0;
    pollInput();
    EXPECT_EQ(searchControl.stopSearch, 0);
    searchControl.timeLimit = savedLimit;
}

TEST(Clock, CountsRealTimeAcrossSleeps) {
    long long before = nowMs();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    long long after = nowMs();
    EXPECT_GE(after - before, 50);
    EXPECT_GE(before, 0);
}

TEST(Clock, TimeIsUpOnceTheLimitIsReached) {
    Board b;
    double savedLimit = searchControl.timeLimit;
    searchControl.timeLimit = 5000;
    b.turnStartMs = double(nowMs()) - 5000;
    EXPECT_EQ(timeIsUp(b), 1);
    // A start 10 seconds ahead makes the elapsed time about -10000 ms, far below the limit of
    // 5000.
    b.turnStartMs = double(nowMs()) + 10000;
    EXPECT_EQ(timeIsUp(b), 0);
    searchControl.timeLimit = savedLimit;
}

struct StopCase {
    int engineSitting;
    int pondering;
    int stops;
};

TEST(RequestStop, StopsUnlessSittingInARealSearch) {
    // Each row is sitting, pondering, expected stop: of the four combinations, sitting without
    // pondering alone leaves the flag at 0.
    const StopCase cases[] = {{0, 0, 1}, {0, 1, 1}, {1, 1, 1}, {1, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "sitting " << c.engineSitting << " pondering " << c.pondering);
        searchControl.stopSearch = 0;
        partnership.engineSitting = c.engineSitting;
        searchControl.pondering = c.pondering;
        requestStop();
        EXPECT_EQ(searchControl.stopSearch, c.stops);
    }
    partnership.engineSitting = 0;
    searchControl.pondering = 0;
    searchControl.stopSearch = 0;
}
