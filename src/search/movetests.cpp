// Small tests on the last two moves of the search board: where the search
// extends, where it reduces, where a frontier node may stand pat, and how
// much a bughouse mate is worth.
#include "board/values.h"
#include "common/flags.h"
#include "search/search.h"

namespace {

// A move of the board's history as the tests see it. A move that was never
// made (before the game's first move) or a null move counts as one with no
// destination, no capture and no newly attacked squares.
struct PastMove {
    Square to;           // -1 for none
    PieceType captured;
    Bitboard newlyAttacked;
};

// The game's first move is stored at ply 1.
constexpr int firstMovePly = 1;

PastMove pastMove(const Board& b, int back) {
    const int index = b.ply - back;
    if (index < firstMovePly || !isMove(b.moveHistory[index])) return {-1, noPiece, 0};
    return {toSquare(b.moveHistory[index]), b.undo[index].captured, b.newlyAttacked[index + 1]};
}

}  // namespace

int isRecapture(const Board& b) {
    const PastMove m1 = pastMove(b, 1);
    if (m1.captured == noPiece) return 0;
    const PastMove m2 = pastMove(b, 2);
    if (m1.to != m2.to) return 0;
    // Nothing else of the recapturing side covers the square.
    if (b.attackCount[b.notToMove()][m1.to] == 0) return 1;
    return b.inCheckAt[b.ply - 1] && m2.captured != noPiece ? 1 : 0;
}

int standPatAllowed(const Board& b) {
    const PastMove m1 = pastMove(b, 1), m2 = pastMove(b, 2);
    if (m1.to != m2.to) return 1;
    return engineSettings.board.pieceValue[m2.captured] > engineSettings.board.pieceValue[m1.captured] - 50 ? 1 : 0;
}

int isThreatMove(const Board& b, Square to) {
    const PastMove m1 = pastMove(b, 1);
    if (m1.captured != noPiece) return 1;
    const Color s = b.notToMove(), o = b.toMove();
    if (b.attackCount[o][to] > b.attackCount[s][to]) return 0;
    if (b.mailbox[to] == queen && b.attackCount[o][to] != 0) return 0;
    const int gain = b.bestCaptureGain[b.ply - 1];
    const int movedValue = engineSettings.board.pieceValue[b.mailbox[to]];
    for (Bitboard targets = m1.newlyAttacked & b.colorBits[o]; targets;) {
        const Square t = popLowest(targets);
        const int value = engineSettings.board.pieceValue[b.mailbox[t]];
        if (b.attackCount[o][t] == 0 && b.attackCount[s][t] == 1 && value > gain + 20) return 1;
        if (value > gain + movedValue + 20) return 1;
    }
    return 0;
}

int isEscapeOrDefence(const Board& b, Square from, Square to) {
    const PastMove m1 = pastMove(b, 1), m2 = pastMove(b, 2);
    const Color s = b.notToMove(), o = b.toMove();
    const int16_t* ours = b.attackCount[s];
    const int16_t* theirs = b.attackCount[o];
    // A dropped piece stood nowhere before, so it escapes nothing.
    if (from != dropSquare && (m2.newlyAttacked & squareBit(from)) &&
        theirs[from] - ours[from] >= theirs[to] - ours[to])
        return 1;

    Bitboard defended = m2.newlyAttacked & m1.newlyAttacked & b.colorBits[s];
    if (!defended || theirs[to] != 0) return 0;
    const int movedValue = engineSettings.board.pieceValue[movedPiece(b.moveHistory[b.ply - 1])];
    while (defended) {
        const Square t = popLowest(defended);
        if (ours[t] == 1 && theirs[t] == 1 && engineSettings.board.pieceValue[b.mailbox[t]] + 20 < movedValue) return 1;
    }
    return 0;
}

int mateHandBonus(const Board& b, const PartnerContext& partner) {
    if (!b.isBughouse() || !partner.mayStillSend()) return 0;
    const Color mater = b.notToMove();
    int bonus = 0;
    for (PieceType t : {rook, knight, pawn})
        if (b.holdings[mater][t] == 0) bonus += engineSettings.board.pieceValue[t];
    return bonus;
}

int matedOrAwaitingScore(const Board& b, int mated, const PartnerContext& partner) {
    if (!b.isBughouse() || b.unblockableCheck()) return mated + mateHandBonus(b, partner);
    return awaitingPieceScore;
}
