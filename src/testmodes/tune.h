// The tuner: quiet positions from the engine's own game records, labelled
// with each game's result, and a least-squares fit of the drop-chess
// evaluation's weights to the win probability.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "eval/dropterms.h"

struct TuneSample {
    int16_t terms[dropTermCount];  // from White's side, as dropTerms gives them
    float result;                  // White's score: 1, 1/2 or 0
};

using TuneWeights = std::array<double, dropTermCount>;

// The win probability of a White score in pawn-value units, with the
// logistic's slope k.
double winProbability(double score, double k);
double whiteScore(const TuneSample& s, const TuneWeights& w);
// The mean squared error of the predicted results.
double tuneLoss(const std::vector<TuneSample>& samples, const TuneWeights& w, double k);
// The slope that fits the weights best.
double fitSlope(const std::vector<TuneSample>& samples, const TuneWeights& w);
// Gradient descent on every weight; returns the loss it ends with.
double fitWeights(const std::vector<TuneSample>& samples, TuneWeights& w, double k, int epochs);

// Crazyhouse games never show the bughouse partner's promises: their
// weights follow from the fitted ones, a promised piece at half of one in
// hand.
void setPromiseWeights(TuneWeights& w);

// The quiet positions of the crazyhouse games in a game-record file,
// appended to samples; returns the games read.
int readTuneGames(FILE* file, std::vector<TuneSample>& samples);

// korvalein tune [-epochs N] [-write FILE] RECORD...; returns the exit status.
int runTune(int argc, char** argv);
