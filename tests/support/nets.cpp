/*
 * Draws a net from a seed and serialises it into one string: three header words, the arrays in
 * declaration order, then a checksum. Values are split into bytes by shifts, not copied from
 * memory, so the low byte comes first whatever the host's byte order. Writing to disk is a
 * separate step, so a test can alter the bytes in between.
 */
#include "support/nets.h"

#include <fstream>
#include <random>

#include "eval/nnuelayout.h"

namespace {

template <class T>
std::vector<T> randomValues(std::mt19937& random, size_t count, int low, int high) {
    // The distribution draws int because the standard does not provide it for int8_t; low and high
    // must fit T, since the cast narrows.
    std::uniform_int_distribution<int> pick(low, high);
    std::vector<T> values(count);
    for (T& v : values) v = T(pick(random));
    return values;
}

template <class T>
void append(std::string& bytes, const T* values, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        // Going through the unsigned type makes negative values plain bit patterns: int16_t -2
        // becomes 0xFFFE and is written FE FF.
        auto u = static_cast<std::make_unsigned_t<T>>(values[i]);
        for (size_t b = 0; b < sizeof(T); ++b) bytes.push_back(char((u >> (8 * b)) & 0xFF));
    }
}
void appendWord(std::string& bytes, uint32_t w) { append(bytes, &w, 1); }

}  // namespace

TestNet randomTestNet(uint32_t seed) {
    using namespace nnue;
    // One generator feeds the arrays in turn, so reordering or resizing one draw changes the
    // values after it.
    std::mt19937 random(seed);
    TestNet net;
    net.featureBiases = randomValues<int16_t>(random, accumulatorWidth, -40, 80);
    net.featureWeights = randomValues<int16_t>(random, size_t(inputFeatures) * accumulatorWidth, -24, 24);
    net.hidden1Biases = randomValues<int32_t>(random, hidden1, -3000, 3000);
    net.hidden1Weights = randomValues<int8_t>(random, size_t(hidden1) * 2 * accumulatorWidth, -10, 10);
    net.hidden2Biases = randomValues<int32_t>(random, hidden2, -3000, 3000);
    net.hidden2Weights = randomValues<int8_t>(random, size_t(hidden2) * hidden1, -40, 40);
    net.outputBias = randomValues<int32_t>(random, 1, -8000, 8000)[0];
    net.outputWeights = randomValues<int8_t>(random, hidden2, -128, 127);
    return net;
}

uint32_t fnv1a(const std::string& bytes) {
    uint32_t hash = 2166136261u;
    for (unsigned char c : bytes) hash = (hash ^ c) * 16777619u;
    return hash;
}

std::string netFileBytes(const TestNet& net, uint32_t architecture) {
    std::string bytes;
    appendWord(bytes, 0x4E4E564B);  // "KVNN"
    appendWord(bytes, 1);
    appendWord(bytes, architecture);
    append(bytes, net.featureBiases.data(), net.featureBiases.size());
    append(bytes, net.featureWeights.data(), net.featureWeights.size());
    append(bytes, net.hidden1Biases.data(), net.hidden1Biases.size());
    append(bytes, net.hidden1Weights.data(), net.hidden1Weights.size());
    append(bytes, net.hidden2Biases.data(), net.hidden2Biases.size());
    append(bytes, net.hidden2Weights.data(), net.hidden2Weights.size());
    append(bytes, &net.outputBias, 1);
    append(bytes, net.outputWeights.data(), net.outputWeights.size());
    // The hash is computed before its word is appended, so it covers the header and arrays but not
    // itself.
    appendWord(bytes, fnv1a(bytes));
    return bytes;
}

std::string netFileBytes(const TestNet& net) { return netFileBytes(net, nnue::architecture); }

bool writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    return bool(out);
}
