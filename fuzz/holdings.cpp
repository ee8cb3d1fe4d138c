// The holdings text as a chess server sends it, on a bughouse board.
#include <cstring>
#include <string>

#include "board/board.h"
#include "commands/commands.h"
#include "common/flags.h"
#include "fuzz_engine.h"
#include "game/game.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    prepareFuzzEngine();
    startNewGame(gameBoard);
    gameBoard.useBughouseRules();
    gameControl.crazyhouseMode = 0;
    const std::string text(reinterpret_cast<const char*>(data), strnlen(reinterpret_cast<const char*>(data), size));
    const uint64_t keyBefore = gameBoard.hashKey;
    const int result = setHoldings(text.c_str());
    // Every count stays within what the keys cover; a refusal changes nothing.
    for (Color c : {white, black})
        for (PieceType t = pawn; t <= queen; ++t)
            if (gameBoard.holdings[c][t] < 0 || gameBoard.holdings[c][t] > maxHandCount) __builtin_trap();
    if (result != 0 && gameBoard.hashKey != keyBefore) __builtin_trap();
    return 0;
}
