/*
 * Binds the main search to the engine's globals; engineShared comes first because mainSearch's
 * constructor reads its references.
 */
#include "search/thread.h"

#include "common/flags.h"

SharedSearch engineShared{mainTable, searchControl.stopSearch, searchControl.timeLimit};
SearchThread mainSearch(engineShared, true);

void SearchThread::reset(const Board& game) {
    takeBoard(game);
    counters = {};
}

void SearchThread::takeBoard(const Board& game) {
    game.copyTo(board);
    board.setInCheckAt(0);
}
