// The evaluation's parameters beside the piece values and placement tables,
// which live with the board.
#pragma once

#include "board/values.h"

// The defaults, which start-up and every personality choice restore.
constexpr int32_t defaultControlFactor = 5;
constexpr int32_t defaultKingDangerFactor = 5;

extern int32_t controlFactor;     // "bcfactor"
extern int32_t kingDangerFactor;  // "nkfactor"
