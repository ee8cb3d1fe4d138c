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

// Plays a move text from the file into the game board: the move, or noMove
// after a line that says why it was not played.
Move playGameFileMove(const char* text);
