// Program-wide flags, plain integers used as booleans. All start at 0
// except where the start-up sets them.
#pragma once

#include <atomic>

// The label that names the engine's files and greets the server.
constexpr const char* versionLabel = "4b.Brisk08";
// The engine's web page for the banner and the partner's greeting: none
// unless the build names one (cmake -DKV_WEB_PAGE=ADDRESS).
#ifndef KV_WEB_PAGE
#define KV_WEB_PAGE ""
#endif
constexpr const char* webPageAddress = KV_WEB_PAGE;

extern int xboardMode;
// The session speaks UCI (its first command was "uci").
extern int uciMode;
extern int gameInProgress;
extern int forceMode;
extern int analyzeMode;
extern int ponderOn;
extern int crazyhouseMode;
extern int havePartner;
extern int gameEndSent;
extern int learningOn;
extern int ratingDiff;

// The interface's protocol version: 1 until "protover" names 2 or more.
extern int protocolVersion;
// Thinking lines are printed (1 after start-up; "nopost" and "post").
extern int postThinking;
// A refused "setboard" left the interface showing a position the engine does
// not have: moves are refused and nothing is thought until a new game.
extern int positionRefused;

// Bughouse partnership.
extern int partnerSitting;
extern int partnerSaidGo;
extern int engineSitting;
extern int sittingTellSent;
extern int askedPartnerToSit;
extern int partnerMove;
// Something a sitting engine waits for has happened: a piece reached its
// hand, a move was played, or the partner spoke up. Thinking clears it
// before each search and ends its waits on it.
extern int sittingWake;

// Search control.
// Atomic: a search on another thread reads it while the main thread sets it.
extern std::atomic<int> stopSearch;
extern int moveNow;
extern int keepWaiting;
extern int pondering;

// Milliseconds allowed for the current turn.
extern double timeLimit;
// The limit that is none: analysis, fixed depths, pondering, the idle loop.
constexpr double unlimitedMs = 100000000;
// The clock's level: moves per session (0: the whole game) and the
// increment per move in milliseconds.
extern int levelMoves;
extern double levelIncrementMs;
// Moves to the next time control as the interface last said (UCI), 0 for none.
extern int movesToGoNow;
// A fixed time per move in milliseconds ("st"), 0 when the clocks decide.
extern double fixedMoveMs;

// The game's totals, which the search adds to and a new game clears.
extern long long totalSearches;
extern long long totalQuiesces;
extern long long totalThinkMs;
// The game ply of the first clearly won (positive) or lost (negative)
// assessment, 0 until there is one.
extern int advantagePly;
