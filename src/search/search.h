// The node search: alpha-beta with extensions, null move, the frontier
// scheme and the transposition table; the quiescence search at its leaves;
// the move tests that decide where depth is spent.
#pragma once

#include <cstdint>

#include "board/board.h"
#include "movegen/movegen.h"

// Plies the search arrays hold: 0 (the root position) to 47.
constexpr int maxSearchPly = 48;

// Scores, from the side to move's point of view.
constexpr int illegalScore = 32000;   // the side that just moved left its king attacked
constexpr int fullWindow = 32000;
constexpr int mateScore = 30000;      // mated: -30000 + bonus + 10
constexpr int mateBound = 20000;      // at least this far from 0 is a mate score
constexpr int awaitingPieceScore = -18000;  // bughouse: no move, but a drop could block the check
constexpr int noStandPatScore = -10000;

// Depth is counted in quarter plies.
constexpr int onePly = 4;

extern Move moveStack[maxSearchPly][moveListSize];
extern Move pvTable[maxSearchPly + 1][maxSearchPly];
extern int pvLength[maxSearchPly + 1];
extern uint32_t searchCount;
extern uint32_t quiesceCount;
extern uint32_t hashHits;
extern int rootIteration;

int alphaBeta(int alpha, int beta, int depth, int ply, int nullFlag);
// Stages: 0 all captures, 1 good captures, 2 contact checks.
int searchStage(int& alpha, int& beta, int& best, Move& bestMove, int childDepth, int ply, Move hashMove,
                int stage);
int quiesce(int alpha, int beta, int ply);

// The move tests, on the position after the last move M1 (M2 the one before).
int isRecapture(const Board& b);
int isThreatMove(const Board& b, Square to);
int isEscapeOrDefence(const Board& b, Square from, Square to);
int standPatAllowed(const Board& b);
int mateHandBonus(const Board& b);
