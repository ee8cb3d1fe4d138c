// Every move of the game enters gameBoard here and every take-back leaves it here.
#include "board/bittables.h"
#include "common/flags.h"
#include "game/game.h"
#include "io/io.h"
#include "movegen/movegen.h"
#include "tables/tt.h"

namespace {

// The bughouse handlers leave promotedBits alone and playMove brings it up
// to date; so that a take-back can restore it, the set before each game
// move is kept here, by the ply the move was made at.
Bitboard promotedBefore[historySize];
// The bughouse hands right after each game move, by the same ply: the
// server reports new hands between moves, but unmake brings back the key of
// the hands the move was made with.
Holdings handsAfter[historySize];
uint32_t moveSerial = 0;

void copyHands(Holdings& to, const Holdings& from) {
    for (Color c : {white, black})
        for (PieceType t = pawn; t <= queen; ++t) to[c][t] = from[c][t];
}

// Hand keys stop at maxHandCount pieces of a kind; the holding command
// refuses more, and so does a take-back.
void setHands(Board& b, const Holdings& hands) {
    for (Color c : {white, black}) {
        for (PieceType t = pawn; t <= queen; ++t) {
            int count = hands[c][t];
            if (count < 0) count = 0;
            if (count > maxHandCount) count = maxHandCount;
            b.setHoldingCount(c, t, count);
        }
    }
}

void trackPromotions(Board& b, Move m) {
    const Square from = fromSquare(m), to = toSquare(m);
    b.promotedBits &= ~bitMask[to];  // a promoted piece was captured there
    if (b.promotedBits & bitMask[from]) {
        b.promotedBits &= ~bitMask[from];
        b.promotedBits |= bitMask[to];
    }
    if (promotionOf(m) != noPiece) b.promotedBits |= bitMask[to];
}

}  // namespace

int playMove(Board& b, Move m, Announce announce) {
    // The plies past the game bound are the search's room below the game.
    if (b.ply >= maxGamePly) return -1;
    if (!isLegalMove(b, m)) return -1;
    promotedBefore[b.ply] = b.promotedBits;
    b.makeMove(m);
    if (!gameControl.crazyhouseMode) {
        copyHands(handsAfter[b.ply - 1], b.holdings);
        trackPromotions(b, m);
    }
    if (announce == Announce::yes) giveMove(m);
    if (!gameControl.analyzeMode && isCheckmate(b)) {
        gameControl.forceMode = 1;
        printResult(b.sideToMove == white ? blackMates : whiteMates);
        gameControl.gameInProgress = 0;
    }
    b.startTurnClock();
    mainTable.advanceAge();
    ++moveSerial;
    return 0;
}

uint32_t gameMoveSerial() { return moveSerial; }

int takeBack(Board& b) {
    if (b.ply <= 1) return -1;
    // Unmake takes the mover to be the side not to move; "white" and "black"
    // may have changed that since. The piece on the last move's destination
    // belongs to the side that played it.
    const Square to = toSquare(b.moveHistory[b.ply - 1]);
    const Color mover = (b.colorBits[white] & squareBit(to)) ? white : black;
    b.sideToMove = otherColor(mover);
    if (gameControl.crazyhouseMode) {
        b.unmakeMove();
    } else {
        // Back to the hands the move left, so that unmake meets the key it
        // expects; then the reported hands stand again, with the piece a
        // drop took out of them.
        const Holdings& after = handsAfter[b.ply - 1];
        Holdings hands;
        copyHands(hands, b.holdings);
        setHands(b, after);
        b.unmakeMove();
        for (Color c : {white, black})
            for (PieceType t = pawn; t <= queen; ++t) hands[c][t] += b.holdings[c][t] - after[c][t];
        setHands(b, hands);
        b.promotedBits = promotedBefore[b.ply];
    }
    b.startTurnClock();
    mainTable.retreatAge();
    ++moveSerial;
    return 0;
}
