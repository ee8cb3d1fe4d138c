// TEMPORARY stubs, replaced by the real game control.
#include "game/game.h"

int playMove(Board&, Move, int) { return -1; }
int takeBack(Board&) { return -1; }
void giveMove(Move) {}
void printResult(int) {}
