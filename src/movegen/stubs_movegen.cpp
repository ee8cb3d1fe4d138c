// TEMPORARY stubs, replaced by the real generators.
#include "movegen/movegen.h"

// The builders leave the list pointer where it was, so nothing is appended.
void addPawnMoves(const Board&, Move*&, Bitboard, PieceType) {}
void addPawnCaptures(const Board&, Move*&, Bitboard) {}
void addMoves(Move*&, Square, int, Bitboard) {}
// The end mark is written even without moves, since a reader may walk to the mark instead of using
// the count.
int genUnderPromotions(const Board&, Move* list) { *list = endMark; return 0; }
int genQuietMoves(const Board&, Move* list) { *list = endMark; return 0; }
int genCaptures(const Board&, Move* list) { *list = endMark; return 0; }
int genEvasionCaptures(Board&, Move* list) { *list = endMark; return 0; }
int genEvasionMoves(const Board&, Move* list) { *list = endMark; return 0; }
int genContactChecks(const Board&, Move* list) { *list = endMark; return 0; }
uint64_t historyCounts[64][7][2][2];
Bitboard preferredSquares[7][2][2];
int staticExchange(const Board&, Color, Move) { return 0; }
// The result marks the end of the good captures, so returning the start of the list means there
// are none.
Move* orderCaptures(Board&, Move* list) { return list; }
void updateHistory(Move, int) {}
void clearHistory() {}
void ageHistory() {}
int legalMoves(Board&, Move*) { return 0; }
int isLegalMove(Board&, Move) { return 0; }
int isCheckmate(Board&) { return 0; }
