// Probe and store: one indexed access each, no search, no allocation.
#include "board/board.h"
#include "tables/tt.h"

namespace {

inline TableEntry* slotOf(const TranspositionTable& t, const Board& b) {
    TableEntry* table = t.slots[b.sideToMove & 1];
    if (!table) return nullptr;
    return &table[uint32_t(b.hashKey) & t.mask];
}

}  // namespace

TableEntry* TranspositionTable::probe(const Board& b) {
    TableEntry* e = slotOf(*this, b);
    if (!e) return nullptr;
    // Cleared key fields mark an empty slot, whatever key would match them.
    if ((e->keyMiddle | e->keyHigh) == 0) return nullptr;
    if (e->keyMiddle != keyMiddleOf(b.hashKey) || e->keyHigh != keyHighOf(b.hashKey)) return nullptr;
    if (entryAge(*e) != age) e->typeAndAge = uint8_t((e->typeAndAge & 0x0F) | age << 4);
    return e;
}

void TranspositionTable::store(const Board& b, int depth, Move move, int score, int alpha, int beta) {
    TableEntry* e = slotOf(*this, b);
    if (!e) return;
    // The field has 8 bits: deeper searches keep the deepest value it holds.
    if (depth < 0) depth = 0;
    if (depth > 255) depth = 255;
    const bool current = entryAge(*e) == age;
    // An emptied slot keeps nothing: a take-back after a clear gives it the
    // current age again, with the depth and type of what it held before.
    const bool empty = (e->keyMiddle | e->keyHigh) == 0;
    // A slot never stored into is empty with whatever age zeroed memory reads as.
    if (!current || empty) used += 1;

    const bool outsideWindow = score >= beta || score <= alpha;
    const bool isMate = score >= mateBound || score <= -mateBound;
    if (current && !empty && depth <= e->depth && (entryType(*e) == exactScore || (outsideWindow && !isMate)))
        return;

    e->keyMiddle = keyMiddleOf(b.hashKey);
    e->keyHigh = keyHighOf(b.hashKey);
    int type = exactScore;
    if (score >= beta) {
        type = score >= mateBound ? exactScore : lowerBound;
        if (score >= mateBound) depth = mateDepth;
    } else if (score <= alpha) {
        type = score <= -mateBound ? exactScore : upperBound;
        if (score <= -mateBound) depth = mateDepth;
    }
    e->depth = uint8_t(depth);
    if (score > 32767) score = 32767;
    if (score < -32767) score = -32767;
    e->score = int16_t(score);
    e->typeAndAge = uint8_t(type | age << 4);
    if (isMove(move)) e->move = move;
    else e->move |= noMove;
}
