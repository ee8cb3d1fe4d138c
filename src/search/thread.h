// The state of a search, in two parts: what one searching thread changes
// while it runs (its own board, move lists, lines, history, counters and
// root bookkeeping), and what every search of the engine shares (the
// position table, the stop request and the time limit). A search routine
// reads and changes only these two, the parameters and the tables built at
// start-up, so a second search object searches on its own beside the first.
#pragma once

#include <atomic>
#include <cstdint>

#include "board/board.h"
#include "eval/eval.h"
#include "io/io.h"
#include "movegen/movegen.h"
#include "tables/tt.h"

// Plies the search arrays hold: 0 (the root position) to 47.
constexpr int maxSearchPly = 48;

// The move lists of the plies below the root, one list per ply.
using MoveStack = Move[maxSearchPly][moveListSize];

// The principal variations: the line of the node at ply p is line[p + 1],
// length[p] moves long; line[1] with length[0] is the root's.
struct PvTable {
    Move line[maxSearchPly + 1][maxSearchPly];
    int length[maxSearchPly + 1];

    // A copy of the root line and the iteration that found it.
    struct Line {
        Move moves[maxSearchPly];
        int length = 0;
        int iteration = 0;
        void save(const PvTable& pv, int found) {
            length = pv.length[0];
            for (int i = 0; i < length; ++i) moves[i] = pv.line[1][i];
            iteration = found;
        }
        // Makes it the root line again; returns its iteration.
        int restore(PvTable& pv) const {
            for (int i = 0; i < length; ++i) pv.line[1][i] = moves[i];
            pv.length[0] = length;
            return iteration;
        }
    };
};

struct SearchCounters {
    uint32_t searches;   // nodes of the alpha-beta search
    uint32_t quiesces;   // quiescence nodes that had a capture to try
    uint32_t hashHits;   // probes that found their position
    int selectiveDepth;  // the deepest ply a node has reached
};

// Where the root search stands: its move list, the scores of the last
// iteration, the move in hand and when the search began.
struct RootState {
    int scores[moveListSize];
    int moveCount;
    int moveIndex;
    int iteration;            // the iteration in progress, also read below the root
    long long startMs;        // when the search began
    // The iteration that found the root line: after the loop, iteration
    // names the next one, which today's interfaces would take for the depth.
    int lineIteration;
};

// What every search shares. The engine's own is engineSearch.shared: its stop
// request is the one that input and the interpreter set.
struct SharedSearch {
    TranspositionTable& table;
    std::atomic<int>& stop;
    double& timeLimit;   // milliseconds for the current turn
};

// What the partnership's tells say of the partner, as the evaluation takes it.
PartnerContext partnerNews();

class SearchThread {
public:
    explicit SearchThread(SharedSearch& shared, bool pollsInput = false)
        : shared(&shared), pollsInput(pollsInput), stop_(&shared.stop), table_(&shared.table) {}

    SharedSearch* shared;
    // Only the engine's main search hands input to the interpreter while it
    // runs; any other search object leaves the input alone.
    bool pollsInput;

    Board board;          // its own copy of the game board
    // What its evaluations know of the partner: taken from the partnership
    // with the board, and by the main search again after each poll of the
    // input, where a partner's tell may change it.
    PartnerContext partner;
    MoveStack moves;
    PvTable pv;
    HistoryTable history; // lives through a game: aged, not cleared, between searches
    SearchCounters counters;
    RootState root;

    // The start of a search: the game board and the partner's news copied,
    // no check recorded at the root, the counters cleared. A helper thread
    // passes the news the main search took, never reading the partnership.
    void reset(const Board& game, const PartnerContext& news = partnerNews());
    // The board and the partner's news alone copied again, for a search
    // that continues the same turn.
    void takeBoard(const Board& game, const PartnerContext& news = partnerNews());

    TranspositionTable& table() const { return *table_; }
    bool stopRequested() const { return stop_->load(std::memory_order_relaxed) != 0; }
    void requestStop() { stop_->store(1, std::memory_order_relaxed); }
    // Called at every node; the main search hands the input over now and then.
    void pollInput() {
        if (pollsInput && searchPollInput()) takePartnerNews();
    }
    void takePartnerNews();

private:
    // Taken from shared once: every node reads them.
    std::atomic<int>* stop_;
    TranspositionTable* table_;
};
