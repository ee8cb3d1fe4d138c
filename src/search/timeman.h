// The turn's time for both searches, from a search's limits and its board:
// the classic search's single allocation, which its root then stretches or
// shortens, and the modern search's soft and hard limits. The hard limit
// goes where the polls read it (searchControl.timeLimit).
#pragma once

#include "board/board.h"
#include "search/limits.h"

// Past the soft limit (scaled by the search) no new iteration starts; the
// hard limit stops the search at once.
struct TimePlan {
    double softMs;
    double hardMs;
};

// The part of ms that a move may use once the overhead is kept back, never
// less than `least`: the one place the overhead is taken, from the clock the
// modern plan divides and from a UCI move time.
double afterMoveOverhead(double ms, double least);

// The classic allocation for the engine, which plays `engine`.
double classicTurnMs(const SearchLimits& limits, Color engine, Variant variant);
// The modern plan for the engine, which plays `engine`.
TimePlan modernTimePlan(const SearchLimits& limits, Color engine, Variant variant);

class TimeManager {
public:
    enum class Plan { classic, modern };
    // A search of b under these limits begins: plans its turn.
    void start(const SearchLimits& limits, const Board& b, Plan plan);
    // The pondered move was played: the search takes up the limits it was
    // given, its time counted from the start of the ponder search.
    void ponderHit();
    // A fixed time ("st", a move time, no clock, pondering): nothing the
    // search finds may stretch or shorten it.
    bool fixed() const;
    // The modern plan of the search in progress; the root adjusts its soft
    // limit by what it learns.
    TimePlan& plan() { return plan_; }

private:
    void replan();
    SearchLimits limits_;
    Color engine_ = white;
    Variant variant_ = Variant::crazyhouse;
    Plan kind_ = Plan::classic;
    TimePlan plan_ = {0, 0};
};
