// Openings for a match: read from a file of one opening a line, checked
// against the rules before any game starts, and handed out one to each pair
// of games so that it is played with the colours both ways.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "arena/referee.h"
#include "board/position.h"

struct Opening {
    int line = 0;     // in the file, for messages
    bool fromFen = false;
    std::string fen;  // as the file gives it, for "setboard" and the records
    PositionSetup setup{};
    // Moves in coordinate text from the start position (or the FEN's), per
    // board; crazyhouse has only board A's.
    std::vector<std::string> moves[2];
};

// Reads the openings file: "" or one line naming the file and line at fault.
// Blank lines and lines from '#' are skipped. A line is a FEN (its hands as
// a bracketed suffix) or moves from the start position; in bughouse also
// "A: MOVES | B: MOVES", where one list alone starts both boards. Board B's
// moves are played after all of board A's, so they may drop what board A's
// captures passed across, but not the other way round. The referee must be
// set up for the variant first.
std::string readOpenings(const std::string& path, Variant variant, std::vector<Opening>& openings);

// The opening of each pair of games in the order they are played: the
// file's order, or shuffled by the seed, every opening used once before
// any is used again.
std::vector<int> openingOrder(int openingCount, int pairs, bool random, uint64_t seed);
