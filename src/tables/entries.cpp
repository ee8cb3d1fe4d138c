// Probe and store for the modern search: depth-and-age replacement in the
// one slot a position has, scores and static evaluations as 16-bit fields.
// Several threads may read and write the same slot at once: an entry is read
// and written as its two 8-byte words, each whole, without a lock. The key
// is split across the two words, so a slot read while another thread wrote
// it pairs halves of two positions and fails the key test; a hash move is
// checked before it is made in any case.
#include <algorithm>
#include <atomic>
#include <cstring>

#include "board/board.h"
#include "tables/tt.h"

namespace {

// The entry's bytes as two words; the layout is the entry's, byte for byte.
struct EntryWords {
    uint64_t first;   // type and age, depth, score, key bits 16..47
    uint64_t second;  // key bits 48..63, static evaluation, move
};
static_assert(sizeof(EntryWords) == sizeof(TableEntry));

inline EntryWords loadWords(TableEntry* e) {
    uint64_t* words = reinterpret_cast<uint64_t*>(e);
    return {std::atomic_ref<uint64_t>(words[0]).load(std::memory_order_relaxed),
            std::atomic_ref<uint64_t>(words[1]).load(std::memory_order_relaxed)};
}

inline void storeWords(TableEntry* e, const TableEntry& value) {
    EntryWords w;
    std::memcpy(&w, &value, sizeof w);
    uint64_t* words = reinterpret_cast<uint64_t*>(e);
    std::atomic_ref<uint64_t>(words[0]).store(w.first, std::memory_order_relaxed);
    std::atomic_ref<uint64_t>(words[1]).store(w.second, std::memory_order_relaxed);
}

inline TableEntry entryOf(const EntryWords& w) {
    TableEntry e;
    std::memcpy(&e, &w, sizeof e);
    return e;
}

inline bool holdsKey(const TableEntry& e, uint64_t key) {
    return e.keyMiddle == keyMiddleOf(key) && e.keyHigh == keyHighOf(key) && (e.keyMiddle | e.keyHigh) != 0;
}

constexpr int16_t clampToField(int v) { return int16_t(std::clamp(v, -32767, 32767)); }

}  // namespace

bool TranspositionTable::read(const Board& b, TableHit& hit) {
    TableEntry* const table = slots[b.sideToMove & 1];
    if (!table) return false;
    TableEntry* slot = &table[uint32_t(b.hashKey) & mask];
    TableEntry e = entryOf(loadWords(slot));
    if (!holdsKey(e, b.hashKey)) return false;
    const int now = currentAge();
    if (entryAge(e) != now) {
        e.typeAndAge = uint8_t((e.typeAndAge & 0x0F) | now << 4);
        storeWords(slot, e);
    }
    hit.depth = e.depth;
    hit.bound = entryType(e);
    hit.score = e.score;
    hit.staticEval = int16_t(e.staticEval);
    hit.move = e.move;
    return true;
}

void TranspositionTable::write(const Board& b, int depth, int bound, int score, int staticEval, Move move) {
    TableEntry* const table = slots[b.sideToMove & 1];
    if (!table) return;
    TableEntry* slot = &table[uint32_t(b.hashKey) & mask];
    const TableEntry old = entryOf(loadWords(slot));
    const int now = currentAge();
    depth = std::clamp(depth, 0, 255);
    const bool empty = (old.keyMiddle | old.keyHigh) == 0;
    const bool current = entryAge(old) == now;
    const bool same = holdsKey(old, b.hashKey);
    // A deeper result for another position of this search stays; exact
    // results and the same position always take the slot.
    if (!same && current && !empty && bound != exactScore && old.depth > depth + 2) return;
    if (!current || empty) std::atomic_ref<uint32_t>(used).fetch_add(1, std::memory_order_relaxed);
    if (same && !isMove(move)) move = old.move;
    TableEntry e;
    e.keyMiddle = keyMiddleOf(b.hashKey);
    e.keyHigh = keyHighOf(b.hashKey);
    e.depth = uint8_t(depth);
    e.score = clampToField(score);
    e.staticEval = uint16_t(clampToField(staticEval));
    e.typeAndAge = uint8_t(bound | now << 4);
    e.move = isMove(move) ? move : (move | noMove);
    storeWords(slot, e);
}

void TranspositionTable::prefetch(const Board& b) const {
    if (const TableEntry* table = slots[b.sideToMove & 1]) __builtin_prefetch(&table[uint32_t(b.hashKey) & mask]);
}
