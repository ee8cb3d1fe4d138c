// Move text in both directions: coordinates, drops, castling and standard
// algebraic notation resolved against the legal moves.
#pragma once

#include "board/board.h"

char pieceToChar(PieceType t);
char colorToChar(Color c);
PieceType charToPiece(char c);
// Writes the move's text (at most 5 characters and a NUL) into text.
void moveToText(Move m, char* text);
Move parseCoordinateMove(const Board& b, const char* text);
Move textToMove(Board& b, const char* text);
