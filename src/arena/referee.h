// The arena's referee: boards set up from one start position, moves played
// with captures sent to the right hand, move text for the records, and the
// hands as the protocol and the records write them.
//
// Legality and the mate test come from the engine's rules library, which
// keeps its tables in globals: setUpReferee fills them once, before any
// game starts, and from then on the games only read them. Each board
// carries the run's variant, which the mate test reads.
#pragma once

#include <string>

#include "board/board.h"
#include "notation/notation.h"  // the hands and the position as text

const char* variantName(Variant v);

// Builds the tables and the start position; call once, before the games.
void setUpReferee(Variant v);

// A board in the start position, independent of every other board.
void startArenaBoard(Board& b);

// The piece a move sends to a hand: what it captures, a promoted piece as a
// pawn; noPiece for a move that captures nothing.
PieceType capturedForHand(const Board& b, Move m);

// Whether that piece fits into the hands the rules library can count.
bool handsHaveRoom(const Board& b, Move m, const Board* partnerBoard);

// Plays a legal move. In crazyhouse the capturer keeps the piece; in
// bughouse it goes to the capturer's partner, the other colour on the other
// board. Returns the piece that changed hands (noPiece for none).
PieceType playArenaMove(Board& b, Move m, Board* partnerBoard);

// Standard algebraic text with drops as "N@f3", and "+" or "#" after a
// check or a mate under the rules in force.
std::string sanText(Board& b, Move m);

// The hands as "holding" sends them: "[PPN] [Q]", white's first, capitals.
std::string holdingText(const Board& b);
