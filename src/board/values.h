// Piece values and the scaled placement tables, read directly by index.
// They live with the board because make and unmake keep running sums of
// them (materialSum, placementSum); the evaluation reads the same tables.
#pragma once

#include "board/types.h"

// The defaults, which start-up and every personality choice restore.
constexpr int32_t defaultPieceValue[7] = {0, 100, 200, 192, 195, 390, 0};
constexpr int32_t defaultPlacementFactor = 3;

// Indexed by piece type; entries 0 and 6 (empty square, king) stay 0.
extern int32_t pieceValue[7];
// [colour][piece type][square]; only pawns, queens and kings have entries.
extern int32_t pieceSquareTable[2][7][64];

extern int32_t placementFactor;   // "defactor"

// Fills the placement tables from their diagrams scaled by placementFactor.
void buildPieceSquareTables();
