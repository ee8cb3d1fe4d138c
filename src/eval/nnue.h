// The neural evaluation: the net (built in or read from a file), its inputs
// as feature lists, the first layer's accumulators kept up to date move by
// move, and the quantised forward pass of eval/nnuelayout.h.
#pragma once

#include <cstddef>
#include <cstdint>

#include "board/board.h"
#include "board/settings.h"
#include "eval/eval.h"
#include "eval/nnuelayout.h"

namespace nnue {

// The net's numbers as the file holds them, in the same order.
struct Net {
    alignas(64) int16_t featureBiases[accumulatorWidth];
    alignas(64) int16_t featureWeights[inputFeatures][accumulatorWidth];
    alignas(64) int32_t hidden1Biases[hidden1];
    alignas(64) int8_t hidden1Weights[hidden1][2 * accumulatorWidth];
    alignas(64) int32_t hidden2Biases[hidden2];
    alignas(64) int8_t hidden2Weights[hidden2][hidden1];
    int32_t outputBias;
    alignas(64) int8_t outputWeights[hidden2];
};

// The net the engine evaluates with; valid while netLoaded().
extern Net activeNet;
bool netLoaded();
bool hasBuiltinNet();

// Reads a net from the bytes of a net file into `into`. nullptr when it is
// a good net, else why not ("bad checksum"); `into` is left as it was then.
const char* readNet(const uint8_t* bytes, size_t size, Net& into);
// Loads a net file, or the built-in net for "<builtin>", into activeNet.
// nullptr on success; otherwise the reason, and the net in use stays.
const char* loadNetFile(const char* path);
// Takes the net built into the program, if there is one (at start-up).
void loadBuiltinNet();
// The file the net in use came from ("<builtin>" for the built-in net, ""
// for none).
const char* netSource();

// The active features of the position seen from perspective p.
// A bughouse board may hold pieces from both sets.
constexpr int maxActiveFeatures = squares + handFeatures;
struct FeatureList {
    int count = 0;
    int index[maxActiveFeatures];
};
void activeFeatures(const Board& b, Color p, FeatureList& list);

// The first layer's output for both perspectives, [white, black].
struct Accumulator {
    alignas(64) int16_t values[2][accumulatorWidth];
    bool computed[2];
};
// Both perspectives from scratch.
void refreshAccumulator(const Board& b, Accumulator& a);
// The score for the side to move, from its accumulator.
int forwardPass(const Accumulator& a, Color toMove);
// The score for the side to move with an accumulator made from scratch.
int evaluateFromScratch(const Board& b);

// The accumulators of one search, by ply below its root. Every node a
// search enters is marked as not computed; an evaluation brings its
// accumulator up to date from the last computed one by the moves' recorded
// changes, or from scratch after a king move that changes how its side
// sees the board.
constexpr int maxStackPlies = 128;
class AccumulatorStack {
public:
    // The search starts at b: the root is computed from scratch (with a net).
    void reset(const Board& b);
    // The search entered a node after a move or a null move.
    void enter(const Board& b) {
        const int i = b.ply - rootPly_;
        if (i >= 0 && i < maxStackPlies) entries_[i].computed[white] = entries_[i].computed[black] = false;
    }
    // b's accumulator, brought up to date.
    const Accumulator& current(const Board& b);
    // The score of b for the side to move; in bughouse with the linear
    // evaluation's bughouse-only terms, which the net has no inputs for.
    int evaluate(const Board& b, const PartnerContext& partner);

private:
    void update(const Board& b, int top, Color p);
    Accumulator entries_[maxStackPlies];
    Accumulator scratch_;  // for a board outside the stack's plies
    int rootPly_ = 0;
};

}  // namespace nnue
