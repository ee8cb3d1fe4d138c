/*
 * Reports 1 once the turn's elapsed milliseconds reach the search's limit.
 */
#include "board/board.h"
#include "common/flags.h"
#include "io/io.h"

int timeIsUp(const Board& b) { return double(nowMs()) - b.turnStartMs >= searchControl.timeLimit ? 1 : 0; }
