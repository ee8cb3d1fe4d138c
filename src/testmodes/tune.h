// The tuner: quiet positions from the engine's own game records, labelled
// with each game's result, and a least-squares fit of the drop-chess
// evaluation's weights to the win probability.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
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
// appended to samples (and, when fens is given, their FENs to it); returns
// the games read.
int readTuneGames(FILE* file, std::vector<TuneSample>& samples, std::vector<std::string>* fens = nullptr);

// Positions a stronger engine has scored, one a line: "FEN;RESULT;SCORE",
// RESULT White's score in the game (1, 0.5 or 0), SCORE the engine's in
// centipawns from White's side. Each label is the teacher's win chance
// times share plus the result times 1 - share. Appends to samples; returns
// the positions read, or -1 with the line number of a malformed line.
int readLabelledPositions(FILE* file, double share, std::vector<TuneSample>& samples, int& badLine);

// korvalein tune [-epochs N] [-write FILE] [-positions OUT] [-labelled FILE
// [-share P]] [RECORD...]; returns the exit status.
int runTune(int argc, char** argv);
