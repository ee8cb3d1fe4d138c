// TEMPORARY stubs, replaced by the real notation.
#include "notation/notation.h"

char pieceToChar(PieceType) { return ' '; }
char colorToChar(Color) { return ' '; }
PieceType charToPiece(char) { return 0; }
void moveToText(Move, char* text) { *text = 0; }
Move parseCoordinateMove(const Board&, const char*) { return noMove; }
Move textToMove(Board&, const char*) { return noMove; }
