// The learn table: values that earlier games taught for positions.
#pragma once

class Board;

// The learned value of the board's position, 0 when it has none.
int learnProbe(const Board& b);
