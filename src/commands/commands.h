// The command interpreter: one line at a time, from the interface, the
// settings and personality files and the command line.
#pragma once

void parseCommand(const char* line);
// The engine is to make the next move of the game: a ping now is answered
// after that move.
int engineOnMove();
// The pongs held back, in the order their pings came.
void answerDeferredPings();

// Parameter, personality and server commands.
void resetParameters();
void choosePersonality();
// Sets both bughouse hands from text such as "[PPn][bQ]" (white's list
// first, letter case aside); -1 leaves the hands as they were.
int setHoldings(const char* text);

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
// Parameters are kept within this bound, so that the sums built from them
// cannot overflow.
constexpr int parameterLimit = 100000;
