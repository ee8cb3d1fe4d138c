/*
 * Brings the engine's global search state to a known condition around each test. A test sets up
 * the game board first and then calls startSearch, which copies it to the search. The main table
 * is allocated only while it has none and stays for later tests, which is why startSearch clears
 * it.
 */
#include "search/search_fixture.h"

#include "board/settings.h"
#include "common/flags.h"
#include "io/io.h"
#include "search/engine.h"
#include "search/search.h"
#include "support/positions.h"
#include "tables/tt.h"

namespace {

void ignoreLine(const char*) {}

}  // namespace

void SearchTest::SetUp() {
    initEngineTables();
    if (mainTable.mask == 0) {
        ::testing::internal::CaptureStdout();
        ASSERT_EQ(allocateTables(minimumTableBytes), 0);
        ::testing::internal::GetCapturedStdout();
    }
    lineHandler = ignoreLine;
    // In milliseconds this is over thirty years.
    searchControl.timeLimit = 1e12;
    searchControl.stopSearch = 0;
    partnership.partnerSitting = partnership.partnerSaidGo = 0;
}

void SearchTest::TearDown() {
    gameControl.crazyhouseMode = 1;
    partnership.partnerSitting = partnership.partnerSaidGo = 0;
    searchControl.stopSearch = 0;
    engineSettings.search.nullReduction = defaultNullReduction;
}

void SearchTest::startSearch(int iteration) {
    mainTable.clear();
    engineSearch.main.history.clear();
    engineSearch.main.takeBoard(gameBoard);  // with the partner's news the test set
    engineSearch.main.counters.searches = engineSearch.main.counters.quiesces = engineSearch.main.counters.hashHits = 0;
    engineSearch.main.root.iteration = iteration;
}
