// The scaled placement tables; the piece values and the tables themselves
// are part of engineSettings (board/settings.h), read directly by index.
#pragma once

#include "board/settings.h"
#include "board/types.h"

// Fills the placement tables from their diagrams scaled by engineSettings.board.placementFactor.
void buildPieceSquareTables();
