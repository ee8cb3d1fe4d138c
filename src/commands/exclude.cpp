// "exclude MOVE", "exclude all", "include MOVE" and "include all": the root
// moves analysis leaves out. They belong to the position they were given
// in; another position (a move, a take-back, a new game) forgets them.
#include <cstring>

#include "commands/words.h"
#include "common/flags.h"
#include "io/io.h"
#include "movegen/movegen.h"
#include "notation/notation.h"
#include "search/limits.h"

namespace {

uint64_t excludedKey = 0;  // the position the choice is for
bool choosing = false;     // some move has been excluded there
Move allowed[moveListSize];
int allowedCount = 0;

bool samePosition() { return choosing && excludedKey == gameBoard.hashKey; }

void allowEveryMove() {
    allowedCount = legalMoves(gameBoard, allowed);
    excludedKey = gameBoard.hashKey;
    choosing = true;
}

bool isAllowed(Move m) {
    for (int i = 0; i < allowedCount; ++i)
        if (allowed[i] == m) return true;
    return false;
}

void changeRootMoves(const CommandWords& words, const char* line, bool include) {
    if (!gameControl.gameInProgress) return;
    if (!samePosition()) allowEveryMove();
    const char* word = words.word[1];
    if (!std::strcmp(word, "all")) {
        if (include) allowEveryMove();
        else allowedCount = 0;
    } else {
        const Move m = textToMove(gameBoard, word);
        if (!isLegalMove(gameBoard, m)) {
            char echo[echoBufferSize];
            outputf("Illegal move: %s\n", echoText(line, echo));
            return;
        }
        if (include && !isAllowed(m)) {
            allowed[allowedCount++] = m;
        } else if (!include) {
            int kept = 0;
            for (int i = 0; i < allowedCount; ++i)
                if (allowed[i] != m) allowed[kept++] = allowed[i];
            allowedCount = kept;
        }
    }
    // Analysis starts again on the moves now chosen.
    requestStop();
}

}  // namespace

void excludeCommand(const CommandWords& words, const char* line) { changeRootMoves(words, line, false); }
void includeCommand(const CommandWords& words, const char* line) { changeRootMoves(words, line, true); }

void chooseRootMoves(SearchLimits& limits) {
    limits.rootMoveCount = 0;
    if (!gameControl.analyzeMode || !samePosition()) {
        choosing = false;
        return;
    }
    Move every[moveListSize];
    if (allowedCount == legalMoves(gameBoard, every)) return;  // nothing left out
    for (int i = 0; i < allowedCount; ++i) limits.rootMoves[i] = allowed[i];
    limits.rootMoveCount = allowedCount;
    // With every move left out, a move no position has stands for none.
    if (allowedCount == 0) limits.rootMoves[limits.rootMoveCount++] = noMove;
}
