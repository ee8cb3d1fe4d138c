#include "tables/learn.h"

#include "board/board.h"

int learnProbe(const Board&) { return 0; }
