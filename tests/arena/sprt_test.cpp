// The test's arithmetic against values worked out by hand from the formula:
// N pairs (empty classes counted as a quarter pair), mean m and variance v
// of the per-game score of a pair, LLR = N (s1 - s0)(2m - s0 - s1) / 2v.
#include <gtest/gtest.h>

#include <cmath>

#include "arena/sprt.h"

TEST(Sprt, LogLikelihoodRatioOfPairCounts) {
    struct Case {
        Pentanomial counts;
        double elo0, elo1;
        double llr;
    };
    const Case cases[] = {
        {{{10, 20, 40, 20, 10}}, 0, 10, -0.137994},  // an even match leans to H0
        {{{5, 10, 40, 30, 15}}, 0, 10, 2.054189},    // 60%: towards H1
        {{{13, 0, 0, 0, 0}}, 0, 10, -2.958708},      // every pair lost: H0 after 13
        {{{0, 0, 30, 0, 0}}, 0, 5, -0.159201},       // every pair split: a slow H0
        {{{20, 0, 50, 0, 30}}, -5, 5, 0.588729},     // no draws, bounds about zero
        {{{1, 2, 3, 4, 5}}, 0, 10, 0.353988},
        {{{0, 0, 0, 0, 0}}, 0, 10, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.counts.pairs));
        EXPECT_NEAR(sprtLlr({c.elo0, c.elo1}, c.counts), c.llr, 1e-5);
    }
}

TEST(Sprt, BoundsAndVerdicts) {
    const SprtBounds standard{0, 10};
    EXPECT_NEAR(standard.lower(), -2.944439, 1e-6);
    EXPECT_NEAR(standard.upper(), 2.944439, 1e-6);
    const SprtBounds uneven{0, 10, 0.05, 0.1};
    EXPECT_NEAR(uneven.lower(), std::log(0.1 / 0.95), 1e-9);
    EXPECT_NEAR(uneven.upper(), std::log(0.9 / 0.05), 1e-9);
    EXPECT_EQ(sprtVerdict(standard, 2.95), SprtVerdict::h1);
    EXPECT_EQ(sprtVerdict(standard, -2.95), SprtVerdict::h0);
    EXPECT_EQ(sprtVerdict(standard, 2.9), SprtVerdict::inconclusive);
}

TEST(Sprt, EloOfPairsWithMargin) {
    double elo = 0, margin = 0;
    // Mean 0.6; the margin from the pairs' spread, not the games'.
    ASSERT_TRUE((Pentanomial{{5, 10, 40, 30, 15}}).elo(elo, margin));
    EXPECT_NEAR(elo, 70.4365, 1e-3);
    EXPECT_NEAR(margin, 36.3173, 1e-3);
    EXPECT_FALSE((Pentanomial{{3, 0, 0, 0, 0}}).elo(elo, margin));
    EXPECT_FALSE(Pentanomial{}.elo(elo, margin));
}
