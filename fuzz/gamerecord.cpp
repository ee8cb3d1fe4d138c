// The game-record reader on arbitrary files: board A's moves read to the
// end and played into a game, as the test modes do.
#include <cstdio>
#include <cstring>

#include "board/board.h"
#include "common/flags.h"
#include "fuzz_engine.h"
#include "game/game.h"
#include "testmodes/gamerecord.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    prepareFuzzEngine();
    FILE* file = fmemopen(const_cast<uint8_t*>(data), size, "rb");
    if (!file) return 0;
    startNewGame(gameBoard);
    gameBoard.useCrazyhouseRules();
    crazyhouseMode = 1;
    GameText text;
    // Each call consumes at least one byte, so the loop ends with the file.
    for (size_t moves = 0; moves <= size; ++moves) {
        if (readGameMove(file, 'A', text) != 0 || !strcmp(text, gameOverText)) break;
        if (!isMove(playGameFileMove(text))) break;
    }
    fclose(file);
    return 0;
}
