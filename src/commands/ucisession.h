// Inside the UCI front end: the position, the search request and the
// replies that the session's commands share. uci.cpp takes the lines and
// calls the others; uciposition.cpp and ucigo.cpp call ucireply.cpp only.
#pragma once

#include "board/types.h"
#include "movegen/movegen.h"

// A whole game's position line, as UCI bounds it: "position fen", the FEN,
// "moves" and the moves, each with a blank (maxLineGamePly).
constexpr int uciLineSize = 8192;

// ucireply.cpp
// "info string " and the text, on one line.
void uciInfo(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The move in UCI's coordinates: promotions in lower case, drops as P@e4,
// "0000" for no move.
void uciMoveText(Move m, char* text);

// uciposition.cpp
// The rules of the variant in force on the game board, and its start position.
void useUciVariant(bool bughouse);
bool uciVariantIsBughouse();
// "position" from its first argument on; on any fault an info string says
// why and the position stays as it was.
void setUciPosition(const char* arguments);
// The last "position" was refused (or a line too long for one): until the
// next good one, "go" answers "bestmove 0000" instead of searching the
// position before it.
bool uciPositionRefused();
void refuseUciPosition();

// ucigo.cpp
struct GoRequest {
    int clockMs[2];      // -1 when not given
    int incrementMs[2];  // 0 when not given
    int movesToGo;
    long long moveTimeMs;
    int depth;
    long long nodes;
    int mate;
    bool infinite;
    bool ponder;
    bool bare;  // "go" alone
    Move searchMoves[moveListSize];
    int searchMoveCount;
};
// Reads "go"'s arguments; words it does not know get an info string.
void readGo(const char* arguments, GoRequest& go);
// Searches the game board's position as asked and answers with bestmove.
void runGo(const GoRequest& go);
// A search is running (inside runGo): commands that would change what it
// works on wait until it has answered.
bool uciSearching();
void stopUciSearch();
void uciPonderHit();
// The next search starts a new game's time allocation ("ucinewgame").
void startUciGame();
