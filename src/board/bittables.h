// Fixed tables of single squares, steps, lines and zones, and the line
// attacks indexed by an 8-bit occupancy pattern of a rotated set.
#pragma once

#include "board/types.h"

extern Bitboard bitMask[65];            // entry 64 (a drop's from-square) is empty
extern Bitboard pawnAttacks[2][64];     // no rank test: see initBitTables
extern Bitboard knightAttacks[64];
extern Bitboard kingAttacks[64];
extern Bitboard orthogonalNeighbours[64];
extern Bitboard diagonalNeighbours[64];
// Pawns, knights and kings by colour, type and square; empty for the sliders.
extern Bitboard stepAttacks[2][7][64];

extern Bitboard fileAttacks[64][256];
extern Bitboard rankAttacks[64][256];
extern Bitboard a1h8Attacks[64][256];
extern Bitboard a8h1Attacks[64][256];

extern int32_t lineKind[64][64];        // 2 file or rank, 4 diagonal, 0 otherwise
extern Bitboard pathTo[64][64];
extern Bitboard beyond[64][64];
extern Bitboard kingZone[64][2];

// Diagonal packing of the rotated sets: diagonal k starts at bit diagonalStart[k].
constexpr int diagonalStart[15] = {0, 1, 3, 10, 14, 19, 25, 32, 40, 47, 53, 6, 58, 61, 63};

// rotated90 holds each rank as one byte, file a lowest.
constexpr int rotated90Bit(Square s) { return rankOf(s) * 8 + fileOf(s); }
constexpr int a8h1DiagonalOf(Square s) { return fileOf(s) + rankOf(s); }
constexpr int a1h8DiagonalOf(Square s) { return 7 - fileOf(s) + rankOf(s); }
constexpr int diagonalBit(int k, int rank) { return diagonalStart[k] + rank - (k > 7 ? k - 7 : 0); }

struct DiagonalPacking {
    int32_t a8h1Bit[64], a1h8Bit[64], a8h1Shift[64], a1h8Shift[64];
};
constexpr DiagonalPacking makeDiagonalPacking() {
    DiagonalPacking p{};
    for (Square s = 0; s < 64; ++s) {
        p.a8h1Bit[s] = diagonalBit(a8h1DiagonalOf(s), rankOf(s));
        p.a1h8Bit[s] = diagonalBit(a1h8DiagonalOf(s), rankOf(s));
        p.a8h1Shift[s] = diagonalStart[a8h1DiagonalOf(s)];
        p.a1h8Shift[s] = diagonalStart[a1h8DiagonalOf(s)];
    }
    return p;
}
inline constexpr DiagonalPacking diagonalPacking = makeDiagonalPacking();
inline constexpr const int32_t (&a8h1Bit)[64] = diagonalPacking.a8h1Bit;
inline constexpr const int32_t (&a1h8Bit)[64] = diagonalPacking.a1h8Bit;
inline constexpr const int32_t (&a8h1Shift)[64] = diagonalPacking.a8h1Shift;
inline constexpr const int32_t (&a1h8Shift)[64] = diagonalPacking.a1h8Shift;

// The 8-bit window of a packed set. A short diagonal's window runs on into
// the next diagonal's bits, which the line tables never consult, so one
// 64-bit shift reads every line.
constexpr int lineIndex(Bitboard packed, int shift) { return int((packed >> shift) & 255); }

// The occupied squares in the normal set and in each rotated set.
struct Occupancy {
    Bitboard normal, rotated90, a1h8, a8h1;
};
// A square's own bits in the four sets.
constexpr auto makeOccupancyBits() {
    struct {
        Occupancy of[64];
    } table{};
    for (Square s = 0; s < 64; ++s)
        table.of[s] = {squareBit(s), squareBit(rotated90Bit(s)), squareBit(a1h8Bit[s]), squareBit(a8h1Bit[s])};
    return table;
}
inline constexpr auto occupancyBits = makeOccupancyBits();

// What a slider on a square reaches in some occupancy: along its file and
// rank, and along its two diagonals.
struct Reach {
    Bitboard straight, diagonal;
};

// The piece types that slide along files and ranks, and along diagonals.
constexpr Bitboard slidesStraight[7] = {0, 0, ~0ull, 0, 0, ~0ull, 0};
constexpr Bitboard slidesDiagonally[7] = {0, 0, 0, 0, ~0ull, ~0ull, 0};

// A piece's attacks from s, given the reach of s, with no test of the type.
inline Bitboard pieceAttacks(Color c, PieceType t, Square s, Reach r) {
    return stepAttacks[c][t][s] | (r.straight & slidesStraight[t]) | (r.diagonal & slidesDiagonally[t]);
}

void initBitTables();
