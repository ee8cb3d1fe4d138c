// The sequential probability ratio test of a match: games are taken in
// pairs on the same opening with the colours swapped, and the pairs'
// scores (0, 1/2, 1, 3/2 or 2 for the first side) decide between H0 "the
// first side is elo0 stronger" and H1 "it is elo1 stronger".
#pragma once

#include <string>

struct SprtBounds {
    double elo0 = 0, elo1 = 0;
    double alpha = 0.05, beta = 0.05;
    double lower() const;  // log(beta / (1 - alpha)): H0 is accepted below it
    double upper() const;  // log((1 - beta) / alpha): H1 is accepted above it
};

// Pairs by the first side's score: pairs[k] scored k/2 out of 2.
struct Pentanomial {
    int pairs[5] = {0, 0, 0, 0, 0};
    int total() const;
    // The first side's mean score per game and half the width of its 95%
    // range, in Elo; false while there is no pair or the score is all or
    // nothing.
    bool elo(double& elo, double& margin) const;
};

// The log-likelihood ratio of H1 against H0 for the counts.
double sprtLlr(const SprtBounds& bounds, const Pentanomial& counts);

enum class SprtVerdict { inconclusive, h0, h1 };
SprtVerdict sprtVerdict(const SprtBounds& bounds, double llr);
const char* sprtVerdictText(SprtVerdict v);
