// The bughouse hands as the chess server reports them.
#include <cstring>

#include "board/board.h"
#include "commands/commands.h"

namespace {

PieceType handPiece(char c) {
    switch (c) {
        case 'P': case 'p': return pawn;
        case 'R': case 'r': return rook;
        case 'N': case 'n': return knight;
        case 'B': case 'b': return bishop;
        case 'Q': case 'q': return queen;
        default: return noPiece;
    }
}

}  // namespace

int setHoldings(const char* text) {
    int counts[2][queen + 1] = {};
    const char* p = text;
    for (Color c : {white, black}) {
        p = strchr(p, '[');
        if (!p) return -1;
        for (++p; *p != ']'; ++p) {
            const PieceType t = handPiece(*p);
            if (t == noPiece) return -1;
            // Hand keys stop at 16 of a kind; no legal game gets further.
            if (++counts[c][t] > maxHandCount) return -1;
        }
        ++p;
    }
    for (Color c : {white, black})
        for (PieceType t = pawn; t <= queen; ++t) gameBoard.setHoldingCount(c, t, counts[c][t]);
    return 0;
}
