// Playing moves into the game and taking them back; results and announcements.
#pragma once

#include "board/board.h"

constexpr int whiteMates = 0;
constexpr int blackMates = 1;

// The board at the start of a new game, with the game's flags, totals and
// the search's history cleared and the table's age advanced.
void startNewGame(Board& b);
// The game's variant: the game board's rules, which the search and the
// evaluation read, and crazyhouseMode, which the front ends read, set
// together so that the two never disagree.
void setGameVariant(Variant v);

// Whether playMove gives the move to the interface ("move ..."): yes for the
// engine's own moves, no for the opponent's and for replays.
enum class Announce : bool { no, yes };
int playMove(Board& b, Move m, Announce announce);
int takeBack(Board& b);
// Teaches the learn table the game on the board, a decided one, with the
// reward of its result, walking it back to its start.
void learnFromGame(Board& b, int reward);
void giveMove(Move m);
void printResult(int code);
// Counts the moves played into the game and taken back, so that news about
// the game can tell whether it came after the last of them.
uint32_t gameMoveSerial();
