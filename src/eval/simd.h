// The neural evaluation's inner loops, each in a plain C++ version and in
// SSE2, SSSE3 and AVX2 versions that give the same integers. The SIMD
// versions carry their own target attribute, so that every version can be
// compiled (and tested) on any x86-64 build; the engine uses the best one
// the build's target allows (ActiveKernels).
#pragma once

#include <cstdint>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define KV_X86 1
#endif

#include "eval/nnuelayout.h"

namespace nnue {

// Sums past the int range clip as their ends do.
constexpr int8_t clampToActivation(long long v) { return int8_t(v < 0 ? 0 : v > activationMax ? activationMax : v); }

// Every version offers:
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

#if KV_X86
#define KV_TARGET(t) __attribute__((target(t)))

struct Sse2Kernels {
    KV_TARGET("sse2")
    static void updateRows(int16_t* dst, const int16_t* src, const int16_t* const* added, int addedCount,
                           const int16_t* const* removed, int removedCount) {
        for (int i = 0; i < accumulatorWidth; i += 8) {
            __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
            for (int k = 0; k < addedCount; ++k)
                v = _mm_add_epi16(v, _mm_loadu_si128(reinterpret_cast<const __m128i*>(added[k] + i)));
            for (int k = 0; k < removedCount; ++k)
                v = _mm_sub_epi16(v, _mm_loadu_si128(reinterpret_cast<const __m128i*>(removed[k] + i)));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), v);
        }
    }
    KV_TARGET("sse2")
    static void clip(const int16_t* in, uint8_t* out) {
        const __m128i top = _mm_set1_epi16(activationMax);
        for (int i = 0; i < accumulatorWidth; i += 16) {
            // Capped at the top first; the unsigned pack takes the negatives to 0.
            const __m128i a = _mm_min_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i)), top);
            const __m128i b = _mm_min_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i + 8)), top);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(a, b));
        }
    }
    KV_TARGET("sse2")
    static int32_t horizontalSum(__m128i v) {
        v = _mm_add_epi32(v, _mm_shuffle_epi32(v, 0x4E));
        v = _mm_add_epi32(v, _mm_shuffle_epi32(v, 0xB1));
        return _mm_cvtsi128_si32(v);
    }
    // Without byte multiplies, both sides widen to 16 bits: the weights by
    // sign, doubling each byte and shifting back.
    KV_TARGET("sse2")
    static int32_t dot(const uint8_t* x, const int8_t* w, int n) {
        const __m128i zero = _mm_setzero_si128();
        __m128i sum = zero;
        for (int i = 0; i < n; i += 16) {
            const __m128i xs = _mm_loadu_si128(reinterpret_cast<const __m128i*>(x + i));
            const __m128i ws = _mm_loadu_si128(reinterpret_cast<const __m128i*>(w + i));
            const __m128i xLow = _mm_unpacklo_epi8(xs, zero), xHigh = _mm_unpackhi_epi8(xs, zero);
            const __m128i wLow = _mm_srai_epi16(_mm_unpacklo_epi8(ws, ws), 8);
            const __m128i wHigh = _mm_srai_epi16(_mm_unpackhi_epi8(ws, ws), 8);
            sum = _mm_add_epi32(sum, _mm_madd_epi16(xLow, wLow));
            sum = _mm_add_epi32(sum, _mm_madd_epi16(xHigh, wHigh));
        }
        return horizontalSum(sum);
    }
};

// SSSE3 multiplies the bytes directly: a pair of products is at most
// 2 * 127 * 128, so the 16-bit sums never saturate.
struct Ssse3Kernels : Sse2Kernels {
    KV_TARGET("ssse3")
    static int32_t dot(const uint8_t* x, const int8_t* w, int n) {
        const __m128i ones = _mm_set1_epi16(1);
        __m128i sum = _mm_setzero_si128();
        for (int i = 0; i < n; i += 16) {
            const __m128i xs = _mm_loadu_si128(reinterpret_cast<const __m128i*>(x + i));
            const __m128i ws = _mm_loadu_si128(reinterpret_cast<const __m128i*>(w + i));
            sum = _mm_add_epi32(sum, _mm_madd_epi16(_mm_maddubs_epi16(xs, ws), ones));
        }
        return horizontalSum(sum);
    }
};

struct Avx2Kernels {
    KV_TARGET("avx2")
    static void updateRows(int16_t* dst, const int16_t* src, const int16_t* const* added, int addedCount,
                           const int16_t* const* removed, int removedCount) {
        for (int i = 0; i < accumulatorWidth; i += 16) {
            __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
            for (int k = 0; k < addedCount; ++k)
                v = _mm256_add_epi16(v, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(added[k] + i)));
            for (int k = 0; k < removedCount; ++k)
                v = _mm256_sub_epi16(v, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(removed[k] + i)));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), v);
        }
    }
    KV_TARGET("avx2")
    static void clip(const int16_t* in, uint8_t* out) {
        const __m256i top = _mm256_set1_epi16(activationMax);
        for (int i = 0; i < accumulatorWidth; i += 32) {
            const __m256i a = _mm256_min_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + i)), top);
            const __m256i b = _mm256_min_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + i + 16)), top);
            // The pack works within each 128-bit half; the permute puts the
            // four 8-byte groups back in order.
            const __m256i packed = _mm256_packus_epi16(a, b);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), _mm256_permute4x64_epi64(packed, 0xD8));
        }
    }
    KV_TARGET("avx2")
    static int32_t dot(const uint8_t* x, const int8_t* w, int n) {
        const __m256i ones = _mm256_set1_epi16(1);
        __m256i sum = _mm256_setzero_si256();
        for (int i = 0; i < n; i += 32) {
            const __m256i xs = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(x + i));
            const __m256i ws = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(w + i));
            sum = _mm256_add_epi32(sum, _mm256_madd_epi16(_mm256_maddubs_epi16(xs, ws), ones));
        }
        __m128i half = _mm_add_epi32(_mm256_castsi256_si128(sum), _mm256_extracti128_si256(sum, 1));
        half = _mm_add_epi32(half, _mm_shuffle_epi32(half, 0x4E));
        half = _mm_add_epi32(half, _mm_shuffle_epi32(half, 0xB1));
        return _mm_cvtsi128_si32(half);
    }
};
#undef KV_TARGET
#endif

#if defined(__AVX2__)
using ActiveKernels = Avx2Kernels;
#elif defined(__SSSE3__)
using ActiveKernels = Ssse3Kernels;
#elif defined(__SSE2__)
using ActiveKernels = Sse2Kernels;
#else
using ActiveKernels = PlainKernels;
#endif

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
