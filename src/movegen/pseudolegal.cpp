// The quick test of a move from the table or the killers: can the side to
// move make it here, its king's safety aside?
#include "board/bittables.h"
#include "movegen/movegen.h"

bool isPseudoLegal(const Board& b, Move m) {
    if (!isMove(m)) return false;
    const Color side = b.sideToMove;
    const Square from = fromSquare(m), to = toSquare(m);
    const PieceType piece = movedPiece(m), promotion = promotionOf(m);
    if (to >= 64 || piece < pawn || piece > king) return false;
    if (isDrop(m)) {
        if (piece == king || promotion != noPiece || b.holdings[side][piece] <= 0) return false;
        if (b.mailbox[to] != noPiece) return false;
        return piece != pawn || (pawnDropRanks & squareBit(to));
    }
    if (from >= 64 || b.mailbox[from] != piece || !(b.colorBits[side] & squareBit(from))) return false;
    if (b.colorBits[side] & squareBit(to)) return false;
    const bool capture = (b.colorBits[otherColor(side)] & squareBit(to)) != 0;
    if (piece != pawn) {
        if (promotion != noPiece) return false;
        // Castling is the king's two-file step: left to the generated lists.
        return (b.attacksFrom(piece, from) & squareBit(to)) != 0;
    }
    const int forward = side == white ? 1 : -1;
    const bool lastRank = rankOf(to) == (side == white ? 7 : 0);
    if ((promotion != noPiece) != lastRank) return false;
    if (promotion != noPiece && (promotion < rook || promotion > queen)) return false;
    if (capture) return (pawnAttacks[side][from] & squareBit(to)) != 0;
    // En passant is left to the generated lists as well.
    if (fileOf(to) != fileOf(from)) return false;
    const Bitboard occupied = b.occupied();
    if (to == from + forward) return !(occupied & squareBit(to));
    const int startRank = side == white ? 1 : 6;
    return to == from + 2 * forward && rankOf(from) == startRank && !(occupied & squareBit(from + forward)) &&
           !(occupied & squareBit(to));
}
