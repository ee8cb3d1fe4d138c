// Program-wide flags, plain integers used as booleans, grouped by what they
// describe. All start at 0 except where said or the start-up sets them.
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

// How the engine is driven and what the game in hand is.
struct GameControl {
    int xboardMode = 0;
    int uciMode = 0;          // the session speaks UCI (its first command was "uci")
    int gameInProgress = 0;
    int forceMode = 0;
    int analyzeMode = 0;
    int ponderOn = 0;
    int crazyhouseMode = 0;
    int learningOn = 0;
    int ratingDiff = 0;
    // The interface's protocol version: 1 until "protover" names 2 or more.
    int protocolVersion = 1;
    // Thinking lines are printed (1 after start-up; "nopost" and "post").
    int postThinking = 1;
    // A refused "setboard" left the interface showing a position the engine
    // does not have: moves are refused and nothing is thought until a new game.
    int positionRefused = 0;
    // The clock's level: moves per session (0: the whole game) and the
    // increment per move in milliseconds.
    int levelMoves = 0;
    double levelIncrementMs = 0;
    // A fixed time per move in milliseconds ("st"), 0 when the clocks decide.
    double fixedMoveMs = 0;
};

// The bughouse partnership: who sits, who was asked to, what was said.
struct Partnership {
    int havePartner = 0;
    int gameEndSent = 0;
    int partnerSitting = 0;
    int partnerSaidGo = 0;
    int engineSitting = 0;
    int sittingTellSent = 0;
    int askedPartnerToSit = 0;
    int partnerMove = 0;
    // Something a sitting engine waits for has happened: a piece reached its
    // hand, a move was played, or the partner spoke up. Thinking clears it
    // before each search and ends its waits on it.
    int sittingWake = 0;
    // What the partner asked of this board's captures, one bit per piece
    // type (1 << pawn ... 1 << queen): "need X", the types it wants sent;
    // "no X", the types its opponent must not get.
    int partnerNeeds = 0;
    int partnerRefuses = 0;
    // The partner asked for quick moves ("fast", or "dead": it has no move
    // until a piece comes) and has not yet said "slow" or "x".
    int partnerAskedFast = 0;
};

// What the commands and the input tell a running search.
struct SearchControl {
    // Atomic: a search on another thread reads it while the main thread sets it.
    std::atomic<int> stopSearch{0};
    int moveNow = 0;
    int keepWaiting = 0;
    int pondering = 0;
    // Milliseconds allowed for the current turn.
    double timeLimit = 0;
    // Bughouse: set while a search of the engine's own move runs, so that a
    // report of new hands stops it to start again on them.
    int restartOnNewHands = 0;
    // Such a report came: the stopped search's move is not played.
    int handsChanged = 0;
};

extern GameControl gameControl;
extern Partnership partnership;
extern SearchControl searchControl;

// The limit that is none: analysis, fixed depths, pondering, the idle loop.
constexpr double unlimitedMs = 100000000;

// The game's totals, which the search adds to and a new game clears.
extern long long totalSearches;
extern long long totalQuiesces;
extern long long totalThinkMs;
// The game ply of the first clearly won (positive) or lost (negative)
// assessment, 0 until there is one.
extern int advantagePly;
