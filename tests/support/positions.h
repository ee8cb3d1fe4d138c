// Test positions: the engine's tables set up once, move lists played from
// the start through the engine's own notation and legality test, and small
// hand-placed positions for cases no short game reaches.
#pragma once

#include <string>
#include <vector>

#include "board/board.h"

// Builds the bit and placement tables once per test program.
void initEngineTables();

// A new game under the chosen rules (crazyhouseMode follows them).
void startGame(Board& b, bool bughouse = false);

// Plays the blank-separated moves; returns the first move that did not
// parse or was illegal, or "" when all were played.
std::string playLegalMoves(Board& b, const std::string& moves);

// Clears the board but the kings and places pieces given as "Ke1 Qd1 pb5":
// an uppercase letter is white, lowercase black. Kings move to their given
// squares. Castling rights are cleared; the side to move is set.
void setupPosition(Board& b, const std::string& pieces, Color toMove, bool bughouse = false);

// Sets up the position of a FEN (the engine's setboard format) under the
// chosen rules; false when the FEN does not read.
bool setFen(Board& b, const std::string& fen, bool bughouse = false);

// The move texts of a list, blank-separated, in list order.
std::string movesText(const Move* moves, int count);
std::vector<std::string> moveTexts(const Move* moves, int count);
