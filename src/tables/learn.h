// The learn table: values that earlier decided crazyhouse games taught for
// the positions after the engine's moves, kept in the learn file between runs.
#pragma once

class Board;

// Loads the learn file into the learn tables, creating it (from the tables)
// first when there is none. A file that cannot be read, or is no regular
// file, gets a one-line message and leaves the tables as they were.
void readLearnFile();
// Writes both learn tables to the learn file. The new file replaces the old
// one only once it is complete on disk; a failure gets a one-line message
// and leaves the old file as it was.
void writeLearnFile();
// The learned value of the board's position, 0 when it has none or when
// learning is off or the game is bughouse.
int learnProbe(const Board& b);
// Walks the game on the board back to its start and gives every position
// that followed an engine move, up to the ply where the engine first saw the
// game tip, a shrinking share of the reward; then fades all learned values.
void learnFromGame(Board& b, int reward);
