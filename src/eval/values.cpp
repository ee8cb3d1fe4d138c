#include "eval/values.h"

int32_t pieceValue[7] = {0, 100, 200, 192, 195, 390, 0};
int32_t pieceSquareTable[2][7][64];
int32_t placementFactor = 3;
int32_t controlFactor = 5;
int32_t kingDangerFactor = 5;

void buildPieceSquareTables() {}
