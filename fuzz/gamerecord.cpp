// The game-record reader on arbitrary files: the record replayed to its
// end, one board or two, as the test modes do.
#include <cstdio>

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
    RecordReplay replay = startReplay(file);
    GameText text;
    // Each call consumes at least one byte, so the loop ends with the file.
    for (size_t moves = 0; moves <= size; ++moves)
        if (nextBoardAMove(replay, text) != replayPlayed) break;
    fclose(file);
    return 0;
}
