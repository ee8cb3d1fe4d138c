/*
 * Fills the tables of random numbers that are exclusive-ored into a board's position key.
 * initHashKeys must run before any key is computed, and its closing reseed gives later callers of
 * drawRandom a sequence that varies with the clock.
 */
#include <ctime>

#include "board/board.h"

uint64_t pieceKey[2][7][64];
uint64_t holdingKey[2][7][17];
uint64_t epKey[66];
uint64_t castleKey[2][2];

namespace {
uint32_t randomState = 1;

uint64_t drawKey() {
    // Each draw yields 15 bits, and separate statements fix which draw lands in which part of the
    // key.
    uint64_t r1 = uint64_t(drawRandom()) & 0xFFFF;
    uint64_t r2 = uint64_t(drawRandom()) & 0xFFFF;
    uint64_t r3 = uint64_t(drawRandom()) & 0xFFFF;
    uint64_t r4 = uint64_t(drawRandom()) & 0xFFFF;
    return r1 << 48 | r2 << 32 | r3 << 16 | r4;
}
}  // namespace

void seedRandom(uint32_t seed) { randomState = seed; }

int drawRandom() {
    // Wraps modulo 2^32; from state 1 the new state is 2745024, which returns 41.
    randomState = randomState * 214013u + 2531011u;
    return int((randomState >> 16) & 32767);
}

void initHashKeys() {
    // The learn file names positions by these keys, so the seed and the order
    // of the draws are fixed for good.
    seedRandom(80180);
    for (Color c = white; c <= black; ++c)
        for (PieceType t = pawn; t <= king; ++t)
            for (Square s = 0; s < 64; ++s) pieceKey[c][t][s] = drawKey();
    for (Color c = white; c <= black; ++c)
        for (PieceType t = pawn; t <= king; ++t)
            for (int n = 0; n <= maxHandCount; ++n) holdingKey[c][t][n] = drawKey();
    for (int i = 0; i <= noEpSquare; ++i) epKey[i] = drawKey();
    for (Color c = white; c <= black; ++c) {
        castleKey[c][1] = drawKey();
        castleKey[c][0] = drawKey();
    }
    seedRandom(uint32_t(std::time(nullptr)));
}
