// Probe and store for the modern search: depth-and-age replacement in the
// one slot a position has, scores and static evaluations as 16-bit fields.
#include <algorithm>

#include "board/board.h"
#include "tables/tt.h"

namespace {


inline bool holdsKey(const TableEntry& e, uint64_t key) {
    return e.keyMiddle == keyMiddleOf(key) && e.keyHigh == keyHighOf(key) && (e.keyMiddle | e.keyHigh) != 0;
}

constexpr int16_t clampToField(int v) { return int16_t(std::clamp(v, -32767, 32767)); }

}  // namespace

bool TranspositionTable::read(const Board& b, TableHit& hit) {
    TableEntry* const table = slots[b.sideToMove & 1];
    if (!table) return false;
    TableEntry* e = &table[uint32_t(b.hashKey) & mask];
    if (!holdsKey(*e, b.hashKey)) return false;
    if (entryAge(*e) != age) e->typeAndAge = uint8_t((e->typeAndAge & 0x0F) | age << 4);
    hit.depth = e->depth;
    hit.bound = entryType(*e);
    hit.score = e->score;
    hit.staticEval = int16_t(e->unused);
    hit.move = e->move;
    return true;
}

void TranspositionTable::write(const Board& b, int depth, int bound, int score, int staticEval, Move move) {
    TableEntry* const table = slots[b.sideToMove & 1];
    if (!table) return;
    TableEntry* e = &table[uint32_t(b.hashKey) & mask];
    depth = std::clamp(depth, 0, 255);
    const bool empty = (e->keyMiddle | e->keyHigh) == 0;
    const bool current = entryAge(*e) == age;
    const bool same = holdsKey(*e, b.hashKey);
    // A deeper result for another position of this search stays; exact
    // results and the same position always take the slot.
    if (!same && current && !empty && bound != exactScore && e->depth > depth + 2) return;
    if (!current || empty) used += 1;
    if (same && !isMove(move)) move = e->move;
    e->keyMiddle = keyMiddleOf(b.hashKey);
    e->keyHigh = keyHighOf(b.hashKey);
    e->depth = uint8_t(depth);
    e->score = clampToField(score);
    e->unused = uint16_t(clampToField(staticEval));
    e->typeAndAge = uint8_t(bound | age << 4);
    e->move = isMove(move) ? move : (move | noMove);
}

void TranspositionTable::prefetch(const Board& b) const {
    if (const TableEntry* table = slots[b.sideToMove & 1]) __builtin_prefetch(&table[uint32_t(b.hashKey) & mask]);
}
