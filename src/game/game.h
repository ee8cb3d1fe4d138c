// Playing moves into the game and taking them back; results and announcements.
#pragma once

#include "board/board.h"

constexpr int whiteMates = 0;
constexpr int blackMates = 1;

int playMove(Board& b, Move m, int announce);
int takeBack(Board& b);
void giveMove(Move m);
void printResult(int code);
