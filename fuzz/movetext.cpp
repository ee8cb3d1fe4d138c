// Move text read on positions reached by random legal moves: the first
// bytes choose the variant and the moves, the rest is the text.
#include <cstring>
#include <string>

#include "board/board.h"
#include "common/flags.h"
#include "fuzz_engine.h"
#include "game/game.h"
#include "movegen/movegen.h"
#include "notation/notation.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    prepareFuzzEngine();
    if (size < 2) return 0;
    const bool bughouse = data[0] & 1;
    startNewGame(gameBoard);
    if (bughouse) gameBoard.useBughouseRules();
    else gameBoard.useCrazyhouseRules();
    gameControl.crazyhouseMode = bughouse ? 0 : 1;
    seedRandom(data[1]);
    const int plies = data[0] >> 1;
    for (int i = 0; i < plies; ++i) {
        Move moves[moveListSize];
        const int n = legalMoves(gameBoard, moves);
        if (n == 0) break;
        gameBoard.makeMove(moves[drawRandom() % n]);
    }
    const char* text = reinterpret_cast<const char*>(data + 2);
    const std::string move(text, strnlen(text, size - 2));
    const Move m = textToMove(gameBoard, move.c_str());
    if (isMove(m) && isLegalMove(gameBoard, m)) {
        const uint64_t key = gameBoard.hashKey;
        gameBoard.makeMove(m);
        char written[8];
        moveToText(m, written);
        gameBoard.unmakeMove();
        // What was read is written back as a move the board reads the same.
        if (gameBoard.hashKey != key || textToMove(gameBoard, written) != m) __builtin_trap();
    }
    return 0;
}
