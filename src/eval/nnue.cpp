// The neural evaluation's inputs and first layer: the features of a board,
// the accumulators from scratch and move by move, and the forward pass.
#include "eval/nnue.h"

#include "eval/eval.h"
#include "eval/simd.h"

namespace nnue {

namespace {

// A king on s keeps its side's features where they are as long as this
// stays the same: its bucket and whether its files are mirrored.
struct KingViews {
    uint8_t of[2][squares + 1];  // a king is never off the board; the entry is there for the index
};
constexpr KingViews makeKingViews() {
    KingViews views{};
    for (Color p : {white, black})
        for (Square s = 0; s < squares; ++s) views.of[p][s] = uint8_t(kingBucket(p, s) * 2 + (orientFlip(p, s) >= 56));
    return views;
}
constexpr KingViews kingViews = makeKingViews();

bool changesView(const BoardChanges& changes, Color p) {
    for (int i = 0; i < changes.pieceCount; ++i) {
        const PieceChange& c = changes.pieces[i];
        if (c.type == king && c.color == p && kingViews.of[p][c.from] != kingViews.of[p][c.to]) return true;
    }
    return false;
}

const int16_t* row(int feature) { return activeNet.featureWeights[feature]; }

// The rows of the features a move's changes turn on and off, for p.
struct RowChanges {
    // Each piece change turns at most one feature off and one on; a hand
    // count changes by one, so one "at least k" feature.
    const int16_t* added[maxPieceChanges + 1];
    const int16_t* removed[maxPieceChanges + 1];
    int addedCount = 0, removedCount = 0;
};

RowChanges rowChanges(const BoardChanges& changes, Color p, Square king) {
    RowChanges rows;
    for (int i = 0; i < changes.pieceCount; ++i) {
        const PieceChange& c = changes.pieces[i];
        if (c.from != offBoard) rows.removed[rows.removedCount++] = row(boardFeature(p, king, c.color, c.type, c.from));
        if (c.to != offBoard) rows.added[rows.addedCount++] = row(boardFeature(p, king, c.color, c.type, c.to));
    }
    const HandChange& h = changes.hand;
    if (h.type != noPiece) {
        const int steps = handSteps(h.type);
        if (h.after > h.before && h.after <= steps)
            rows.added[rows.addedCount++] = row(handFeature(p, h.color, h.type, h.after));
        else if (h.before > h.after && h.before <= steps)
            rows.removed[rows.removedCount++] = row(handFeature(p, h.color, h.type, h.before));
    }
    return rows;
}

void refreshPerspective(const Board& b, Color p, int16_t* out) {
    FeatureList features;
    activeFeatures(b, p, features);
    const int16_t* rows[maxActiveFeatures];
    for (int i = 0; i < features.count; ++i) rows[i] = row(features.index[i]);
    ActiveKernels::updateRows(out, activeNet.featureBiases, rows, features.count, nullptr, 0);
}

}  // namespace

void activeFeatures(const Board& b, Color p, FeatureList& list) {
    const Square king = b.kingSquare[p];
    list.count = 0;
    for (Color c : {white, black})
        for (Bitboard set = b.colorBits[c]; set;) {
            const Square s = popLowest(set);
            list.index[list.count++] = boardFeature(p, king, c, b.mailbox[s], s);
        }
    for (Color c : {white, black})
        for (PieceType t = pawn; t <= queen; ++t) {
            const int steps = handSteps(t), held = b.holdings[c][t];
            for (int k = 1; k <= held && k <= steps; ++k) list.index[list.count++] = handFeature(p, c, t, k);
        }
}

void refreshAccumulator(const Board& b, Accumulator& a) {
    for (Color p : {white, black}) {
        refreshPerspective(b, p, a.values[p]);
        a.computed[p] = true;
    }
}

int forwardPass(const Accumulator& a, Color toMove) {
    alignas(64) uint8_t input[2 * accumulatorWidth];
    ActiveKernels::clip(a.values[toMove], input);
    ActiveKernels::clip(a.values[otherColor(toMove)], input + accumulatorWidth);
    return propagate<Net, ActiveKernels>(activeNet, input);
}

int evaluateFromScratch(const Board& b) {
    Accumulator a;
    refreshAccumulator(b, a);
    return forwardPass(a, b.sideToMove);
}

void AccumulatorStack::reset(const Board& b) {
    rootPly_ = b.ply;
    for (Accumulator& a : entries_) a.computed[white] = a.computed[black] = false;
    if (netLoaded()) refreshAccumulator(b, entries_[0]);
}

// Walks back to the last computed accumulator and plays the recorded
// changes forward from there; a king move that changes p's view on the
// way, or no computed accumulator at all, means p starts from scratch.
void AccumulatorStack::update(const Board& b, int top, Color p) {
    int i = top;
    while (!entries_[i].computed[p]) {
        if (i == 0 || changesView(b.undo[rootPly_ + i - 1].changes, p)) {
            refreshPerspective(b, p, entries_[top].values[p]);
            entries_[top].computed[p] = true;
            return;
        }
        --i;
    }
    // No king move of p's in between changed its view, so its king square
    // now orients every step.
    const Square king = b.kingSquare[p];
    for (; i < top; ++i) {
        const RowChanges rows = rowChanges(b.undo[rootPly_ + i].changes, p, king);
        ActiveKernels::updateRows(entries_[i + 1].values[p], entries_[i].values[p], rows.added, rows.addedCount,
                                  rows.removed, rows.removedCount);
        entries_[i + 1].computed[p] = true;
    }
}

const Accumulator& AccumulatorStack::current(const Board& b) {
    const int top = b.ply - rootPly_;
    if (top < 0 || top >= maxStackPlies) {
        refreshAccumulator(b, scratch_);
        return scratch_;
    }
    for (Color p : {white, black})
        if (!entries_[top].computed[p]) update(b, top, p);
    return entries_[top];
}

int AccumulatorStack::evaluate(const Board& b, const PartnerContext& partner) {
    const int score = forwardPass(current(b), b.sideToMove);
    return b.isBughouse() ? score + bughouseOnlyTerms(b, partner) : score;
}

}  // namespace nnue
