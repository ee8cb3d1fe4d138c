/*
 * Turns three hand-written diagrams into the piece-square tables in engineSettings, one set of
 * entries for each colour. Each diagram is written once, from the owner's side, and mirrored by
 * rank for the other colour while every entry is multiplied by the placement factor. The tables
 * are cleared first, so a piece type without a diagram scores zero on every square.
 */
#include "board/values.h"

namespace {

// Diagrams from the owner's side, far rank first, files a to h.
using Diagram = int32_t[8][8];

constexpr Diagram pawnBase = {
    {0, 0, 0, 0, 0, 0, 0, 0},
    {3, 4, 3, 3, 3, 3, 4, 3},
    {0, 0, 0, 3, 3, 0, 0, 0},
    {0, 0, 0, 3, 3, 0, 0, 0},
    {-2, -1, 0, 2, 2, 0, -1, -2},
    {-2, -1, 0, 0, 0, 0, -1, -2},
    {4, 6, 2, -4, -6, 4, 8, 4},
    {0, 0, 0, 0, 0, 0, 0, 0},
};

constexpr Diagram queenBase = {
    {-10, -10, -10, -10, -10, -10, -10, -10},
    {-10, -10, -10, -10, -10, -10, -10, -10},
    {-20, -20, -20, -20, -20, -20, -20, -20},
    {-20, -20, -20, -20, -20, -20, -20, -20},
    {-20, -20, -20, -20, -20, -20, -20, -20},
    {-20, -20, -20, -20, -20, -20, -20, -20},
    {-12, -12, -10, -8, -8, -10, -12, -12},
    {-16, -14, -10, -4, -8, -10, -14, -16},
};

constexpr Diagram kingBase = {
    {-10, -18, -25, -25, -25, -25, -18, -10},
    {-18, -25, -25, -25, -25, -25, -25, -18},
    {-25, -35, -35, -35, -35, -35, -35, -25},
    {-25, -35, -35, -35, -35, -35, -35, -25},
    {-18, -25, -35, -35, -35, -35, -25, -18},
    {-10, -18, -25, -25, -25, -25, -25, -10},
    {-2, -6, -11, -11, -11, -11, -6, -2},
    {1, 2, 1, 0, 1, 0, 2, 1},
};

void fillFromDiagram(PieceType t, const Diagram& base) {
    for (int row = 0; row < 8; ++row) {
        for (int file = 0; file < 8; ++file) {
            int32_t value = base[row][file] * engineSettings.board.placementFactor;
            // Row 0 is the owner's far rank, so White's rank is 7 - row and Black's is row itself:
            // the pawn diagram's 8 in row 6, file 6, lands on g2 for White and g7 for Black.
            engineSettings.board.pieceSquareTable[white][t][squareAt(file, 7 - row)] = value;
            engineSettings.board.pieceSquareTable[black][t][squareAt(file, row)] = value;
        }
    }
}

}  // namespace

// The factor must be set before the call. Boards carry a running sum of these entries, so a caller
// that rebuilds during a game must also sum them anew, as setPlacementFactor does.
void buildPieceSquareTables() {
    for (auto& colour : engineSettings.board.pieceSquareTable)
        for (auto& row : colour)
            for (int32_t& entry : row) entry = 0;
    fillFromDiagram(pawn, pawnBase);
    fillFromDiagram(queen, queenBase);
    fillFromDiagram(king, kingBase);
}
