// Search objects are independent: each searches its own board with its own
// move lists, lines, history, counters and (here) table, so two of them give
// the results each gives alone, one after the other or at the same time.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

#include "common/flags.h"
#include "io/io.h"
#include "search/engine.h"
#include "search/search.h"
#include "tables/tt.h"
#include "support/positions.h"

namespace {

// A search object with everything it shares its own too.
struct OwnSearch {
    TranspositionTable table;
    std::atomic<int> stop{0};
    double timeLimit = unlimitedMs;
    SharedSearch shared{table, stop, searchControl.timeLimit};
    std::unique_ptr<SearchThread> thread = std::make_unique<SearchThread>(shared);

    explicit OwnSearch(const char* moves) {
        EXPECT_TRUE(table.make(entries));
        startGame(gameBoard);
        EXPECT_EQ(playLegalMoves(gameBoard, moves), "");
        thread->reset(gameBoard);
        thread->history.clear();
    }
    FixedDepthResult search() { return searchFixedDepth(*thread, depth); }
    static constexpr int depth = 7;
    // The entries of the engine's smallest table, so that the main search
    // sees the same collisions.
    static constexpr uint64_t entries = uint64_t(minimumTableBytes) / 32;
};

const char* const positions[] = {
    "e2e4 e7e5 g1f3 b8c6 f1c4 g8f6",
    "d2d4 g8f6 c1f4 f6e4 b1c3 e4c3 b2c3 N@d5 d1d2 d5f6",
};

void expectSame(const FixedDepthResult& a, const FixedDepthResult& b) {
    EXPECT_EQ(a.nodes, b.nodes);
    EXPECT_EQ(a.best, b.best);
    EXPECT_EQ(a.score, b.score);
}

TEST(SearchObjects, SearchAsTheyDoAloneOneAfterTheOtherAndAtOnce) {
    FixedDepthResult alone[2];
    for (int i = 0; i < 2; ++i) alone[i] = OwnSearch(positions[i]).search();
    ASSERT_GT(alone[0].nodes, 1000u);
    ASSERT_NE(alone[0].nodes, alone[1].nodes);

    {
        OwnSearch first(positions[0]), second(positions[1]);
        const FixedDepthResult a = first.search();
        const FixedDepthResult b = second.search();
        expectSame(a, alone[0]);
        expectSame(b, alone[1]);
    }

    OwnSearch first(positions[0]), second(positions[1]);
    FixedDepthResult a{}, b{};
    std::thread one([&] { a = first.search(); });
    std::thread two([&] { b = second.search(); });
    one.join();
    two.join();
    expectSame(a, alone[0]);
    expectSame(b, alone[1]);
}

// The engine's own search is one such object: with a cleared table and
// history it finds what a separate object finds.
TEST(SearchObjects, TheMainSearchIsOneOfThem) {
    const FixedDepthResult alone = OwnSearch(positions[1]).search();
    startGame(gameBoard);
    ASSERT_EQ(playLegalMoves(gameBoard, positions[1]), "");
    if (mainTable.mask == 0) {
        ::testing::internal::CaptureStdout();
        ASSERT_EQ(allocateTables(minimumTableBytes), 0);
        ::testing::internal::GetCapturedStdout();
    }
    mainTable.clear();
    engineSearch.main.reset(gameBoard);
    engineSearch.main.history.clear();
    searchControl.stopSearch = 0;
    const double limit = searchControl.timeLimit;
    searchControl.timeLimit = unlimitedMs;
    const LineHandler handler = lineHandler;
    lineHandler = [](const char*) {};
    expectSame(searchFixedDepth(engineSearch.main, OwnSearch::depth), alone);
    lineHandler = handler;
    searchControl.timeLimit = limit;
}

}  // namespace
