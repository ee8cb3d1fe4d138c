// The turn's time: what the clocks, "st" and analysis allow ("sd" bounds
// only the depth).
#include "common/flags.h"
#include "search/search.h"

int gameStartClock = 0;

namespace {

constexpr double bughouseMoveMs = 100;

}  // namespace

bool timeIsFixed() { return searchControl.fixedMoveMs > 0 && !gameControl.analyzeMode; }

void allocateTime(const Board& b) {
    if (timeIsFixed()) {
        searchControl.timeLimit = searchControl.fixedMoveMs;
        return;
    }
    // A depth limit only bounds the depth: the clock still runs.
    if (gameControl.analyzeMode) {
        searchControl.timeLimit = unlimitedMs;
        return;
    }
    if (!gameControl.crazyhouseMode) {
        searchControl.timeLimit = bughouseMoveMs;
        return;
    }
    const Color engine = b.engineColor & 1;
    const int my = b.clockMs[engine], opp = b.clockMs[otherColor(engine)];
    int limit = gameStartClock / 80 + my / 80;
    if (my <= 20000) limit = my / 50;
    if (my <= 4000) limit = 100;
    if (my <= 800) limit = 20;
    searchControl.timeLimit = limit;
    if (my < opp) searchControl.timeLimit /= 2;
}
