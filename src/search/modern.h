// The default search: principal-variation alpha-beta with the pruning and
// reductions of today's engines, behind the same root interface as the
// classic search (thinking lines, final report, learning, sitting,
// pondering, depth and time limits). It searches the board of a search
// object and keeps its own tables beside it.
#pragma once

#include <cstdint>

#include "board/board.h"
#include "board/settings.h"
#include "eval/nnue.h"
#include "movegen/movegen.h"
#include "search/search.h"
#include "search/thread.h"

// Plies a modern search may reach below the root; the game's history leaves
// room for them below the longest game (maxLineGamePly + modernMaxPly < historySize).
constexpr int modernMaxPly = 96;
static_assert(maxLineGamePly + modernMaxPly < historySize, "the search's plies must fit the board's history");
static_assert(modernMaxPly < nnue::maxStackPlies, "every ply of a search has its accumulator");
// The deepest iteration.
constexpr int modernMaxDepth = 64;

// One side's quiet-move history: [piece, + 7 for a drop][to].
using QuietTable = int16_t[14][64];
constexpr int historyIndex(Move m) { return movedPiece(m) + (isDrop(m) ? 7 : 0); }
using QuietHistory = QuietTable[2];
// Continuation history: how a quiet move did after the move one ply back
// (the opponent's) or two plies back (our own), by the side to move and
// that move's piece and square.
using ContinuationHistory = QuietTable[2][7][64];

// The tables a node reads and updates a quiet move's history in: the side's
// own and, where there was such a move, the two continuation tables.
struct QuietTables {
    QuietTable* own;
    QuietTable* after[2];

    int score(Move m) const {
        const int piece = historyIndex(m), to = toSquare(m);
        int sum = (*own)[piece][to];
        for (QuietTable* t : after)
            if (t) sum += (*t)[piece][to];
        return sum;
    }
    // Moves each entry of m by one history step toward `amount`.
    void reward(Move m, int amount) const;
};
// Capture history: [side][moving piece][to][captured piece], how captures
// like this one did beside the exchange count.
using CaptureHistory = int16_t[2][7][64][7];

// What searches found against the static score, by the side to move and
// the pawns on the board: the evaluation's error there, in 64ths of a score unit.
constexpr int correctionBits = 14;
constexpr int correctionEntries = 1 << correctionBits;
constexpr int correctionGrain = 64;
using CorrectionHistory = int16_t[2][correctionEntries];

// One ply of a modern search: what its node keeps, and what the nodes
// below read of it as ss - 1 and ss - 2.
struct SearchStack {
    Move moves[moveListSize];        // the picker's list
    int orderScores[moveListSize];
    Move pv[modernMaxPly + 1];       // the line from this node
    int pvLength;
    Move contactChecks[256];         // the quiescence search's checks next to the king
    Move killers[2];
    Move played;                     // the move that led to this ply's child (noMove: a null move)
    int staticEval;                  // the corrected static score; -infiniteScore in check
    Move excluded;                   // the move a singularity test leaves out
};

// What the modern search keeps beside a search object: its stack of plies,
// history and counter-moves. One per searching thread; reset() at the
// start of each search.
struct ModernSearch {
    SearchThread* thread = nullptr;  // its board, stop request and input poll
    // Two entries before the root, so that ss - 2 is always an entry.
    static constexpr int stackGuard = 2;
    SearchStack stack[stackGuard + modernMaxPly + 2];
    SearchStack* at(int ply) { return &stack[stackGuard + ply]; }
    const SearchStack* at(int ply) const { return &stack[stackGuard + ply]; }
    QuietHistory history;
    Move counterMoves[14][64];           // the reply that refuted [piece][to]
    CaptureHistory captureHistory;
    ContinuationHistory continuation[2];  // [0]: one ply back, [1]: two
    CorrectionHistory correction;
    nnue::AccumulatorStack accumulators;  // the neural evaluation's first layer, by ply
    uint64_t nodes = 0;
    uint64_t quiesceNodes = 0;
    uint64_t tableHits = 0;
    int selectiveDepth = 0;
    int rootDepth = 0;
    // Past this many nodes the search requests its own stop (the data
    // mode's limit); the engine's searches never reach it.
    uint64_t nodeLimit = UINT64_MAX;

    // Bound to t, whose board it searches; fresh killers and counts.
    // History ages, it is not lost.
    void reset(SearchThread& t);
    // History, capture history, counter-moves and corrections cleared (a new game, a bench position).
    void clearTables();
    // The quiet-move tables of the node at ply, for its side to move.
    QuietTables quietTables(int ply);

    int search(int alpha, int beta, int depth, int ply, bool cutNode, bool nullAllowed);
    // The static score of the root position after m, for the side that plays it.
    int staticScoreAfter(Move m);
    // firstPly: the node the full search handed over, where safe contact
    // checks are tried besides the captures.
    int quiesce(int alpha, int beta, int ply, bool firstPly = true);

private:
    TranspositionTable& table() { return thread->shared->table; }
    int evaluate();
    // The static score with the correction the searches of its pawns found.
    int corrected(int raw) const;
    void updateCorrection(int raw, int searched, int depth);
    bool isRepetition() const;
    void updateQuietHistory(const QuietTables& tables, Move best, const Move* quiets, int quietCount, int depth,
                            int ply);
    // The capture (or noMove after a quiet cutoff) that cut, and the captures tried before it.
    void updateCaptureHistory(Move best, const Move* captures, int captureCount, int depth);
};

inline QuietTables ModernSearch::quietTables(int ply) {
    const Color side = thread->board.sideToMove;
    QuietTables tables{&history[side], {nullptr, nullptr}};
    // The root and a null move leave no move to continue from.
    for (int back = 0; back < 2 && back < ply; ++back) {
        const Move before = at(ply - 1 - back)->played;
        if (isMove(before)) tables.after[back] = &continuation[back][side][movedPiece(before)][toSquare(before)];
    }
    return tables;
}

// Root interface (modernroot.cpp), as rootSearch is for the classic search:
// the engine's move from t's board, the score on the classic scale (a mate
// in N moves is 30000 - 10 N).
void modernRootSearch(SearchThread& t, const SearchLimits& limits, SearchObserver& out, Move& move, int& score);
// The opponent's time: the game position is searched deeper and deeper to
// fill the table, until input stops it.
void modernPonder(SearchThread& t, SearchObserver& out);
// A fixed-depth search of t's board without clock, output or input (bench);
// the nodes are those of both searches, the helpers' included.
FixedDepthResult modernSearchToDepth(SearchThread& t, int depth);
// s alone searches t's board deeper and deeper until it has searched about
// `nodes` nodes, without clock, output, input or helpers: the same position,
// tables and limit give the same move. The first iteration ends unless it
// passes 16 times the limit (at least 20000 nodes); the move and score are
// then those with the best static score after it, and depth is 0. The score
// is on the root's scale; nodes counts what was searched.
FixedDepthResult modernSearchToNodes(SearchThread& t, ModernSearch& s, uint64_t nodes);
// A helper's search of t's board (threads.cpp): deeper and deeper, starting
// at a depth and with a root order of its own, until its stop request.
void modernHelperSearch(SearchThread& t, ModernSearch& s, int helperIndex);

// After a move to `to`: does it check with a piece that stands safe there
// (unattacked, or defended as often as attacked)? Such checks are extended.
inline bool givesSafeCheck(const Board& b, Square to) {
    const Color checked = b.toMove(), mover = b.notToMove();
    return b.inCheck(checked) && (b.attackCount[checked][to] == 0 || b.attackCount[mover][to] >= b.attackCount[checked][to]);
}

