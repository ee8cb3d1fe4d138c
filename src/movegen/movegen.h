// Pseudo-legal move generators by kind, capture and history ordering, and
// the legal move list. Generators append to a caller's list, set the end
// mark after their last move and return the number of moves written.
#pragma once

#include "board/board.h"

// Room of a move list for one position, end mark included. No position has
// this many pseudo-legal moves: drops reach at most 5 kinds x 64 squares and
// the board moves of 16 pieces stay far below the rest.
constexpr int moveListSize = 1024;

// Pawns are dropped on ranks 2 to 7 only.
constexpr Bitboard pawnDropRanks = 0x7E7E7E7E7E7E7E7Eull;
constexpr Bitboard lastRankOf(Color side) { return rankBits(side == white ? 7 : 0); }

// Builders: append at list, advance it, write no end mark.
// addPieceMoves walks the side to move's pieces of one kind (not pawns) in
// ascending order, each with its attacked squares within the targets.
void addPieceMoves(const Board& b, Move*& list, PieceType kind, Bitboard targets);
void addPawnMoves(const Board& b, Move*& list, Bitboard targets, PieceType promotion);
void addPawnCaptures(const Board& b, Move*& list, Bitboard targets);
void addMoves(Move*& list, Square from, int pieceField, Bitboard targets);

// The history of quiet moves that were best: a count per destination, piece,
// side and kind of move (board move or drop), and per piece, side and kind
// the destinations tried first. Each search keeps its own; it lives through
// a game, aged after every move and cleared at a new game.
constexpr int boardMove = 0;
constexpr int dropMove = 1;
struct HistoryTable {
    uint64_t counts[64][7][2][2];  // [to][piece][side][board move or drop]
    Bitboard preferred[7][2][2];   // [piece][side][board move or drop]

    void clear();
    void age();
    // The quiet move m of side was best with this weight.
    void update(Color side, Move m, int amount);
};
// A cleared table, for the legal lists outside a search, where the order
// of the quiet moves does not matter.
const HistoryTable& clearedHistory();

int genUnderPromotions(const Board& b, Move* list);
int genQuietMoves(const Board& b, const HistoryTable& history, Move* list);
int genCaptures(const Board& b, Move* list);
int genEvasionCaptures(Board& b, Move* list);
int genEvasionMoves(const Board& b, Move* list);
int genContactChecks(const Board& b, Move* list);

// Ordering.
// The first slider of either colour past `through` on the ray from `target`,
// when it moves along that line: it joins an exchange on target once
// `through` empties, and pins a piece on `through` against a king on target.
Bitboard xrayBehind(const Board& b, Square through, Square target);
int staticExchange(const Board& b, Color side, Move m);
Move* orderCaptures(Board& b, Move* list);
// Sorts the first n moves by their scores, highest first, equal scores in
// the order they came: every search's move lists and the root's.
void sortMovesByScore(Move* moves, int* scores, int n);

// Legal moves, in the order captures (best first), quiet moves (in the
// history's order), under-promotions.
int legalMoves(Board& b, Move* out, const HistoryTable& history = clearedHistory());
int isLegalMove(Board& b, Move m);
// Is m a move the side to move can make here (its king's safety aside)?
// Drops, piece moves and pawn moves are checked exactly; castling and en
// passant answer false, so callers fall back on the generated lists.
bool isPseudoLegal(const Board& b, Move m);
int isCheckmate(Board& b);
// How often the position on the board has stood there with the same side
// to move in the game, this time included.
int repetitionCount(const Board& b);
