/*
 * Fills the tables that let attack lookups replace walks over the board. initBitTables must run
 * before the lookups, and its own order counts: the step tables come first because the paths read
 * knightAttacks and the zones read kingAttacks. Line attacks are walked once for each square and
 * 8-bit pattern, with positionInLine giving the same bit order as the packed sets. Squares run up
 * the files, so s + 1 is one rank up and s + 8 one file to the right.
 */
#include "board/bittables.h"

Bitboard bitMask[65];
Bitboard pawnAttacks[2][64];
Bitboard knightAttacks[64];
Bitboard kingAttacks[64];
Bitboard orthogonalNeighbours[64];
Bitboard diagonalNeighbours[64];
Bitboard stepAttacks[2][7][64];

Bitboard fileAttacks[64][256];
Bitboard rankAttacks[64][256];
Bitboard a1h8Attacks[64][256];
Bitboard a8h1Attacks[64][256];

int32_t lineKind[64][64];
Bitboard pathTo[64][64];
Bitboard beyond[64][64];
Bitboard kingZone[64][2];

// The packing must give every square its own bit, with no diagonal run
// crossing the two 32-bit halves, or the 8-bit windows read the wrong squares.
constexpr bool packingIsSound(const int32_t (&bit)[64], const int32_t (&shift)[64]) {
    Bitboard seen = 0;
    for (Square s = 0; s < 64; ++s) {
        // In order: the square's bit lies at or after its window's start, within the window's 8
        // bits, and in the same 32-bit half.
        if (bit[s] < shift[s] || bit[s] - shift[s] > 7 || (bit[s] >> 5) != (shift[s] >> 5)) return false;
        seen |= Bitboard(1) << bit[s];
    }
    // 64 squares fill 64 bits only when no two share one.
    return seen == ~Bitboard(0);
}
static_assert(packingIsSound(a8h1Bit, a8h1Shift) && packingIsSound(a1h8Bit, a1h8Shift));
// Diagonal 7 starts at bit 32 and counts by rank, so a8 is 32 + 7 = 39 and h1 is 32.
static_assert(a8h1Bit[squareAt(0, 7)] == 39 && a8h1Bit[squareAt(7, 0)] == 32);
static_assert(a1h8Bit[squareAt(0, 0)] == 32 && a1h8Bit[squareAt(7, 7)] == 39);
static_assert(a1h8Shift[squareAt(7, 0)] == 0 && a8h1Shift[squareAt(7, 7)] == 63);

namespace {

struct Step {
    int file, rank;
};

constexpr Step orthogonalSteps[4] = {{-1, 0}, {0, -1}, {0, 1}, {1, 0}};
constexpr Step diagonalSteps[4] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
constexpr Step knightSteps[8] = {{-2, -1}, {-2, 1}, {-1, -2}, {-1, 2}, {1, -2}, {1, 2}, {2, -1}, {2, 1}};

constexpr bool onBoard(int file, int rank) { return file >= 0 && file < 8 && rank >= 0 && rank < 8; }

template <int count>
Bitboard stepTargets(Square s, const Step (&steps)[count]) {
    Bitboard result = 0;
    for (const Step& step : steps) {
        int f = fileOf(s) + step.file, r = rankOf(s) + step.rank;
        if (onBoard(f, r)) result |= squareBit(squareAt(f, r));
    }
    return result;
}

// The lines through a square, each with its two directions and the index
// of a square inside the line's 8-bit pattern.
enum Line { fileLine, rankLine, a1h8Line, a8h1Line };

constexpr Step lineSteps[4][2] = {
    {{0, 1}, {0, -1}},   // file: up and down
    {{1, 0}, {-1, 0}},   // rank: right and left
    {{1, 1}, {-1, -1}},  // a1-h8 diagonal
    {{1, -1}, {-1, 1}},  // a8-h1 diagonal
};

int positionInLine(Line line, Square s) {
    switch (line) {
    case fileLine: return rankOf(s);
    case rankLine: return fileOf(s);
    case a1h8Line: {
        int k = a1h8DiagonalOf(s);
        // Diagonals past 7 begin above the first rank, so the offset makes their lowest square bit
        // 0: a2 and b3 are on diagonal 8 and get 0 and 1. This must agree with diagonalBit, which
        // packs the sets.
        return rankOf(s) - (k > 7 ? k - 7 : 0);
    }
    case a8h1Line: {
        int k = a8h1DiagonalOf(s);
        return rankOf(s) - (k > 7 ? k - 7 : 0);
    }
    }
    return 0;
}

Bitboard lineAttack(Line line, Square s, int pattern) {
    Bitboard result = 0;
    for (const Step& step : lineSteps[line]) {
        int f = fileOf(s) + step.file, r = rankOf(s) + step.rank;
        while (onBoard(f, r)) {
            Square q = squareAt(f, r);
            result |= squareBit(q);
            // The blocker is added before this test, so its square counts as attacked whatever its
            // colour: from a1 with bit 2 set, the file gives a2 and a3. The bit of s itself is not
            // read.
            if (pattern & (1 << positionInLine(line, q))) break;
            f += step.file;
            r += step.rank;
        }
    }
    return result;
}

// The squares from a (excluded) stepping by (df, dr) up to b (included),
// and the squares past b up to the edge.
void fillRay(Square a, Square b, int df, int dr) {
    int f = fileOf(a) + df, r = rankOf(a) + dr;
    bool past = false;
    while (onBoard(f, r)) {
        Square q = squareAt(f, r);
        if (past) {
            beyond[a][b] |= squareBit(q);
        } else {
            pathTo[a][b] |= squareBit(q);
            if (q == b) past = true;
        }
        f += df;
        r += dr;
    }
}

int sign(int x) { return (x > 0) - (x < 0); }

}  // namespace

void initBitTables() {
    for (Square s = 0; s < 64; ++s) bitMask[s] = squareBit(s);
    bitMask[dropSquare] = 0;

    for (Square s = 0; s < 64; ++s) {
        // Index arithmetic only: the last rank's entries wrap onto the first
        // rank of the next files, which the promotion step relies on
        // subtracting exactly as it was added.
        bool hFile = fileOf(s) == 7, aFile = fileOf(s) == 0;
        pawnAttacks[white][s] = pawnAttacks[black][s] = 0;
        // The index test is needed besides the file test: g8 is 55, and 55 + 9 = 64 is off the
        // board.
        if (!hFile && s + 9 < 64) pawnAttacks[white][s] |= squareBit(s + 9);
        if (!aFile && s - 7 >= 0) pawnAttacks[white][s] |= squareBit(s - 7);
        if (!hFile && s + 7 < 64) pawnAttacks[black][s] |= squareBit(s + 7);
        if (!aFile && s - 9 >= 0) pawnAttacks[black][s] |= squareBit(s - 9);

        diagonalNeighbours[s] = stepTargets(s, diagonalSteps);
        orthogonalNeighbours[s] = stepTargets(s, orthogonalSteps);
        kingAttacks[s] = diagonalNeighbours[s] | orthogonalNeighbours[s];
        knightAttacks[s] = stepTargets(s, knightSteps);
        for (Color c = white; c <= black; ++c) {
            stepAttacks[c][pawn][s] = pawnAttacks[c][s];
            stepAttacks[c][knight][s] = knightAttacks[s];
            stepAttacks[c][king][s] = kingAttacks[s];
        }
    }

    for (Square s = 0; s < 64; ++s) {
        for (int p = 0; p < 256; ++p) {
            fileAttacks[s][p] = lineAttack(fileLine, s, p);
            rankAttacks[s][p] = lineAttack(rankLine, s, p);
            a1h8Attacks[s][p] = lineAttack(a1h8Line, s, p);
            a8h1Attacks[s][p] = lineAttack(a8h1Line, s, p);
        }
    }

    for (Square a = 0; a < 64; ++a) {
        for (Square b = 0; b < 64; ++b) {
            lineKind[a][b] = 0;
            pathTo[a][b] = beyond[a][b] = 0;
            int df = fileOf(b) - fileOf(a), dr = rankOf(b) - rankOf(a);
            if (a == b) continue;
            if (df == 0 || dr == 0) {
                lineKind[a][b] = rook;
            } else if (dr == df || dr == -df) {
                lineKind[a][b] = bishop;
            } else {
                // A knight's jump has no squares between, so its path is the target alone and
                // beyond stays empty.
                if (knightAttacks[a] & squareBit(b)) pathTo[a][b] = squareBit(b);
                continue;
            }
            // The signs give the unit step that reaches b: a1 to d4 has df = dr = 3, so b2, c3 and
            // d4 become the path and e5 to h8 lie beyond.
            fillRay(a, b, sign(df), sign(dr));
        }
    }

    for (Square s = 0; s < 64; ++s) {
        kingZone[s][white] = kingAttacks[s];
        kingZone[s][black] = kingAttacks[s];
        // The zone adds the neighbours of the square one rank ahead, which include the king's own
        // square: a white king on g1 gets the nine squares from f1 to h3. On the far rank nothing
        // is added.
        if (rankOf(s) != 7) kingZone[s][white] |= kingAttacks[s + 1];
        if (rankOf(s) != 0) kingZone[s][black] |= kingAttacks[s - 1];
    }
}
