// Make and unmake under the two rule sets, and the null move. The rule set
// is a template argument, so neither handler tests the variant at run time.
#include <cstring>

#include "board/bittables.h"
#include "board/board.h"
#include "eval/values.h"

namespace {

constexpr int queenSide = 0;
constexpr int kingSide = 1;

inline void loseCastleRight(Board& b, Color c, int side) {
    if (b.castleRights[c][side]) b.toggleCastleKey(c, side);
    b.castleRights[c][side] = 0;
}

template <bool crazyhouse>
int makeWithRules(Board& b, Move m) {
    const Color s = b.sideToMove, o = otherColor(s);
    const Square f = fromSquare(m), t = toSquare(m);
    const PieceType p = movedPiece(m), q = promotionOf(m);
    const int n = b.ply;
    UndoRecord& u = b.undo[n];

    uint8_t capturedWasPromoted = 0;
    if constexpr (crazyhouse) {
        if (b.promotedBits & bitMask[t]) {
            b.promotedBits &= ~bitMask[t];
            capturedWasPromoted = 1;
        }
        if (b.promotedBits & bitMask[f]) {
            b.promotedBits &= ~bitMask[f];
            b.promotedBits |= bitMask[t];
        }
    }

    std::memcpy(u.savedCastleRights, b.castleRights, sizeof u.savedCastleRights);
    std::memcpy(u.savedAttackCount, b.attackCount, sizeof u.savedAttackCount);
    u.savedEpSquare = b.epSquare;
    u.savedKey = b.hashKey;
    if constexpr (crazyhouse) u.capturedWasPromoted = capturedWasPromoted;

    // The pawn that made the double step first steps onto the square it
    // passed, so that the capture below takes it like any other piece.
    if (p == pawn && t == b.epSquare && f != dropSquare) {
        Square victim = s == white ? b.epSquare - 1 : b.epSquare + 1;
        b.movePiece(o, pawn, victim, b.epSquare, 1, 1);
    }

    const PieceType captured = b.mailbox[t];
    u.captured = captured;

    if (f == dropSquare) {
        b.newlyAttacked[n + 1] = b.placePiece(s, p, t, 1, 1);
        b.holdings[s][p] -= 1;
        b.materialSum -= whiteSign(s) * pieceValue[p];
        b.toggleNextHoldingKey(s, p);
        b.toggleEpKey(b.epSquare);
        b.toggleEpKey(noEpSquare);
        b.epSquare = noEpSquare;
    } else {
        if (captured != noPiece) {
            Bitboard before = b.removePiece(s, p, f, 1, 1);
            b.newlyAttacked[n + 1] = ~before;
            Bitboard after = b.replacePiece(o, captured, s, p, t, 1, 1);
            b.newlyAttacked[n + 1] &= after;
            if constexpr (crazyhouse) {
                // The hand is not counted in materialSum for a capture.
                PieceType gained = capturedWasPromoted ? pawn : captured;
                b.holdings[s][gained] += 1;
                b.toggleHoldingKey(s, gained);
            }
        } else {
            b.movePiece(s, p, f, t, 1, 1);
        }

        if (q != noPiece) {
            Bitboard before = b.removePiece(s, pawn, t, 1, 1);
            b.newlyAttacked[n + 1] = ~before;
            Bitboard after = b.placePiece(s, q, t, 1, 1);
            b.newlyAttacked[n + 1] &= after;
            if constexpr (crazyhouse) b.promotedBits |= bitMask[t];
        }

        b.toggleEpKey(b.epSquare);
        b.epSquare = noEpSquare;

        if (captured == rook) {
            Square enemyKing = b.kingSquare[o];
            if (t == enemyKing + 24)
                loseCastleRight(b, o, kingSide);
            else if (t == enemyKing - 32)
                loseCastleRight(b, o, queenSide);
        }

        switch (p) {
        case king:
            if (t == f + 16)
                b.movePiece(s, rook, f + 24, f + 8, 1, 1);
            else if (t == f - 16)
                b.movePiece(s, rook, f - 32, f - 8, 1, 1);
            loseCastleRight(b, s, kingSide);
            loseCastleRight(b, s, queenSide);
            b.kingSquare[s] = t;
            break;
        case rook:
            if (s == white) {
                if (f == squareAt(0, 0)) loseCastleRight(b, white, queenSide);
                if (f == squareAt(7, 0)) loseCastleRight(b, white, kingSide);
            } else {
                if (f == squareAt(0, 7)) loseCastleRight(b, black, queenSide);
                if (f == squareAt(7, 7)) loseCastleRight(b, black, kingSide);
            }
            break;
        case pawn:
            if (t == f + 2) b.epSquare = t - 1;
            if (f == t + 2) b.epSquare = t + 1;
            break;
        default: break;
        }

        b.toggleEpKey(b.epSquare);
    }

    b.sideToMove = o;
    b.moveHistory[n] = m;
    b.ply = n + 1;
    return n + 1;
}

// Puts the pieces back with neither key nor attack work; the counts, rights,
// en-passant square and key come back from the undo record.
template <bool crazyhouse>
void unmakeWithRules(Board& b) {
    const int n = b.ply - 1;
    b.ply = n;
    b.sideToMove = otherColor(b.sideToMove);
    const Color s = b.sideToMove, o = otherColor(s);
    const Move m = b.moveHistory[n];
    const Square f = fromSquare(m), t = toSquare(m);
    const PieceType p = movedPiece(m), q = promotionOf(m);
    const UndoRecord& u = b.undo[n];

    if (f == dropSquare) {
        b.removePiece(s, p, t, 0, 0);
        b.holdings[s][p] += 1;
        b.materialSum += whiteSign(s) * pieceValue[p];
        b.epSquare = u.savedEpSquare;
        b.hashKey = u.savedKey;
        std::memcpy(b.attackCount, u.savedAttackCount, sizeof b.attackCount);
        return;
    }

    if (p == king) {
        if (t == f + 16)
            b.movePiece(s, rook, f + 8, f + 24, 0, 0);
        else if (t == f - 16)
            b.movePiece(s, rook, f - 8, f - 32, 0, 0);
        b.kingSquare[s] = f;
    }

    if (q != noPiece) {
        b.removePiece(s, q, t, 0, 0);
        b.placePiece(s, pawn, t, 0, 0);
        if constexpr (crazyhouse) b.promotedBits &= ~bitMask[t];
    }

    if constexpr (crazyhouse) {
        if (b.promotedBits & bitMask[t]) {
            b.promotedBits &= ~bitMask[t];
            b.promotedBits |= bitMask[f];
        }
    }

    if (u.captured != noPiece) {
        b.replacePiece(s, p, o, u.captured, t, 0, 0);
        b.placePiece(s, p, f, 0, 0);
        if constexpr (crazyhouse) {
            if (u.capturedWasPromoted) {
                b.holdings[s][pawn] -= 1;
                b.promotedBits |= bitMask[t];
            } else {
                b.holdings[s][u.captured] -= 1;
            }
        }
    } else {
        b.movePiece(s, p, t, f, 0, 0);
    }

    std::memcpy(b.attackCount, u.savedAttackCount, sizeof b.attackCount);
    std::memcpy(b.castleRights, u.savedCastleRights, sizeof b.castleRights);
    b.epSquare = u.savedEpSquare;
    b.hashKey = u.savedKey;

    // The captured pawn went back onto the square it had passed; it belongs behind it.
    if (u.captured == pawn && b.epSquare == t) {
        if (s == white)
            b.movePiece(black, pawn, b.epSquare, b.epSquare - 1, 0, 0);
        else
            b.movePiece(white, pawn, b.epSquare, b.epSquare + 1, 0, 0);
    }
}

static_assert(sizeof(UndoRecord::savedCastleRights) == sizeof(Board::castleRights));
static_assert(sizeof(UndoRecord::savedAttackCount) == sizeof(Board::attackCount));

}  // namespace

int crazyhouseMake(Board& b, Move m) { return makeWithRules<true>(b, m); }
void crazyhouseUnmake(Board& b) { unmakeWithRules<true>(b); }
int bughouseMake(Board& b, Move m) { return makeWithRules<false>(b, m); }
void bughouseUnmake(Board& b) { unmakeWithRules<false>(b); }

// The key is left as it is, en-passant part included: the search's null
// move only needs to pass the turn and come back. It leaves a move with no
// destination and no capture in the history, for the tests that look two
// moves back.
void Board::makeNullMove() {
    undo[ply].savedEpSquare = epSquare;
    undo[ply].captured = noPiece;
    moveHistory[ply] = noMove;
    sideToMove = otherColor(sideToMove);
    epSquare = noEpSquare;
    ply += 1;
    newlyAttacked[ply] = 0;
}

void Board::unmakeNullMove() {
    ply -= 1;
    sideToMove = otherColor(sideToMove);
    epSquare = undo[ply].savedEpSquare;
}
