// What one search may spend: the value a front end fills for each search
// (the xboard game's turn, a UCI "go", a test mode) and hands to the root.
#pragma once

#include <cstdint>

#include "movegen/movegen.h"

struct SearchLimits {
    // The deepest iteration, counted as "sd" counts them for the search in
    // force; 0 for none. A depth limit bounds the depth only: the clock runs.
    int depth = 0;
    // Nodes before the search stops, 0 for none (checked by the front end's
    // poll duty).
    uint64_t nodes = 0;
    // UCI's "go mate N": the modern search ends once it has found a mate in
    // N moves or fewer (the front end bounds the depth to 2N - 1 plies as
    // well); 0 for none.
    int mate = 0;
    // A fixed time for the move in milliseconds; 0 when the clocks decide.
    // unlimitedMs for a search that only its depth, its nodes or a stop end.
    double moveMs = 0;
    // Both clocks as the front end knows them (a clock it was not given
    // reads 0) and the increments, in milliseconds.
    int clockMs[2]{};
    double incMs[2]{};
    // Moves to the next time control, 0 for none (the whole game).
    int movesToGo = 0;
    // Analysis: no clock, no mate or depth ends the search early, and at its
    // end it waits for what the interface says.
    bool infinite = false;
    // Pondering on the expected reply: no clock until the ponder hit, after
    // which the limits above hold.
    bool ponder = false;
    // Bughouse: the partner asked for quick moves, and the modern search's
    // clock plan takes a quarter of its usual time.
    bool hurry = false;
    // The root moves the search is confined to; all legal moves while the
    // count is 0.
    int rootMoveCount = 0;
    Move rootMoves[moveListSize];
};
