// What a search tells the front end that started it. The search prints
// nothing itself: it reports its lines, its move and its pondering to the
// observer it is handed, and each front end (xboard, UCI) formats them as
// its protocol reads them. Called per iteration and per new best line at
// the root, never per node.
#pragma once

#include <cstdint>

#include "board/types.h"

class SearchThread;

// A pondering iteration: the opponent's best reply so far and its score for
// the opponent, searched to `depth` (to `deepest` with the reductions).
struct PonderReport {
    Move reply;
    int score;
    int depth;
    int deepest;
    long long startMs;  // when pondering began
    uint32_t nodes;     // nodes since then
};

struct SearchObserver {
    // A root search begins; t.root.startMs says when.
    virtual void searchStarts(const SearchThread& t) = 0;
    // A new best root line, or an iteration done: t's root line (t.pv, found
    // at t.root.lineIteration, with t.root.iteration the one under way and
    // t.counters the nodes) and its score.
    virtual void rootLine(const SearchThread& t, int score) = 0;
    // The classic root found an exact result of an earlier search in the
    // table and starts at `iteration` with `move` and `score`.
    virtual void tableResult(int iteration, int score, Move move) = 0;
    // The root has no legal move: mated as the board stands (in bughouse
    // until a piece arrives).
    virtual void noLegalMove() = 0;
    // The search ends with `move` to play (t's line its last root line).
    virtual void finalMove(const SearchThread& t, Move move, int score) = 0;
    // An analysis has said all it will and waits for the interface.
    virtual void analysisWaits() = 0;
    virtual void ponderLine(const PonderReport& report) = 0;
    virtual void ponderEnds() = 0;
    // Whether the front end holds the move back (a bughouse engine told to
    // sit, or sitting for a piece): the search then goes on past its limits
    // until the hold ends or a stop comes. Asked per iteration.
    virtual bool moveHeld() const = 0;

protected:
    ~SearchObserver() = default;
};
