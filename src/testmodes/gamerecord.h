// Game-record files in the bughouse game notation: a token reader, the next
// move of one board, and the opening and replaying both test modes share.
#pragma once

#include <cstdio>

#include "board/types.h"

// Room of a token. A longer one (a whole tag or comment counts as one)
// keeps what fits and loses the rest.
constexpr int gameTextSize = 512;
using GameText = char[gameTextSize];

// What readGameMove leaves in the text for a result or the end of the file.
constexpr const char* gameOverText = "OVER";

// The next token: a tag "[...]" or a comment "{...}" whole, with a blank
// after each of its words; else the first character and the word after it.
// Empty at the end of the file, and after an unterminated tag or comment.
void readToken(FILE* file, GameText& text);

// The next move of the given board (its letter in either case): 0 with the
// move's text, 0 with gameOverText after a result, -1 with gameOverText at
// the end of the file.
int readGameMove(FILE* file, char board, GameText& text);

// Opens a game file for a mode; a file that is missing, unreadable or not a
// regular file (a directory, a pipe, a device) gets one line on standard
// error naming it, and no stream.
FILE* openGameFile(const char* mode, const char* name);

// A record replayed into the game board. A bughouse record (a Variant tag
// that says so, or any board-B move) is replayed on both boards in the
// record's order, under the bughouse rules, so that each capture reaches the
// capturer's partner's hand; any other record is board A alone under the
// crazyhouse rules.
struct RecordReplay {
    FILE* file;
    bool bughouse;
};
RecordReplay startReplay(FILE* file);
// What nextBoardAMove found.
constexpr int replayPlayed = 0;     // a board-A move, played: its text
constexpr int replayOver = 1;       // a result: the game ends there
constexpr int replayEnded = 2;      // the end of the file
constexpr int replayRefused = 3;    // a move that does not replay: its line is out
constexpr int replayTooLong = 4;    // more moves than a game holds: the rest is left out
// Plays the record on to its next board-A move, board-B moves on the way.
int nextBoardAMove(RecordReplay& replay, GameText& text);
// The exit status of a mode whose record did not replay to its end.
constexpr int refusedRecordStatus = 2;
