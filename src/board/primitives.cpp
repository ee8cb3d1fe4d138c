// Key toggles and the piece primitives that make and unmake are built from.
#include "board/board.h"
#include "eval/values.h"

void Board::toggleSquareKey(Color c, PieceType t, Square s) { hashKey ^= pieceKey[c][t][s]; }

// Counts above maxHandCount have no key: such a piece changes nothing in it.
void Board::toggleHoldingKey(Color c, PieceType t) {
    // Reads the count after a capture has raised it: going from 1 to 2 toggles key 2, so the hash
    // holds keys 1 to n.
    int n = holdings[c][t];
    if (unsigned(n) <= unsigned(maxHandCount)) hashKey ^= holdingKey[c][t][n];
}

void Board::toggleNextHoldingKey(Color c, PieceType t) {
    // Expects the count already lowered by the drop: from 2 to 1 it toggles key 2 again, which
    // takes it back out.
    int n = holdings[c][t] + 1;
    if (unsigned(n) <= unsigned(maxHandCount)) hashKey ^= holdingKey[c][t][n];
}

void Board::toggleCastleKey(Color c, int side) { hashKey ^= castleKey[c][side]; }

void Board::toggleEpKey(Square s) { hashKey ^= epKey[s]; }

Bitboard Board::placePiece(Color c, PieceType t, Square s, int k, int a) {
    // Stays empty when a is zero, so callers get an attack set only if they asked for counting.
    Bitboard attacked = 0;
    mailbox[s] = t;
    materialSum += whiteSign(c) * pieceValue[t];
    placementSum += whiteSign(c) * pieceSquareTable[c][t][s];
    if (a) {
        // Counted while s is still empty, so the lines through s are still open.
        attacked = addAttacks(c, t, s);
        blockXrays(white, s);
        blockXrays(black, s);
    }
    addPieceBits(c, t, s);
    if (k) toggleSquareKey(c, t, s);
    return attacked;
}

Bitboard Board::removePiece(Color c, PieceType t, Square s, int k, int a) {
    Bitboard attacked = 0;
    mailbox[s] = noPiece;
    materialSum -= whiteSign(c) * pieceValue[t];
    placementSum -= whiteSign(c) * pieceSquareTable[c][t][s];
    // The bits go first so that attacks and the lines through s are counted with s empty,
    // mirroring placePiece.
    removePieceBits(c, t, s);
    if (a) {
        attacked = removeAttacks(c, t, s);
        unblockXrays(white, s);
        unblockXrays(black, s);
    }
    if (k) toggleSquareKey(c, t, s);
    return attacked;
}

Bitboard Board::replacePiece(Color capturedColor, PieceType capturedType, Color capturerColor,
                             PieceType capturerType, Square s, int k, int a) {
    // The square is occupied before and after, so no x-rays change; the result joins what the
    // captured piece attacked with what the capturer now attacks.
    Bitboard attacked = 0;
    mailbox[s] = capturerType;
    materialSum -= whiteSign(capturedColor) * pieceValue[capturedType];
    materialSum += whiteSign(capturerColor) * pieceValue[capturerType];
    placementSum -= whiteSign(capturedColor) * pieceSquareTable[capturedColor][capturedType][s];
    placementSum += whiteSign(capturerColor) * pieceSquareTable[capturerColor][capturerType][s];
    removePieceBits(capturedColor, capturedType, s);
    if (a) attacked = removeAttacks(capturedColor, capturedType, s);
    addPieceBits(capturerColor, capturerType, s);
    if (a) attacked |= addAttacks(capturerColor, capturerType, s);
    if (k) {
        toggleSquareKey(capturedColor, capturedType, s);
        toggleSquareKey(capturerColor, capturerType, s);
    }
    return attacked;
}

void Board::movePiece(Color c, PieceType t, Square from, Square to, int k, int a) {
    if (a) {
        // Lifting the piece first keeps it from blocking its own lines: a rook going from a1 to a4
        // still attacks back through a1.
        Bitboard before = removePiece(c, t, from, k, 1);
        // Leaves the squares attacked from the new square but not from the old one, stored at ply
        // + 1 because ply rises only after the move.
        newlyAttacked[ply + 1] = ~before;
        Bitboard after = placePiece(c, t, to, k, 1);
        newlyAttacked[ply + 1] &= after;
    } else {
        removePiece(c, t, from, k, 0);
        placePiece(c, t, to, k, 0);
    }
}
