// Move text in both directions: coordinates, drops, castling and standard
// algebraic notation resolved against the legal moves; positions read from
// FEN text and written as it.
#pragma once

#include <string>

#include "board/board.h"

char pieceToChar(PieceType t);
char colorToChar(Color c);
PieceType charToPiece(char c);
// Writes the move's text (at most 5 characters and a NUL) into text.
void moveToText(Move m, char* text);
Move parseCoordinateMove(const Board& b, const char* text);
Move textToMove(Board& b, const char* text);
// Whether the text has the shape of a move in one of the notations read
// (legal or not on any board), as against some other word.
bool hasMoveShape(const char* text);

struct PositionSetup;
// Reads a FEN given as its blank-separated fields: the board (ranks 8 to 1,
// "~" after a piece that came by promotion, the hands as a bracketed suffix
// "[QPnp]" or as a ninth rank field), the side to move, the castling rights,
// the en-passant square and, when given, the two move clocks; fields past
// the sixth are not looked at. Returns nullptr with the position in setup,
// or what makes the FEN malformed or its position illegal.
const char* readFen(const char* const* fields, int count, PositionSetup& setup);
// What makes a position read from a FEN one that no game of the variant
// reaches: more pieces of a kind on the board and in the hands together
// than its sets hold (a promoted piece counts as the pawn it was; bughouse
// games share two sets between the boards). nullptr when there is nothing.
const char* checkReachable(const PositionSetup& setup, bool bughouse);

// The hands in one bracket, white's pieces in capitals, black's in small
// letters: "[PPNq]".
std::string handsText(const Board& b);

// The position as a FEN that "setboard" reads: the hands as a bracketed
// suffix, "~" after a promoted piece, the given move number, the
// half-move clock 0 (no rule of the variant uses it).
std::string fenText(const Board& b, int fullMove);
