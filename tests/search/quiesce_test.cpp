#include <gtest/gtest.h>

#include "common/flags.h"
#include "eval/eval.h"
#include "search/engine.h"
#include "search/search.h"
#include "search/search_fixture.h"
#include "support/positions.h"

namespace {

// White's queen can take a loose rook on h5: a good capture worth 200.
const char* const freeRook = "Ke1 Qd1 ka8 rh5 pa7";

}  // namespace

TEST_F(SearchTest, QuiesceWithoutCapturesIsTheEvaluation) {
    startGame(gameBoard);
    startSearch();
    EXPECT_EQ(quiesce(engineSearch.main, -infiniteScore, infiniteScore, 1), eval(engineSearch.main.board, engineSearch.main.partner));
    EXPECT_EQ(engineSearch.main.counters.quiesces, 0u);
}

TEST_F(SearchTest, QuiesceCountsButSkipsBadCaptures) {
    // Queen takes a pawn that a pawn defends: the only capture, and a bad one.
    setupPosition(gameBoard, "Ke1 Qd1 ka8 pd5 pe6", white);
    startSearch();
    EXPECT_EQ(quiesce(engineSearch.main, -infiniteScore, infiniteScore, 1), eval(engineSearch.main.board, engineSearch.main.partner));
    EXPECT_EQ(engineSearch.main.counters.quiesces, 1u);
}

TEST_F(SearchTest, QuiesceWinsTheLooseRook) {
    setupPosition(gameBoard, freeRook, white);
    startSearch();
    const int standPat = eval(engineSearch.main.board, engineSearch.main.partner);
    const int score = quiesce(engineSearch.main, -infiniteScore, infiniteScore, 1);
    EXPECT_GT(score, standPat + 150);
    EXPECT_EQ(engineSearch.main.counters.quiesces, 1u);  // Black has nothing to take back: only the root counts
}

TEST_F(SearchTest, QuiesceStandsPatAtBetaAndAtTheLastPly) {
    setupPosition(gameBoard, freeRook, white);
    startSearch();
    const int standPat = eval(engineSearch.main.board, engineSearch.main.partner);
    // At beta the capture is never made: the result stays the stand-pat score.
    EXPECT_EQ(quiesce(engineSearch.main, -infiniteScore, standPat, 1), standPat);
    EXPECT_EQ(engineSearch.main.counters.quiesces, 1u);
    EXPECT_EQ(quiesce(engineSearch.main, -infiniteScore, infiniteScore, maxSearchPly), standPat);
    EXPECT_EQ(engineSearch.main.counters.quiesces, 1u);
    searchControl.stopSearch = 1;
    EXPECT_EQ(quiesce(engineSearch.main, -infiniteScore, infiniteScore, 1), standPat);
    EXPECT_EQ(engineSearch.main.counters.quiesces, 1u);
}

TEST_F(SearchTest, QuiesceRefutesALeftKingFirst) {
    // Black to move, but White's king stands in the rook's line.
    setupPosition(gameBoard, "Ke1 Qd1 ka8 re5 rh5", black);
    startSearch();
    EXPECT_EQ(quiesce(engineSearch.main, -infiniteScore, infiniteScore, 1), illegalScore);
    EXPECT_EQ(engineSearch.main.counters.quiesces, 0u);
}
