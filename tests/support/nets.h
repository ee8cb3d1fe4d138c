// Net files for the tests: a random net of the engine's architecture and
// its bytes in the net file format, written field by field as the layout
// header describes them, with no help from the engine's reader.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct TestNet {
    std::vector<int16_t> featureBiases;   // [width]
    std::vector<int16_t> featureWeights;  // [features][width]
    std::vector<int32_t> hidden1Biases;
    std::vector<int8_t> hidden1Weights;   // [hidden1][2 * width]
    std::vector<int32_t> hidden2Biases;
    std::vector<int8_t> hidden2Weights;   // [hidden2][hidden1]
    int32_t outputBias = 0;
    std::vector<int8_t> outputWeights;    // [hidden2]
};

// Weights small enough that no accumulator overflows, large enough that
// every layer's outputs spread over their whole clipped range.
TestNet randomTestNet(uint32_t seed);

uint32_t fnv1a(const std::string& bytes);
// The file: header, arrays, checksum of everything before it.
std::string netFileBytes(const TestNet& net, uint32_t architecture);
// The same with the engine's architecture number.
std::string netFileBytes(const TestNet& net);

// Writes bytes to path; false when it could not.
bool writeFile(const std::string& path, const std::string& bytes);
