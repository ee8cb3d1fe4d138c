#include "search/thread.h"

void SearchThread::reset(const Board& game) {
    takeBoard(game);
    counters = {};
}

void SearchThread::takeBoard(const Board& game) {
    game.copyTo(board);
    board.setInCheckAt(0);
}
