// Make and unmake under the two rule sets, and the null move. The rule set
// is a template argument, so neither handler tests the variant at run time.
#include <cstring>

#include "board/bittables.h"
#include "board/board.h"
#include "board/values.h"

namespace {

constexpr int queenSide = 0;
constexpr int kingSide = 1;

constexpr PieceChange pieceChange(Color c, PieceType t, Square from, Square to) {
    return {uint8_t(c), uint8_t(t), uint8_t(from), uint8_t(to)};
}
constexpr HandChange handChange(Color c, PieceType t, int before, int after) {
    return {uint8_t(c), uint8_t(t), uint8_t(before), uint8_t(after)};
}

inline void loseCastleRight(Board& b, Color c, int side) {
    if (b.castleRights[c][side]) b.toggleCastleKey(c, side);
    b.castleRights[c][side] = 0;
}

// The steps that follow the piece's own move in the few moves that have
// them: the promotion on the last rank, the rook's move when castling.
template <bool crazyhouse>
void finishSpecialMove(Board& b, Move m, BoardChanges& changes) {
    const Color s = otherColor(b.sideToMove);
    const Square f = fromSquare(m), t = toSquare(m);
    const PieceType q = promotionOf(m);
    if (q != noPiece) {
        // The pawn leaves the board, the new piece comes from nowhere.
        changes.pieces[0].to = offBoard;
        changes.pieces[changes.pieceCount++] = pieceChange(s, q, offBoard, t);
        const Bitboard before = b.removePiece(s, pawn, t, UpdateKey::yes, UpdateAttacks::yes);
        b.newlyAttacked[b.ply + 1] = b.placePiece(s, q, t, UpdateKey::yes, UpdateAttacks::yes) & ~before;
        if constexpr (crazyhouse) b.promotedBits |= bitMask[t];
    } else if (t == f + 16) {
        b.movePiece(s, rook, f + 24, f + 8, UpdateKey::yes, UpdateAttacks::yes);
        changes.pieces[changes.pieceCount++] = pieceChange(s, rook, f + 24, f + 8);
    } else {
        b.movePiece(s, rook, f - 32, f - 8, UpdateKey::yes, UpdateAttacks::yes);
        changes.pieces[changes.pieceCount++] = pieceChange(s, rook, f - 32, f - 8);
    }
}

constexpr bool isCastling(Move m) {
    return movedPiece(m) == king && (toSquare(m) == fromSquare(m) + 16 || toSquare(m) + 16 == fromSquare(m));
}

// Everything but the pieces is brought up to date first, so that little
// has to be kept across the pieces' moves.
template <bool crazyhouse>
int makeWithRules(Board& b, Move m) {
    const Color s = b.sideToMove, o = otherColor(s);
    const Square f = fromSquare(m), t = toSquare(m);
    const PieceType p = movedPiece(m);
    const int n = b.ply;
    UndoRecord& u = b.undo[n];

    uint8_t capturedWasPromoted = 0;
    if constexpr (crazyhouse) {
        // A captured piece takes its mark off the board, a moving one takes it along.
        if (const Bitboard marked = b.promotedBits) {
            const Bitboard carried = marked & bitMask[f];
            capturedWasPromoted = uint8_t((marked >> t) & 1);
            b.promotedBits = (marked & ~bitMask[t] & ~carried) | (carried ? bitMask[t] : 0);
        }
    }

    std::memcpy(u.savedCastleRights, b.castleRights, sizeof u.savedCastleRights);
    u.savedEpSquare = b.epSquare;
    u.savedKey = b.hashKey;
    if constexpr (crazyhouse) u.capturedWasPromoted = capturedWasPromoted;
    b.sideToMove = o;
    b.moveHistory[n] = m;

    if (f == dropSquare) {
        u.captured = b.mailbox[t];
        b.holdings[s][p] -= 1;
        u.changes.pieceCount = 1;
        u.changes.pieces[0] = pieceChange(s, p, offBoard, t);
        u.changes.hand = handChange(s, p, b.holdings[s][p] + 1, b.holdings[s][p]);
        b.materialSum -= whiteSign(s) * engineSettings.board.pieceValue[p];
        b.toggleNextHoldingKey(s, p);
        b.hashKey ^= epKey[b.epSquare] ^ epKey[noEpSquare];
        b.epSquare = noEpSquare;
        b.newlyAttacked[n + 1] = b.placePiece(s, p, t, UpdateKey::yes, UpdateAttacks::yes, &u);
        b.ply = n + 1;
        return n + 1;
    }

    // An en-passant capture records the pawn it takes.
    const bool enPassant = p == pawn && t == b.epSquare;
    const PieceType captured = enPassant ? pawn : b.mailbox[t];
    const Square capturedOn = enPassant ? (s == white ? t - 1 : t + 1) : t;
    u.captured = captured;
    BoardChanges& changes = u.changes;
    changes.pieces[0] = pieceChange(s, p, f, t);
    changes.pieceCount = 1;
    changes.hand.type = noPiece;
    if (captured != noPiece) {
        changes.pieces[changes.pieceCount++] = pieceChange(o, captured, capturedOn, offBoard);
        if constexpr (crazyhouse) {
            // The hand is not counted in materialSum for a capture.
            const PieceType gained = capturedWasPromoted ? pawn : captured;
            b.holdings[s][gained] += 1;
            changes.hand = handChange(s, gained, b.holdings[s][gained] - 1, b.holdings[s][gained]);
            b.toggleHoldingKey(s, gained);
        }
        if (captured == rook) {
            const Square enemyKing = b.kingSquare[o];
            if (t == enemyKing + 24)
                loseCastleRight(b, o, kingSide);
            else if (t == enemyKing - 32)
                loseCastleRight(b, o, queenSide);
        }
    }

    // Rights are lost only while some are left, so most moves skip the tests.
    const bool mayCastle = b.castleRights[s][queenSide] | b.castleRights[s][kingSide];
    Square epSquare = noEpSquare;
    if (p == pawn) {
        if (t == f + 2) epSquare = t - 1;
        if (f == t + 2) epSquare = t + 1;
    } else if (p == king) {
        if (mayCastle) {
            loseCastleRight(b, s, kingSide);
            loseCastleRight(b, s, queenSide);
        }
        b.kingSquare[s] = t;
    } else if (p == rook && mayCastle) {
        const Square queenSideCorner = s == white ? squareAt(0, 0) : squareAt(0, 7);
        if (f == queenSideCorner) loseCastleRight(b, s, queenSide);
        if (f == queenSideCorner + squareAt(7, 0)) loseCastleRight(b, s, kingSide);
    }
    b.hashKey ^= epKey[b.epSquare] ^ epKey[epSquare];
    b.epSquare = epSquare;

    // The counts are saved in the pass in which the move's first step changes
    // them. En passant, the pawn that made the double step first steps onto
    // the square it passed, so that the capture takes it like any other piece.
    if (enPassant) {
        b.movePiece(o, pawn, capturedOn, t, UpdateKey::yes, UpdateAttacks::yes, &u);
        b.capturePiece(s, p, f, t, captured, nullptr);
    } else if (captured != noPiece) {
        b.capturePiece(s, p, f, t, captured, &u);
    } else {
        b.movePiece(s, p, f, t, UpdateKey::yes, UpdateAttacks::yes, &u);
    }
    if (promotionOf(m) != noPiece || isCastling(m)) finishSpecialMove<crazyhouse>(b, m, changes);
    b.ply = n + 1;
    return n + 1;
}

// Before the piece goes back: the castling rook returns, a promoted piece
// becomes the pawn again, and the crazyhouse mark of a promoted piece goes
// back with it.
template <bool crazyhouse>
void unmakeSpecialSteps(Board& b, Move m) {
    const Color s = b.sideToMove;
    const Square f = fromSquare(m), t = toSquare(m);
    const PieceType q = promotionOf(m);
    if (isCastling(m)) {
        if (t == f + 16)
            b.movePiece(s, rook, f + 8, f + 24, UpdateKey::no, UpdateAttacks::no);
        else
            b.movePiece(s, rook, f - 8, f - 32, UpdateKey::no, UpdateAttacks::no);
    }
    if (q != noPiece) {
        b.removePiece(s, q, t, UpdateKey::no, UpdateAttacks::no);
        b.placePiece(s, pawn, t, UpdateKey::no, UpdateAttacks::no);
        if constexpr (crazyhouse) b.promotedBits &= ~bitMask[t];
    }
    if constexpr (crazyhouse) {
        if (b.promotedBits & bitMask[t]) {
            b.promotedBits &= ~bitMask[t];
            b.promotedBits |= bitMask[f];
        }
    }
}

// Puts the pieces back with neither key nor attack work; the counts, rights,
// en-passant square and key come back from the undo record.
template <bool crazyhouse>
void unmakeWithRules(Board& b) {
    const int n = b.ply - 1;
    const Color s = otherColor(b.sideToMove), o = b.sideToMove;
    const Move m = b.moveHistory[n];
    const Square f = fromSquare(m), t = toSquare(m);
    const PieceType p = movedPiece(m);
    const UndoRecord& u = b.undo[n];
    b.ply = n;
    b.sideToMove = s;
    // A drop leaves the castling rights as they were saved.
    std::memcpy(b.attackCount, u.savedAttackCount, sizeof b.attackCount);
    std::memcpy(b.castleRights, u.savedCastleRights, sizeof b.castleRights);
    b.epSquare = u.savedEpSquare;
    b.hashKey = u.savedKey;

    if (f == dropSquare) {
        b.removePiece(s, p, t, UpdateKey::no, UpdateAttacks::no);
        b.holdings[s][p] += 1;
        b.materialSum += whiteSign(s) * engineSettings.board.pieceValue[p];
        return;
    }

    if (p == king) b.kingSquare[s] = f;
    if (promotionOf(m) != noPiece || isCastling(m) || (crazyhouse && b.promotedBits)) unmakeSpecialSteps<crazyhouse>(b, m);

    const PieceType captured = u.captured;
    if (captured == noPiece) {
        b.movePiece(s, p, t, f, UpdateKey::no, UpdateAttacks::no);
        return;
    }
    b.replacePiece(s, p, o, captured, t, UpdateKey::no, UpdateAttacks::no);
    b.placePiece(s, p, f, UpdateKey::no, UpdateAttacks::no);
    if constexpr (crazyhouse) {
        if (u.capturedWasPromoted) {
            b.holdings[s][pawn] -= 1;
            b.promotedBits |= bitMask[t];
        } else {
            b.holdings[s][captured] -= 1;
        }
    }
    // The captured pawn went back onto the square it had passed; it belongs behind it.
    if (captured == pawn && b.epSquare == t)
        b.movePiece(o, pawn, t, s == white ? t - 1 : t + 1, UpdateKey::no, UpdateAttacks::no);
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
    undo[ply].changes.pieceCount = 0;
    undo[ply].changes.hand.type = noPiece;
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
