// The test mode: the board-A moves of a game file replayed into the game
// board, the engine thinking at every position or at the one asked for,
// then the node statistics of all its searches.
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/board.h"
#include "common/flags.h"
#include "io/io.h"
#include "movegen/movegen.h"
#include "notation/notation.h"
#include "commands/commands.h"
#include "commands/reports.h"
#include "partner/partner.h"
#include "search/engine.h"
#include "search/search.h"
#include "tables/tt.h"
#include "testmodes/gamerecord.h"
#include "testmodes/testmodes.h"

namespace {

// Lines arriving during the replay must not reach the interpreter: "new" or
// "undo" would change the game board under the file's moves.
void ignoreLine(const char*) {}

int readMoveNumber(const char* text) {
    const long value = std::strtol(text, nullptr, 10);
    return value < INT_MIN ? INT_MIN : value > INT_MAX ? INT_MAX : int(value);
}

void suggestMove() {
    // With no legal move the root search would wait for input that the
    // replay never hands over.
    Move moves[moveListSize];
    if (legalMoves(gameBoard, moves) == 0) {
        output("\n\nNo legal move: nothing to suggest\n\n");
        return;
    }
    mainTable.clear();
    output("\n\n");
    Move m = noMove;
    think(engineSearch.main, engineTurnLimits, xboardObserver, m);
    char text[8];
    moveToText(m, text);
    outputf("Korvalein suggests:%s\n\n", text);
}

void printStatistics() {
    // think adds a search's counts to the totals only when the next search
    // starts; the last one counts too.
    totalSearches += engineSearch.main.counters.searches;
    totalQuiesces += engineSearch.main.counters.quiesces;
    engineSearch.main.counters.searches = engineSearch.main.counters.quiesces = 0;
    output("\n\n");
    outputf(" Searches overall: %lld\n", totalSearches);
    outputf("QSearches overall: %lld\n", totalQuiesces);
    outputf("ClockTicks       : %lld\n", totalThinkMs);
    outputf("mNPS             : %lld\n\n", (totalSearches + totalQuiesces) / (totalThinkMs + 1));
}

}  // namespace

int runTestMode(int argc, char** argv) {
    if (argc < 3 || argc > 5) {
        output("Usage:\n");
        output("korvalein test <input file> <positionNr*> <Color*>  * = optional\n");
        return 1;
    }
    FILE* file = openGameFile(argv[1], argv[2]);
    if (!file) return 1;
    const bool targeted = argc == 5;
    const int targetNumber = targeted ? readMoveNumber(argv[3]) : 0;
    const Color targetSide = targeted && !std::strcmp(argv[4], "BLACK") ? black : white;

    const LineHandler savedHandler = lineHandler;
    lineHandler = ignoreLine;
    GameText text;
    RecordReplay replay = startReplay(file);
    int status = 0;
    for (;;) {
        if (gameBoard.toMove() == white) outputf("%d.", gameBoard.ply / 2 + 1);
        const int found = nextBoardAMove(replay, text);
        if (found == replayEnded) {
            output("  EOF \n\n");
            break;
        }
        if (found == replayRefused || found == replayTooLong) {
            if (found == replayRefused) status = refusedRecordStatus;
            break;
        }
        if (found == replayOver || isCheckmate(gameBoard)) {
            printStatistics();
            break;
        }
        outputf("%s ", text);
        gameBoard.setEngineColor(gameBoard.toMove());
        if (!targeted || (targetNumber == (gameBoard.ply - 1) / 2 + 1 && gameBoard.toMove() == targetSide))
            suggestMove();
    }
    std::fclose(file);
    lineHandler = savedHandler;
    // The searches' polls started the input thread.
    stopInputThread();
    return status;
}
