// The engine's move line and the result lines.
#include "game/game.h"
#include "io/io.h"
#include "notation/notation.h"

// An empty text from moveToText counts as failure, and the raw squares are printed in hex instead.
void giveMove(Move m) {
    char text[8] = {0};
    moveToText(m, text);
    if (text[0]) outputf("move %s\n", text);
    else outputf("Illegal move: %02X to %02X in giveMove()\n", unsigned(fromSquare(m)), unsigned(toSquare(m)));
}

// Codes other than the two mates print nothing.
void printResult(int code) {
    if (code == whiteMates) output("1-0 {White Mates}\n");
    else if (code == blackMates) output("0-1 {Black Mates}\n");
}
