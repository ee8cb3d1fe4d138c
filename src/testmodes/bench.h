// Fixed-depth searches over built-in positions: a node total that changes
// only when the search's tree does, and a speed figure.
#pragma once

// Iterations searched when no depth is given.
constexpr int defaultBenchDepth = 9;
constexpr int maxBenchDepth = 20;

// korvalein bench [DEPTH]; returns the exit status.
int runBench(int argc, char** argv);
