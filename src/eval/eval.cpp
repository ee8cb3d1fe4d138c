/*
 * Scores a position by a sum of terms taken from White's side and turned to the side to move only
 * at the end of eval. Material and placement arrive as running sums on the board, while centre
 * control and king danger are worked out from its attack counts. Each king's danger is multiplied
 * by a factor from the enemy hand, so pieces ready to drop magnify a weakness already there.
 */
#include "eval/eval.h"

#include <cstdio>

#include "board/bittables.h"
#include "board/values.h"
#include "movegen/movegen.h"

namespace {

// Files c to g: squares 16 to 55.
constexpr Square centreFirst = squareAt(2, 0);
constexpr Square centreEnd = squareAt(7, 0);

constexpr int maxHandFactor = 12;

}  // namespace

int centreControl(const Board& b) {
    int sum = 0;
    for (Square s = centreFirst; s < centreEnd; ++s) sum += b.attackCount[white][s] - b.attackCount[black][s];
    return engineSettings.eval.controlFactor * sum;
}

int handFactor(const Board& b, Color c) {
    int worth = 0;
    for (PieceType t = pawn; t <= king; ++t) worth += b.holdings[c][t] * engineSettings.board.pieceValue[t];
    int factor = worth / 80 + 2;
    // Whole steps of 80 above a base of 2: a worth of 400 gives 7, and 800 or more gives 12.
    return factor >= maxHandFactor ? maxHandFactor : factor;
}

int kingDanger(const Board& b, Color c) {
    const Color o = otherColor(c);
    const Square k = b.kingSquare[c];
    const int32_t* kingTable = engineSettings.board.pieceSquareTable[c][king];
    int total = 0, relief = 0;
    // Each step adds a quarter of the running total, so the squares are
    // visited in increasing order.
    for (Bitboard zone = kingZone[k][c]; zone;) {
        const Square s = popLowest(zone);
        const int a = b.attackCount[o][s], d = b.attackCount[c][s];
        const int diff = a - d;
        const bool empty = b.mailbox[s] == noPiece;
        if (diff >= 0) {
            // The quarter is an integer division, so it adds nothing below 4. From a total of 8,
            // an empty square attacked once more than covered gives 8 + 2 + 1 + 2 = 13.
            total += total / 4 + diff + (empty ? 2 : 1);
        } else if (diff == -1 && empty && kingTable[s] + 10 < kingTable[k]) {
            // Covered once more than attacked, but a much worse home for the king.
            total += total / 4 + 1;
        }
        // Relief is kept apart from the running total so that it does not shrink the quarters
        // added later.
        if (a == 0 && d > 1 && empty) relief += d;
    }
    const int danger = total - relief;
    return danger > 0 ? danger * engineSettings.eval.kingDangerFactor : 0;
}

int handGapTerm(const Board& b, const PartnerContext& partner) {
    // Only while pieces may still arrive from the partner's board.
    if (!b.isBughouse() || !partner.mayStillSend()) return 0;
    int term = 0;
    for (PieceType t : {rook, knight, pawn}) {
        if (b.holdings[black][t] == 0) term += engineSettings.board.pieceValue[t];
        if (b.holdings[white][t] == 0) term -= engineSettings.board.pieceValue[t];
    }
    return term;
}

int eval(const Board& b, const PartnerContext& partner) {
    const int e = centreControl(b) + b.materialSum + b.placementSum +
                  kingDanger(b, black) * handFactor(b, white) - kingDanger(b, white) * handFactor(b, black) +
                  handGapTerm(b, partner);
    return b.sideToMove == white ? e : -e;
}

void evalBreakdown(Board& b, char* text, size_t size) {
    if (isCheckmate(b)) {
        snprintf(text, size, "#");
        return;
    }
    // Signed for engineColor, not the side to move; the hand gap term counts in eval but is not
    // printed.
    const int sign = b.engineColor == white ? 1 : -1;
    snprintf(text, size, "(M: %+i D: %+i C: %+i KW: %+i KB: %+i )", sign * b.materialSum, sign * b.placementSum,
             sign * centreControl(b), sign * -(handFactor(b, black) * kingDanger(b, white)),
             sign * handFactor(b, white) * kingDanger(b, black));
}
