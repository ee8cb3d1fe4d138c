// The net file: read, checked whole, and only then taken; and the net the
// build put into the program.
#include <bit>
#include <cstdio>
#include <cstring>
#include <vector>

#include "eval/nnue.h"

static_assert(std::endian::native == std::endian::little, "the net file is read as it lies in memory");

#if defined(KV_BUILTIN_NET)
// The build's nets/default.nnue, as bytes in the program (see CMakeLists.txt).
asm(".section .rodata\n"
    ".balign 64\n"
    ".globl kvBuiltinNet\n"
    "kvBuiltinNet:\n"
    ".incbin \"" KV_BUILTIN_NET "\"\n"
    ".globl kvBuiltinNetEnd\n"
    "kvBuiltinNetEnd:\n"
    ".previous\n");
// Declared as arrays, so each name stands for its label's address and the difference of the two is
// the net's size.
extern "C" const uint8_t kvBuiltinNet[];
extern "C" const uint8_t kvBuiltinNetEnd[];
#endif

namespace nnue {

Net activeNet;

namespace {

constexpr const char* builtinName = "<builtin>";

// FNV-1a, with the multiplication wrapping modulo 2^32; readNet runs it over all but the last four
// bytes, which hold the expected sum.
uint32_t fnv1a(const uint8_t* bytes, size_t size) {
    uint32_t hash = 2166136261u;
    for (size_t i = 0; i < size; ++i) hash = (hash ^ bytes[i]) * 16777619u;
    return hash;
}

uint32_t wordAt(const uint8_t* bytes) {
    uint32_t w;
    std::memcpy(&w, bytes, sizeof w);
    return w;
}

// Copies fields one after another with no bounds check of its own, so readNet must settle the
// exact size first. Net has padding before outputWeights that the file lacks, so one copy of the
// whole struct would misplace them.
struct Cursor {
    const uint8_t* at;
    template <class T>
    void take(T* into, size_t count) {
        std::memcpy(into, at, count * sizeof(T));
        at += count * sizeof(T);
    }
};

void remember(const char* path) {
    std::snprintf(engineSettings.eval.netSource, sizeof engineSettings.eval.netSource, "%s", path);
}

}  // namespace

// The size is compared with 12 before the header words are read, and with fileBytes before the
// checksum is looked up at the end. A file of another version is thus reported as such even when
// its length differs too.
const char* readNet(const uint8_t* bytes, size_t size, Net& into) {
    if (size < 12) return "too short to be a net file";
    if (wordAt(bytes) != fileMagic) return "not a net file";
    if (wordAt(bytes + 4) != fileVersion) return "a net file of another version";
    if (wordAt(bytes + 8) != architecture) return "a net of another architecture";
    if (size < size_t(fileBytes)) return "the file is cut short";
    if (size > size_t(fileBytes)) return "the file runs past the net";
    if (fnv1a(bytes, size - 4) != wordAt(bytes + size - 4)) return "bad checksum";
    Cursor c{bytes + 12};
    c.take(into.featureBiases, accumulatorWidth);
    c.take(&into.featureWeights[0][0], size_t(inputFeatures) * accumulatorWidth);
    c.take(into.hidden1Biases, hidden1);
    c.take(&into.hidden1Weights[0][0], size_t(hidden1) * 2 * accumulatorWidth);
    c.take(into.hidden2Biases, hidden2);
    c.take(&into.hidden2Weights[0][0], size_t(hidden2) * hidden1);
    c.take(&into.outputBias, 1);
    c.take(into.outputWeights, hidden2);
    return nullptr;
}

bool netLoaded() { return engineSettings.eval.netLoaded; }

bool hasBuiltinNet() {
#if defined(KV_BUILTIN_NET)
    return true;
#else
    return false;
#endif
}

const char* netSource() { return engineSettings.eval.netSource; }

void loadBuiltinNet() {
#if defined(KV_BUILTIN_NET)
    // The flag and the name change only once readNet has accepted the bytes.
    if (!readNet(kvBuiltinNet, size_t(kvBuiltinNetEnd - kvBuiltinNet), activeNet)) {
        engineSettings.eval.netLoaded = true;
        remember(builtinName);
    }
#endif
}

const char* loadNetFile(const char* path) {
    if (!std::strcmp(path, builtinName)) {
        if (!hasBuiltinNet()) return "this build has no built-in net";
        loadBuiltinNet();
        return engineSettings.eval.netLoaded ? nullptr : "the built-in net is damaged";
    }
    std::FILE* f = std::fopen(path, "rb");
    if (!f) return "cannot open the file";
    // One byte more than a net, to tell a longer file from a net.
    std::vector<uint8_t> bytes(size_t(fileBytes) + 1);
    // A short file gives a smaller count here, which readNet reports as cut short; a longer one
    // stops at fileBytes + 1.
    const size_t size = std::fread(bytes.data(), 1, bytes.size(), f);
    const bool failed = std::ferror(f);
    std::fclose(f);
    if (failed) return "cannot read the file";
    // Accumulators computed earlier hold sums of the previous net's rows, so an AccumulatorStack
    // needs a reset before it evaluates with the new one.
    if (const char* why = readNet(bytes.data(), size, activeNet)) return why;
    engineSettings.eval.netLoaded = true;
    remember(path);
    return nullptr;
}

}  // namespace nnue
