// The evaluation's parameters beside the piece values and placement tables,
// which live with the board; all of them are part of engineSettings.
#pragma once

#include "board/settings.h"
#include "board/values.h"
