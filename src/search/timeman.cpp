// The turn's time: what the clocks, "st" and analysis allow ("sd" bounds
// only the depth).
#include "search/timeman.h"

#include <algorithm>

#include "common/flags.h"
#include "io/io.h"
#include "search/engine.h"
#include "search/search.h"


namespace {

// The classic search's move in bughouse.
constexpr double bughouseMoveMs = 100;
// The longest planned bughouse move. A hundredth of the clock up to this
// beat the classic 100 ms a move by 126 Elo in team matches at 60 s.
constexpr double bughouseMoveCapMs = 400;
// The share of that plan a move takes when the partner asks for speed.
constexpr double hurriedShare = 0.25;

bool isFixed(const SearchLimits& limits) { return (limits.moveMs > 0 || limits.ponder) && !limits.infinite; }
// A ponder search has no clock of its own until the hit.
double fixedMs(const SearchLimits& limits) { return limits.ponder ? unlimitedMs : limits.moveMs; }

}  // namespace

double afterMoveOverhead(double ms, double least) { return std::max(ms - engineSettings.search.moveOverheadMs, least); }

double classicTurnMs(const SearchLimits& limits, Color engine, Variant variant) {
    if (isFixed(limits)) return fixedMs(limits);
    // A depth limit only bounds the depth: the clock still runs.
    if (limits.infinite) return unlimitedMs;
    if (variant == Variant::bughouse) return bughouseMoveMs;
    const int my = limits.clockMs[engine], opp = limits.clockMs[otherColor(engine)];
    int limit = engineSearch.gameStartClock / 80 + my / 80;
    if (my <= 20000) limit = my / 50;
    if (my <= 4000) limit = 100;
    if (my <= 800) limit = 20;
    double ms = limit;
    if (my < opp) ms /= 2;
    return ms;
}

TimePlan modernTimePlan(const SearchLimits& limits, Color engine, Variant variant) {
    if (isFixed(limits)) return {fixedMs(limits), fixedMs(limits)};
    if (limits.infinite) return {unlimitedMs, unlimitedMs};
    const double clock = limits.clockMs[engine];
    const double available = afterMoveOverhead(clock, 10.0);
    const int toGo = limits.movesToGo;
    // Crazyhouse games are short and sharp: plan for about 30 more moves.
    const double moves = toGo > 0 ? std::min(toGo, 40) : (variant == Variant::crazyhouse ? 28 : 40);
    double soft = available / moves + limits.incMs[engine] * 0.8;
    double hard = std::min(soft * 4, available * (toGo == 1 ? 0.7 : 0.3));
    soft = std::min(soft, hard);
    // In bughouse speed is worth more than depth: the partner's board goes
    // on, and a fast move can keep a sitting opponent waiting.
    if (variant == Variant::bughouse) {
        soft = std::min(available / 100, bughouseMoveCapMs);
        if (limits.hurry) soft *= hurriedShare;
        hard = std::min(soft * 3, available * 0.1);
    }
    return {std::max(soft, 5.0), std::max(hard, 10.0)};
}

void TimeManager::start(const SearchLimits& limits, const Board& b, Plan plan) {
    limits_ = limits;
    engine_ = b.engineColor & 1;
    variant_ = b.variant();
    kind_ = plan;
    replan();
}

void TimeManager::ponderHit() {
    limits_.ponder = false;
    // The turn clock keeps running from the start of the ponder search: the
    // time spent on the move that came counts as the engine's own.
    replan();
    // The hard limit stops the search at the next poll; one past its soft
    // target stops now instead of finishing its iteration.
    if (kind_ == Plan::modern && double(nowMs()) - gameBoard.turnStartMs >= plan_.softMs) requestStop();
}

bool TimeManager::fixed() const { return isFixed(limits_); }

void TimeManager::replan() {
    if (kind_ == Plan::classic) {
        searchControl.timeLimit = classicTurnMs(limits_, engine_, variant_);
        return;
    }
    plan_ = modernTimePlan(limits_, engine_, variant_);
    searchControl.timeLimit = plan_.hardMs;
}
