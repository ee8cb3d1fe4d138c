// Every move of the game enters gameBoard here and every take-back leaves it here.
#include "board/bittables.h"
#include "driver/state.h"
#include "game/game.h"
#include "io/io.h"
#include "movegen/movegen.h"
#include "tables/tt.h"

namespace {

// The bughouse handlers leave promotedBits alone and playMove brings it up
// to date; so that a take-back can restore it, the set before each game
// move is kept here, by the ply the move was made at.
Bitboard promotedBefore[historySize];

void trackPromotions(Board& b, Move m) {
    const Square from = fromSquare(m), to = toSquare(m);
    if (b.promotedBits & bitMask[to]) b.promotedBits &= ~bitMask[to];
    if (b.promotedBits & bitMask[from]) {
        b.promotedBits &= ~bitMask[from];
        b.promotedBits |= bitMask[to];
    }
    if (promotionOf(m) != noPiece) b.promotedBits |= bitMask[to];
}

}  // namespace

int playMove(Board& b, Move m, int announce) {
    // The plies past the game bound are the search's room below the game.
    if (b.ply >= maxGamePly) return -1;
    if (!isLegalMove(b, m)) return -1;
    promotedBefore[b.ply] = b.promotedBits;
    b.makeMove(m);
    if (!crazyhouseMode) trackPromotions(b, m);
    if (announce == 1) giveMove(m);
    if (!analyzeMode && isCheckmate(b)) {
        forceMode = 1;
        printResult(b.sideToMove == white ? blackMates : whiteMates);
        gameInProgress = 0;
    }
    b.startTurnClock();
    advanceTtAge();
    return 0;
}

int takeBack(Board& b) {
    if (b.ply <= 1) return -1;
    // Unmake takes the mover to be the side not to move; "white" and "black"
    // may have changed that since. The piece on the last move's destination
    // belongs to the side that played it.
    const Square to = toSquare(b.moveHistory[b.ply - 1]);
    const Color mover = (b.colorBits[white] & squareBit(to)) ? white : black;
    b.sideToMove = otherColor(mover);
    b.unmakeMove();
    if (!crazyhouseMode) b.promotedBits = promotedBefore[b.ply];
    b.startTurnClock();
    retreatTtAge();
    return 0;
}
