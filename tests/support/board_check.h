// Test helpers for boards: a from-scratch check of every incremental field,
// a field-by-field comparison of two boards, and a small move reader so that
// tests can write positions as move lists played from the start.
#pragma once

#include <initializer_list>
#include <memory>
#include <string>

#include "board/board.h"

// Builds the bit tables and the placement tables once; safe to call often.
bool prepareBoardTables();

// A board on the heap (boards are several hundred kilobytes), in the
// starting position under the chosen rules.
std::unique_ptr<Board> startBoard(bool crazyhouse);

// What checkBoard leaves out, for boards changed by operations that are
// documented to leave the key or the material sum behind.
constexpr int skipKey = 1;
constexpr int skipMaterial = 2;

// Recounts the occupancy sets, rotated sets, kings, attackCount,
// placementSum, materialSum and hashKey from the position (and, for the hand
// a crazyhouse capture brought, from the undo records of the moves made) and
// compares them with the board's own. Returns "" when all agree, otherwise
// one line per mismatch. The key is rebuilt as the starting key exclusive-or
// the keys of every change: the square keys of each (colour, piece, square)
// whose presence differs from the starting position, the castling keys of the
// rights lost, epKey[65] ^ epKey[epSquare] and the hand keys of counts
// 1..min(count, 16). Boards that went through a null move, setSideToMove or
// an unkeyed addToHoldings need skipKey.
std::string checkBoard(const Board& b, int skip = 0);

// Names the fields in which `after` differs from `before`, ignoring history
// entries from `before.ply` on (and newlyAttacked above it), which a make
// writes and its unmake leaves. "" when they agree.
std::string compareBoards(const Board& before, const Board& after);

// "e2e4", "e7e8q" (promotion letter q, r, b, n), "e1g1" (castling) or
// "N@f3" (a drop). The piece is taken from the board's mailbox. Returns
// noMove for text it cannot read, a from-square without a piece of the side
// to move, a move onto its own piece or a drop onto an occupied square.
Move testMove(const Board& b, const std::string& text);

// Plays a space-separated move list with makeMove. When `check` is set the
// board is checked after every move. Returns "" or a line naming the first
// move that could not be read or after which the check failed.
std::string playMoves(Board& b, const std::string& moves, bool check = true, int skip = 0);

// The three rotated sets of an occupancy, built square by square.
struct RotatedSets {
    Bitboard r90, a1h8, a8h1;
};
RotatedSets rotatedSetsOf(Bitboard occupied);

// "e4" -> 35.
Square squareNamed(const char* name);
// {"e4", "d5"} -> the set of those squares.
Bitboard squaresNamed(std::initializer_list<const char*> names);
