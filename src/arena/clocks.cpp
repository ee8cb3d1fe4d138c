// The clocks: the match's time control as "level", the clocks started and
// sent to an engine before its turn, a flag that falls. It calls
// rulings.cpp; gameio.cpp and game.cpp call it.
#include <algorithm>

#include "arena/gameplay.h"
#include "io/io.h"

// "level" wants the base as minutes or minutes:seconds and the increment in seconds.
std::string levelCommand(const MatchOptions& o) {
    // Rounded to the nearest second, but at least one: 65400 ms becomes 65 and reads "1:05",
    // 120000 ms reads "2".
    const long long seconds = std::max(1LL, (o.baseMs + 500) / 1000);
    std::string base = std::to_string(seconds / 60);
    if (seconds % 60) base += (seconds % 60 < 10 ? ":0" : ":") + std::to_string(seconds % 60);
    return "level 0 " + base + " " + std::to_string((o.incrementMs + 500) / 1000);
}

void ArenaGame::startClocks() {
    phase = Phase::playing;
    for (int b = 0; b < (bughouse() ? 2 : 1); ++b) {
        BoardState& bs = boards[b];
        bs.clockMs[white] = bs.clockMs[black] = options.baseMs;
        Seat& first = seatAt(b, bs.board.sideToMove);
        sendClocks(first);
        first.engine.send("go");
        bs.turnStartMs = nowMs();
    }
}

void ArenaGame::checkFlags() {
    const long long now = nowMs();
    // Board A is checked first, and the loop stops once a loss has ended the game.
    for (int b = 0; b < (bughouse() ? 2 : 1) && phase != Phase::over; ++b) {
        const BoardState& bs = boards[b];
        const Color mover = bs.board.sideToMove;
        if (now - bs.turnStartMs >= bs.clockMs[mover]) lose(seatAt(b, mover), " loses on time", "time forfeit", Fault::time);
    }
}

void ArenaGame::sendClocks(Seat& seat) {
    if (!seat.engine.features.time) return;
    const BoardState& bs = boards[seat.plan.board];
    auto centiseconds = [](long long ms) { return std::to_string(std::max(0LL, ms / 10)); };
    seat.engine.send("time " + centiseconds(bs.clockMs[seat.plan.color]));
    seat.engine.send("otim " + centiseconds(bs.clockMs[otherColor(seat.plan.color)]));
}
