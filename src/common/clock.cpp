#include "common/clock.h"

#include <chrono>

// Taken while the program loads, before main: the clock's zero.
static const std::chrono::steady_clock::time_point processStart = std::chrono::steady_clock::now();

long long nowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - processStart)
        .count();
}
