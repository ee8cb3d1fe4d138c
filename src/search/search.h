// The node search: alpha-beta with extensions, null move, the frontier
// scheme and the transposition table; the quiescence search at its leaves;
// the move tests that decide where depth is spent.
#pragma once

#include <cstddef>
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

// The root: iterative deepening over the legal moves of the search board,
// time allocation and the thinking output.
constexpr int maxIterations = 32;
// The depth passed down at each iteration, in quarter plies; iterations past
// the table (only while sitting) keep its last depth.
constexpr int iterationDepth(int iteration) {
    if (iteration < 1) return 0;
    if (iteration > maxIterations - 1) iteration = maxIterations - 1;
    return onePly * (iteration - 1);
}

extern int rootScores[moveListSize];
extern int rootMoveIndex;
extern long long searchStartMs;
extern long long lastLineMs;
extern long long lastStatusMs;
extern int gameStartClock;

void rootSearch(int maxIteration, Move& move, int& score);
int searchFirstRootMove(Move m, int depth, int previous);
int searchRootMove(Move m, int depth, int best);
void allocateTime();
void printThinking(int score);
// The numbers of a thinking line; the time is the protocol's (see
// formatThinkingLine).
struct ThinkingNumbers {
    int depth;
    int score;
    long long centiseconds;
    uint32_t nodes;
};
// Under today's protocol mates read as 100000 + N moves and -100000 - N.
int interfaceScore(int score);
// One thinking line without its ending: "depth score time nodes moves", the
// score as the interface's protocol reads it; `shownMoves` of the moves.
void formatThinkingLine(char* out, size_t size, const ThinkingNumbers& n, const char* moves, int shownMoves);
void printSearchStatus();
// The analysis status for the interface's ".": "stat01: time nodes ply
// mvleft mvtot mvname" of the search in progress or the last one.
void printStatusReply();
// Highest score first, equal scores in their order: the root's and the
// pondering's move lists between iterations.
void sortMovesByScore(Move* moves, int* scores, int n);

// The opponent's time: every reply searched, to fill the tables.
void ponder();
// The engine's move for the game board, with the bughouse sitting logic.
void think(Move& move);
