#include "eval/eval.h"

// The evaluation the modern search calls; for now the classic one.
int evaluateModern(const Board& b) { return eval(b); }
