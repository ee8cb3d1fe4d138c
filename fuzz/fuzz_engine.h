// What every fuzz target shares: the engine's tables made once, its output
// sent nowhere, and input lines split the way the input ring splits them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Builds the tables and a first game; safe to call on every input.
void prepareFuzzEngine();

// The lines of a fuzz input as the ring would hand them over: NUL bytes
// dropped, a carriage return before a line feed dropped, lines longer than
// 511 characters left out whole.
std::vector<std::string> ringLines(const uint8_t* data, size_t size);

// Commands that end the process or reach outside the run's directory and
// memory: a fuzz session never sends them.
bool leavesTheSession(const std::string& line);
