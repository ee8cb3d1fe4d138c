// The SIMD versions of the neural evaluation's inner loops against the
// plain one on random inputs: the same integers from each, down to the
// score of a whole forward pass. A version the processor lacks is skipped.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

#include "eval/nnue.h"
#include "eval/simd.h"

namespace {

using nnue::accumulatorWidth;

// Values at both ends of each type's range turn up often, where a wrong
// saturation or sign would show.
struct Inputs {
    // Each test makes its own Inputs with this seed, so every kernel version meets the same
    // numbers.
    std::mt19937 random{2027};
    // One draw in eight gives the low end and one the high end. The rest are spread over the whole
    // range, both ends included.
    int pick(int low, int high) {
        const int r = int(random() % 8);
        if (r == 0) return low;
        if (r == 1) return high;
        return std::uniform_int_distribution<int>(low, high)(random);
    }
    template <class T>
    std::vector<T> values(size_t n, int low, int high) {
        std::vector<T> v(n);
        for (T& x : v) x = T(pick(low, high));
        return v;
    }
};

// Kernels is the version under test, and PlainKernels gives the expected result. The function
// returns void because the ASSERT macros leave it with a bare return.
template <class Kernels>
void expectSameAsPlain(Inputs& in) {
    for (int round = 0; round < 200; ++round) {
        // Accumulator updates, wrapping past the int16 range.
        const int added = round % 5, removed = (round / 5) % 4;
        // The counts run through all 20 pairs of 0 to 4 added and 0 to 3 removed rows, ten times
        // each in 200 rounds. Round 7 adds two rows and removes one.
        std::vector<std::vector<int16_t>> rows;
        for (int k = 0; k < added + removed; ++k) rows.push_back(in.values<int16_t>(accumulatorWidth, -32768, 32767));
        // The first rows are the added ones and the removed follow, so pointers.data() + added
        // starts the second list. The pointers are taken once rows is complete, since they point
        // into its vectors.
        std::vector<const int16_t*> pointers;
        for (const auto& r : rows) pointers.push_back(r.data());
        const std::vector<int16_t> source = in.values<int16_t>(accumulatorWidth, -32768, 32767);
        std::vector<int16_t> plain(accumulatorWidth), simd(accumulatorWidth);
        nnue::PlainKernels::updateRows(plain.data(), source.data(), pointers.data(), added, pointers.data() + added,
                                       removed);
        Kernels::updateRows(simd.data(), source.data(), pointers.data(), added, pointers.data() + added, removed);
        ASSERT_EQ(plain, simd) << "rows, round " << round;
        // In place, as the refresh of an accumulator may run.
        Kernels::updateRows(simd.data(), simd.data(), pointers.data(), added, nullptr, 0);
        nnue::PlainKernels::updateRows(plain.data(), plain.data(), pointers.data(), added, nullptr, 0);
        ASSERT_EQ(plain, simd) << "rows in place, round " << round;

        std::vector<uint8_t> plainBytes(accumulatorWidth), simdBytes(accumulatorWidth);
        nnue::PlainKernels::clip(source.data(), plainBytes.data());
        Kernels::clip(source.data(), simdBytes.data());
        ASSERT_EQ(plainBytes, simdBytes) << "clip, round " << round;

        // The short lengths are tried beside the full input of both sides' accumulators, so a loop
        // that handles only long runs would show.
        for (int n : {32, 64, 2 * accumulatorWidth}) {
            // Inputs stop at 127, the top of the clipped range. Two products then add up to at
            // least 2 * 127 * -128 = -32512, which still fits 16 bits; bytes up to 255 would not.
            const std::vector<uint8_t> x = in.values<uint8_t>(n, 0, 127);
            const std::vector<int8_t> w = in.values<int8_t>(n, -128, 127);
            ASSERT_EQ(nnue::PlainKernels::dot(x.data(), w.data(), n), Kernels::dot(x.data(), w.data(), n))
                << "dot of " << n << ", round " << round;
        }
    }
    // Whole forward passes on a random net.
    auto net = std::make_unique<nnue::Net>();
    for (int round = 0; round < 20; ++round) {
        // The unary plus promotes the element type, so the cast goes to int for small types, and
        // the assignment narrows it to the element.
        auto fill = [&](auto* values, size_t n, int low, int high) {
            for (size_t i = 0; i < n; ++i) values[i] = decltype(+values[0])(in.pick(low, high));
        };
        // sizeof serves as the element count, which holds only while a weight is one byte. The
        // two-dimensional array is filled as one run from its first element.
        fill(&net->hidden1Weights[0][0], sizeof net->hidden1Weights, -128, 127);
        fill(net->hidden1Biases, nnue::hidden1, -200000, 200000);
        fill(&net->hidden2Weights[0][0], sizeof net->hidden2Weights, -128, 127);
        fill(net->hidden2Biases, nnue::hidden2, -100000, 100000);
        fill(net->outputWeights, nnue::hidden2, -128, 127);
        net->outputBias = in.pick(-100000, 100000);
        const std::vector<uint8_t> input = in.values<uint8_t>(2 * accumulatorWidth, 0, 127);
        // The inner parentheses keep the commas of the template arguments from being read as
        // separate macro arguments.
        ASSERT_EQ((nnue::propagate<nnue::Net, nnue::PlainKernels>(*net, input.data())),
                  (nnue::propagate<nnue::Net, Kernels>(*net, input.data())))
            << "forward pass, round " << round;
    }
}

}  // namespace

#if defined(__x86_64__) || defined(__i386__)
// On x86-64 SSE2 belongs to the base instruction set, so no processor check is needed there.
TEST(SimdKernels, Sse2GivesThePlainIntegers) {
    Inputs in;
    expectSameAsPlain<nnue::Sse2Kernels>(in);
}

TEST(SimdKernels, Ssse3GivesThePlainIntegers) {
    // The skip returns before any kernel runs; on a processor without these instructions the first
    // one would end the whole test program.
    if (!__builtin_cpu_supports("ssse3")) GTEST_SKIP() << "the processor has no SSSE3";
    Inputs in;
    expectSameAsPlain<nnue::Ssse3Kernels>(in);
}

TEST(SimdKernels, Avx2GivesThePlainIntegers) {
    if (!__builtin_cpu_supports("avx2")) GTEST_SKIP() << "the processor has no AVX2";
    Inputs in;
    expectSameAsPlain<nnue::Avx2Kernels>(in);
}
#endif

// The choice is made when compiling, not by asking the processor. The widest set is tested first
// because a build with AVX2 defines the macros of the smaller sets too.
TEST(SimdKernels, TheEngineUsesTheBestVersionItsBuildAllows) {
#if defined(__AVX2__)
    EXPECT_TRUE((std::is_same_v<nnue::ActiveKernels, nnue::Avx2Kernels>));
#elif defined(__SSSE3__)
    EXPECT_TRUE((std::is_same_v<nnue::ActiveKernels, nnue::Ssse3Kernels>));
#elif defined(__SSE2__)
    EXPECT_TRUE((std::is_same_v<nnue::ActiveKernels, nnue::Sse2Kernels>));
#else
    EXPECT_TRUE((std::is_same_v<nnue::ActiveKernels, nnue::PlainKernels>));
#endif
}
