// The bughouse hands as the chess server reports them.
#include <cstring>

#include "board/board.h"
#include "commands/commands.h"
#include "notation/notation.h"

int setHoldings(const char* text) {
    int counts[2][queen + 1] = {};
    const char* p = text;
    for (Color c : {white, black}) {
        p = strchr(p, '[');
        if (!p) return -1;
        for (++p; *p != ']'; ++p) {
            // A king letter, a digit or any other character stops the command.
            const PieceType t = charToPiece(*p);
            if (t == noPiece || t == king) return -1;
            // Hand keys stop at 16 of a kind; no legal game gets further.
            if (++counts[c][t] > maxHandCount) return -1;
        }
        ++p;
    }
    for (Color c : {white, black})
        for (PieceType t = pawn; t <= queen; ++t) gameBoard.setHoldingCount(c, t, counts[c][t]);
    return 0;
}
