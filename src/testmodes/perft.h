// Counting the leaves of the legal-move tree, for checking move generation.
#pragma once

#include <cstdint>

class Board;

uint64_t perft(Board& b, int depth);
// korvalein perft DEPTH [crazyhouse|bughouse] [fen FIELD ...] [moves] [MOVE ...];
// returns the exit status.
int runPerft(int argc, char** argv);
