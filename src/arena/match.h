// A whole match: games handed out to parallel game threads, seats rotated,
// a progress line per finished game, and the table at the end.
#pragma once

#include <string>

#include "arena/game.h"

// The seats of a game. Crazyhouse: colours alternate. Bughouse: over each
// eight games every team member plays both colours on both boards against
// both opponents.
GamePlan planGame(const MatchOptions& options, int number);

// What one side (an engine in crazyhouse, a team in bughouse) did.
struct SideTally {
    std::string name;
    int games = 0, wins = 0, losses = 0, draws = 0;
    // Losses on time with a legal move on the board, and (bughouse) with
    // none, waiting for a piece.
    int timeLosses = 0, timeLossesWithoutMove = 0, illegalMoves = 0, faults = 0;
};

// The side that sits at a seat: 0 or 1.
int sideOf(const MatchOptions& options, const SeatPlan& seat);
// The first side's score in half points (2 a win, 1 a draw), -1 for an
// aborted game.
int firstSideHalfPoints(const MatchOptions& options, const GamePlan& plan, const GameOutcome& outcome);
// Adds a finished game to both sides' counts; an aborted game counts nowhere.
void tallyGame(const MatchOptions& options, const GamePlan& plan, const GameOutcome& outcome, SideTally sides[2]);

// Elo difference of a score fraction, and half the width of its 95% range
// from the spread of the single games; false when the score is all or nothing.
bool eloOf(const SideTally& side, double& elo, double& margin);

std::string resultTable(const SideTally sides[2], int aborted);

// The end of a progress line: games a minute and games left ("  12.5
// games/min, about 340 left"), for a test by its ratio's trend so far.
std::string progressText(const MatchOptions& options, int done, long long elapsedMs, const Pentanomial& pairs);

// A game's result for its progress line: board A's in crazyhouse, both
// boards' in bughouse ("A 1-0, B 0-1"), so that neither reads as the other's.
std::string resultText(const MatchOptions& options, const GameOutcome& outcome);

// The test's verdict line and its counts, for the end of the table:
// "SPRT: games N, score W-L-D (P%), Elo E ± M, LLR L (bounds A, B): H1 accepted".
std::string sprtSummary(const MatchOptions& options, const SideTally& first, const Pentanomial& pairs);

// Runs the match; returns the exit status (2 when the directory cannot
// take it, 1 when the match could not be played).
int runMatch(const MatchOptions& options);
