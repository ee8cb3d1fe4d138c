// The neural evaluation's inner loops (ActiveKernels), and the layers after
// the accumulator built on them.
#pragma once

#include <cstdint>

#include "eval/nnuelayout.h"

namespace nnue {

// Sums past the int range clip as their ends do.
constexpr int8_t clampToActivation(long long v) { return int8_t(v < 0 ? 0 : v > activationMax ? activationMax : v); }

// The kernels offer:
//   updateRows(dst, src, added, addedCount, removed, removedCount):
//       dst = src + the added rows - the removed ones (int16, wrapping), over
//       accumulatorWidth lanes; dst may be src;
//   clip(in, out): out = in clipped to 0..activationMax, accumulatorWidth lanes;
//   dot(x, w, n): the sum of x[i] * w[i], n a multiple of 32, x in 0..127.
struct PlainKernels {
    static void updateRows(int16_t* dst, const int16_t* src, const int16_t* const* added, int addedCount,
                           const int16_t* const* removed, int removedCount) {
        for (int i = 0; i < accumulatorWidth; ++i) {
            int v = src[i];
            for (int k = 0; k < addedCount; ++k) v += added[k][i];
            for (int k = 0; k < removedCount; ++k) v -= removed[k][i];
            dst[i] = int16_t(v);
        }
    }
    static void clip(const int16_t* in, uint8_t* out) {
        for (int i = 0; i < accumulatorWidth; ++i) out[i] = uint8_t(clampToActivation(in[i]));
    }
    static int32_t dot(const uint8_t* x, const int8_t* w, int n) {
        int32_t sum = 0;
        for (int i = 0; i < n; ++i) sum += int32_t(x[i]) * w[i];
        return sum;
    }
};

using ActiveKernels = PlainKernels;

// The layers after the accumulator, on the chosen kernels: the score for
// the side to move from the clipped [us, them] first-layer output.
template <class Net, class Kernels>
int propagate(const Net& net, const uint8_t* input) {
    // A hidden layer's output: its sum shifted down (floor division) and clipped.
    auto neuron = [](int32_t bias, int32_t sum) {
        return uint8_t(clampToActivation((bias + (long long)sum) >> weightShift));
    };
    alignas(64) uint8_t first[hidden1];
    for (int j = 0; j < hidden1; ++j)
        first[j] = neuron(net.hidden1Biases[j], Kernels::dot(input, net.hidden1Weights[j], 2 * accumulatorWidth));
    alignas(64) uint8_t second[hidden2];
    for (int j = 0; j < hidden2; ++j)
        second[j] = neuron(net.hidden2Biases[j], Kernels::dot(first, net.hidden2Weights[j], hidden1));
    const long long out = (long long)net.outputBias + Kernels::dot(second, net.outputWeights, hidden2);
    return int(out * outputScale / outputDivisor);
}

}  // namespace nnue
