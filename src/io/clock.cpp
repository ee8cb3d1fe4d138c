#include <chrono>

#include "board/board.h"
#include "common/flags.h"
#include "io/io.h"

// Taken while the program loads, before main: the clock's zero.
static const std::chrono::steady_clock::time_point processStart = std::chrono::steady_clock::now();

long long nowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - processStart)
        .count();
}

int timeIsUp(const Board& b) { return double(nowMs()) - b.turnStartMs >= timeLimit ? 1 : 0; }
