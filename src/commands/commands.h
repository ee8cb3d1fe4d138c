// The command interpreter: one line at a time, from the interface, the
// settings and personality files and the command line.
#pragma once

#include "board/types.h"

void parseCommand(const char* line);
// The blanks that separate the words of a command line: blank, tab, line
// feed, and the rest of the white space a formatted read skips (a carriage
// return from a file written elsewhere among them).
constexpr bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
// The limits of the engine's search of the game board as the game stands:
// "st", "sd", "level", the clocks, analysis, and in analysis the root moves
// "exclude" and "include" left it, for that position only.
struct SearchLimits;
SearchLimits engineTurnLimits();
// The analysis part of it: the root moves "exclude" and "include" left.
void chooseRootMoves(SearchLimits& limits);
// The engine is to make the next move of the game: a ping now is answered
// after that move.
int engineOnMove();
// The pongs held back, in the order their pings came.
void answerDeferredPings();

// Parameter, personality and server commands.
void resetParameters();
// Loads one of the listed personalities at random and returns its name
// (none with an empty list, or while one is loading).
const char* choosePersonality();
// Sets both bughouse hands from text such as "[PPn][bQ]" (white's list
// first, letter case aside); -1 leaves the hands as they were.
int setHoldings(const char* text);
// The same for the server's "holding" report, which may come before or
// after the move it follows; a piece the engine gains wakes it if it sits.
int reportHoldings(const char* text);
// For a drop whose piece a report since the game's last move has already
// taken from the hand: puts back the hands that move left, so that the drop
// can be played, and returns true; restoreReportedHands() then brings back
// the report.
bool handsBeforeReportedDrop(Move m);
void restoreReportedHands();
// A new game or position: earlier reports are no longer about this game.
void forgetHandReports();

// A name, word or list entry holds up to this many bytes with its NUL.
constexpr int commandTextSize = 512;
constexpr int maxPersonalities = 10;
extern char personalityList[maxPersonalities][commandTextSize];
extern int personalityCount;
extern char partnerName[commandTextSize];

// What a finished crazyhouse game teaches with learning on: clamps
// ratingDiff into -500..500 and returns the reward of the result text for
// the engine's colour on gameBoard, or 0 for a result that teaches nothing.
int learningReward(const char* resultText);
// A parameter as an interface's option dialog shows it: its word, the
// value in force and the range offered (widened to take in the value).
struct ParameterView {
    const char* word;
    int value, low, high;
};
constexpr int parameterWordCount = 12;
ParameterView parameterAt(int index);
// Parameters are kept within this bound, so that the sums built from them
// cannot overflow.
constexpr int parameterLimit = 100000;
