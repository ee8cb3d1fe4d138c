// The transposition table: two tables of 16-byte entries (White to move,
// Black to move), indexed by the low bits of the position key, no buckets.
// The learn tables are made and released with them.
#pragma once

#include <cstdint>

#include "board/types.h"

class Board;

struct TableEntry {
    uint8_t typeAndAge;   // low 4 bits type, high 4 bits age
    uint8_t depth;        // quarter plies; 128 marks a mate score stored as exact
    int16_t score;
    uint32_t keyMiddle;   // key bits 16..47
    uint16_t keyHigh;     // key bits 48..63
    uint16_t unused;      // left as it is by every write
    uint32_t move;        // no-move bit set when there is none
};
static_assert(sizeof(TableEntry) == 16, "table entries are 16 bytes, in files too");

constexpr int exactScore = 0;
constexpr int lowerBound = 1;  // score >= beta
constexpr int upperBound = 2;  // score <= alpha
constexpr int mateDepth = 128;
constexpr int minimumTableBytes = 16777216;
constexpr int learnEntries = 131072;

extern TableEntry* transpositionTable[2];
extern TableEntry* learnTable[2];
extern uint32_t ttMask;
extern uint32_t ttEntries;
extern int ttAge;
extern uint32_t hashUsed;

int allocateTables(long long bytes);
TableEntry* ttProbe(const Board& b);
void ttStore(const Board& b, int depth, Move move, int score, int alpha, int beta);
void ttClear();
void advanceTtAge();
void retreatTtAge();
