// The classic search, run on a search object (search/thread.h): alpha-beta
// with extensions, null move, the frontier scheme and the transposition
// table, its moves from the staged picker (search/picker.h); the quiescence
// search at its leaves; the move tests that decide where depth is spent; the
// root with its time, reporting to an observer; pondering. The engine's turn
// with the bughouse partner's decisions is partner/'s.
#pragma once

#include <cstddef>
#include <cstdint>

#include "board/board.h"
#include "common/scores.h"
#include "movegen/movegen.h"
#include "search/limits.h"
#include "search/observer.h"
#include "search/thread.h"

// Scores are those of common/scores.h; the classic search's mated side
// scores -mateScore + bonus + matePlyStep at its node.

// Depth is counted in quarter plies.
constexpr int onePly = 4;

// Whether a node may try the null move. It is barred right after one (two
// in a row would only pass the turn back) and below the pondering root,
// where a barred node also stands pat at the frontier and is not extended
// as a recapture.
enum class NullMove : bool { allowed, barred };

// The node search on t's board, ply plies below the root.
int alphaBeta(SearchThread& t, int alpha, int beta, int depth, int ply, NullMove null);
int quiesce(SearchThread& t, int alpha, int beta, int ply);

// The move tests, on the position after the last move M1 (M2 the one before).
int isRecapture(const Board& b);
int isThreatMove(const Board& b, Square to);
int isEscapeOrDefence(const Board& b, Square from, Square to);
int standPatAllowed(const Board& b);
int mateHandBonus(const Board& b, const PartnerContext& partner);
// The score of a side to move with no legal move: mated, at `mated` plus the
// mate's hand bonus, unless in bughouse a dropped piece could still block
// the check; then it waits for one (awaitingPieceScore).
int matedOrAwaitingScore(const Board& b, int mated, const PartnerContext& partner);

// The root: iterative deepening over the legal moves of the search board,
// time allocation; what it finds goes to the observer it is handed.
constexpr int maxIterations = 32;
// The depth passed down at each iteration, in quarter plies; iterations past
// the table (only while sitting) keep its last depth.
constexpr int iterationDepth(int iteration) {
    if (iteration < 1) return 0;
    if (iteration > maxIterations - 1) iteration = maxIterations - 1;
    return onePly * (iteration - 1);
}

void rootSearch(SearchThread& t, const SearchLimits& limits, SearchObserver& out, int maxIteration, Move& move,
                int& score);
// The root of the search in force ("search modern|classic") on t's board.
void searchRoot(SearchThread& t, const SearchLimits& limits, SearchObserver& out, Move& move, int& score);
// Keeps the legal moves that are among the limits' root moves (all when
// none are named), in their order; returns how many are left.
int keepChosenMoves(const SearchLimits& limits, Move* moves, int n);
int searchFirstRootMove(SearchThread& t, Move m, int depth, int previous);
int searchRootMove(SearchThread& t, Move m, int depth, int best);

// A search of t's board to the given iteration, with no clock, no output
// and no input; the nodes are those of both searches.
struct FixedDepthResult {
    uint64_t nodes;
    Move best;
    int score;
    // Iterations searched to the end; 0 when a node limit stopped the first
    // one, and the move and score are then the best static ones.
    int depth = 0;
};
FixedDepthResult searchFixedDepth(SearchThread& t, int depth);

// The opponent's time: every reply searched, to fill the tables.
void ponder(SearchThread& t, SearchObserver& out);
// Bughouse: the search that just stopped was stopped for new hands and
// starts again on them; its move is not played.
bool searchStartsAgainOnNewHands();
