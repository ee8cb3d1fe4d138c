// The xboard game's limits for the engine's turn: what "st", "sd", "level",
// "time" and "otim" and analysis have set, as the search takes them.
#include "board/board.h"
#include "board/settings.h"
#include "commands/commands.h"
#include "common/flags.h"
#include "search/limits.h"

SearchLimits engineTurnLimits() {
    SearchLimits limits;
    limits.depth = engineSettings.search.depthLimit;
    limits.moveMs = gameControl.fixedMoveMs;
    for (Color c : {white, black}) {
        limits.clockMs[c] = gameBoard.clockMs[c];
        limits.incMs[c] = gameControl.levelIncrementMs;
    }
    // "level 40 ...": the moves left in this session of the clock.
    if (gameControl.levelMoves > 0) {
        const int played = (gameBoard.ply - 1) / 2;
        limits.movesToGo = gameControl.levelMoves - played % gameControl.levelMoves;
    }
    limits.infinite = gameControl.analyzeMode != 0;
    limits.hurry = partnership.partnerAskedFast != 0;
    chooseRootMoves(limits);
    return limits;
}
