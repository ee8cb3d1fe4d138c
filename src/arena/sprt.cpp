#include "arena/sprt.h"

#include <cmath>

namespace {

constexpr double pairScore[5] = {0, 0.25, 0.5, 0.75, 1};  // per game, of the pair
// An empty class of pairs counts as this small a share, so that a run of
// equal pairs still has a spread (and an LLR) from the start.
constexpr double emptyCount = 0.25;

double scoreOfElo(double elo) { return 1 / (1 + std::pow(10.0, -elo / 400)); }
double eloOfScore(double s) { return -400 * std::log10(1 / s - 1); }

// The mean and the variance of the per-game score of a pair, from the
// counts with empty classes given emptyCount.
void pairMoments(const Pentanomial& counts, double& n, double& mean, double& variance) {
    double c[5];
    n = 0;
    for (int k = 0; k < 5; ++k) n += c[k] = counts.pairs[k] ? counts.pairs[k] : emptyCount;
    mean = 0;
    for (int k = 0; k < 5; ++k) mean += c[k] / n * pairScore[k];
    variance = 0;
    for (int k = 0; k < 5; ++k) variance += c[k] / n * (pairScore[k] - mean) * (pairScore[k] - mean);
}

}  // namespace

double SprtBounds::lower() const { return std::log(beta / (1 - alpha)); }
double SprtBounds::upper() const { return std::log((1 - beta) / alpha); }

int Pentanomial::total() const { return pairs[0] + pairs[1] + pairs[2] + pairs[3] + pairs[4]; }

bool Pentanomial::elo(double& elo, double& margin) const {
    const int n = total();
    if (n == 0) return false;
    double mean = 0, variance = 0;
    for (int k = 0; k < 5; ++k) mean += pairs[k] * pairScore[k] / n;
    for (int k = 0; k < 5; ++k) variance += pairs[k] * (pairScore[k] - mean) * (pairScore[k] - mean) / n;
    if (mean <= 0 || mean >= 1) return false;
    elo = eloOfScore(mean);
    const double spread = 1.96 * std::sqrt(variance / n);
    if (mean - spread <= 0 || mean + spread >= 1) margin = INFINITY;
    else margin = (eloOfScore(mean + spread) - eloOfScore(mean - spread)) / 2;
    return true;
}

// The generalised SPRT in its normal approximation: with N pairs whose
// per-game score has mean m and variance v, and s0, s1 the expected scores
// of elo0 and elo1 on the logistic scale,
//     LLR = N * (s1 - s0) * (2m - s0 - s1) / (2v),
// the log-likelihood ratio of two normal distributions of the mean with the
// measured spread, which holds while s1 - s0 is small. Pairs, not games,
// are the samples, since the two games of an opening are not independent.
double sprtLlr(const SprtBounds& bounds, const Pentanomial& counts) {
    if (counts.total() == 0) return 0;
    double n = 0, mean = 0, variance = 0;
    pairMoments(counts, n, mean, variance);
    const double s0 = scoreOfElo(bounds.elo0), s1 = scoreOfElo(bounds.elo1);
    return n * (s1 - s0) * (2 * mean - s0 - s1) / (2 * variance);
}

SprtVerdict sprtVerdict(const SprtBounds& bounds, double llr) {
    if (llr >= bounds.upper()) return SprtVerdict::h1;
    if (llr <= bounds.lower()) return SprtVerdict::h0;
    return SprtVerdict::inconclusive;
}

const char* sprtVerdictText(SprtVerdict v) {
    return v == SprtVerdict::h1 ? "H1 accepted" : v == SprtVerdict::h0 ? "H0 accepted" : "inconclusive";
}
