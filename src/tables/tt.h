// The transposition table: two tables of 16-byte entries (White to move,
// Black to move), indexed by the low bits of the position key, no buckets.
// The learn tables are made and released with them.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "board/types.h"
#include "common/scores.h"

class Board;

struct TableEntry {
    uint8_t typeAndAge;   // low 4 bits type, high 4 bits age
    uint8_t depth;        // quarter plies; 128 marks a mate score stored as exact
    int16_t score;
    uint32_t keyMiddle;   // key bits 16..47
    uint16_t keyHigh;     // key bits 48..63
    uint16_t staticEval;  // the modern search's static score of the position (as int16); the classic search keeps it
    uint32_t move;        // no-move bit set when there is none
};
static_assert(sizeof(TableEntry) == 16, "table entries are 16 bytes, in files too");
static_assert(offsetof(TableEntry, score) == 2 && offsetof(TableEntry, keyMiddle) == 4 &&
                  offsetof(TableEntry, keyHigh) == 8 && offsetof(TableEntry, move) == 12,
              "the learn file stores entries byte for byte");

constexpr int exactScore = 0;
constexpr int lowerBound = 1;  // score >= beta
constexpr int upperBound = 2;  // score <= alpha
constexpr int mateDepth = 128;
// Mate scores (common/scores.h) are stored as exact.
constexpr int minimumTableBytes = 16777216;
// The size at start-up and the fallback of a "hash" that fails.
constexpr long long defaultTableBytes = 16777216;
constexpr int learnEntries = 131072;
// The slot index comes from the low 32 bits of the key, so more entries per
// table could never be reached.
constexpr uint64_t maxTableEntries = uint64_t(1) << 32;

// The key bits an entry keeps; the low 16 bits only choose the slot.
constexpr uint32_t keyMiddleOf(uint64_t key) { return uint32_t(key >> 16); }
constexpr uint16_t keyHighOf(uint64_t key) { return uint16_t(key >> 48); }

constexpr int entryType(const TableEntry& e) { return e.typeAndAge & 0x0F; }
constexpr int entryAge(const TableEntry& e) { return e.typeAndAge >> 4; }

// What the modern search reads from an entry.
constexpr int noBound = 3;  // only the static evaluation and the move are known
struct TableHit {
    int depth;
    int bound;
    int score;
    int staticEval;
    Move move;
};

// The position table of a search: two tables (White to move, Black to
// move) of 2^n entries each. The engine's own is mainTable; a search object
// of its own may have another.
struct TranspositionTable {
    TableEntry* slots[2] = {nullptr, nullptr};
    uint32_t mask = 0;       // 0 while the tables are absent (after a failed allocation)
    uint64_t entries = 0;    // per table: the base of the fullness figure
    int age = 0;
    uint32_t used = 0;       // stores into slots of another age since the count was last reset

    TranspositionTable() = default;
    TranspositionTable(const TranspositionTable&) = delete;
    TranspositionTable& operator=(const TranspositionTable&) = delete;
    ~TranspositionTable() { release(); }

    // Makes both tables anew with the given number of entries (a power of
    // two), zeroed; false, with nothing left, when the memory is not there.
    bool make(uint64_t entryCount);
    void release();
    // The entry found, or nullptr. It stays valid only until the next store
    // into its slot or the next input poll: a "hash" command arriving through
    // a poll inside a search remakes the engine's tables, so a search copies
    // what it needs.
    TableEntry* probe(const Board& b);
    void store(const Board& b, int depth, Move move, int score, int alpha, int beta);
    // Empties every slot, leaving each the previous age. A large table is
    // cleared by several threads at once, so that a new game with a table
    // of gigabytes starts at once.
    void clear();

    // The modern search's entries in the same slots: depth in plies, the
    // bound, the score as the node saw it (mate distances made relative by
    // the caller), the node's static evaluation in the field the classic
    // search leaves alone. read gives a copy of b's entry, or false.
    bool read(const Board& b, TableHit& hit);
    // Replaces the slot unless it holds a deeper entry of this age for
    // another position; a store without a move keeps the slot's move for the
    // same position.
    void write(const Board& b, int depth, int bound, int score, int staticEval, Move move);
    // Asks for b's slot to be brought into the cache before it is needed.
    void prefetch(const Board& b) const;
    int currentAge() { return std::atomic_ref<int>(age).load(std::memory_order_relaxed); }
    // The age changes while helper threads may read it: whole, each time.
    void advanceAge() { std::atomic_ref<int>(age).store((age + 1) & 7, std::memory_order_relaxed); }
    void retreatAge() { std::atomic_ref<int>(age).store((age + 7) & 7, std::memory_order_relaxed); }
};

extern TranspositionTable mainTable;
extern TableEntry* learnTable[2];
// 0 while the learn tables are absent.
extern uint32_t learnMask;

// Makes the engine's tables anew (contents lost) and the learn tables when
// they are missing; 0 on success, -1 with its message printed and no
// transposition tables left on failure.
int allocateTables(long long bytes);
