// Whole command sessions through the interpreter: a new game of either
// variant in force mode, then arbitrary lines. With searches allowed (the
// second target), the engine takes its turn after every line in crazyhouse
// at a depth of at most three iterations.
#include "board/board.h"
#include "board/settings.h"
#include "commands/commands.h"
#include "commands/reports.h"
#include "common/flags.h"
#include "fuzz_engine.h"
#include "game/game.h"
#include "movegen/movegen.h"
#include "partner/partner.h"
#include "search/engine.h"
#include "search/search.h"

#ifndef KV_FUZZ_SEARCH
#define KV_FUZZ_SEARCH 0
#endif

namespace {

// The engine's turn as the main loop takes it, kept short and kept away
// from every wait for input: bughouse sitting, positions without moves and
// analysis at its depth limit would wait for the interface.
void engineTurn() {
    if (!gameControl.gameInProgress || gameControl.forceMode || gameControl.analyzeMode || !gameControl.crazyhouseMode)
        return;
    if (gameBoard.sideToMove != gameBoard.engineColor) return;
    Move moves[moveListSize];
    if (legalMoves(gameBoard, moves) == 0) return;
    if (engineSettings.search.depthLimit < 1 || engineSettings.search.depthLimit > 3) engineSettings.search.depthLimit = 3;
    Move m = noMove;
    think(engineSearch.main, engineTurnLimits, xboardObserver, m);
    if (isMove(m) && gameControl.gameInProgress && !gameControl.forceMode) playMove(gameBoard, m, Announce::yes);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    prepareFuzzEngine();
    if (size == 0) return 0;
    parseCommand(data[0] & 1 ? "variant bughouse" : "variant crazyhouse");
    parseCommand("force");
    for (const std::string& line : ringLines(data + 1, size - 1)) {
        if (leavesTheSession(line)) continue;
        parseCommand(line.c_str());
        if (KV_FUZZ_SEARCH) engineTurn();
    }
    return 0;
}
