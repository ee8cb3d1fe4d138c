// The learn table: values that earlier decided crazyhouse games taught for
// the positions after the engine's moves, kept in the learn file between runs.
#pragma once

#include <cstdint>

#include "board/types.h"

class Board;

// The learn file's name, in the current directory.
const char* learnFileName();
// Loads the learn file into the learn tables, creating it (from the tables)
// first when there is none. A file that cannot be read, is no regular file
// or is not a learn file's size gets a one-line message and leaves the
// tables as they were; such a file is never written over. False when no
// file was read (what is learned then lives only as long as the process).
bool readLearnFile();
// Writes both learn tables to the learn file, merged with what other engines
// in the same directory wrote into it meanwhile. The new file replaces the
// old one only once it is complete on disk; a failure gets a one-line
// message and leaves the old file as it was.
void writeLearnFile();
// The learned value of the board's position, 0 when it has none or when
// learning is off or the game is bughouse.
int learnProbe(const Board& b);

// A position of a finished game as the walk back from its end meets it.
struct GamePosition {
    uint64_t key;
    int ply;
    Color sideToMove;
};
// Gives every position (latest first) that followed an engine move, up to
// the ply where the engine first saw the game tip, a shrinking share of the
// reward; then fades all learned values.
void learnPositions(const GamePosition* positions, int count, Color engineColor, int finalPly, int reward);
