// A board set up in a given position. Its key and material sum are those a
// game from the start would reach it with, so that the transposition table
// and the learn file know it by the same key.
#include "board/position.h"

#include <cstring>

#include "board/values.h"

namespace {

constexpr int queenSide = 0;
constexpr int kingSide = 1;

Square homeRankSquare(Color c, int file) { return squareAt(file, c == white ? 0 : 7); }

bool standsAt(const Board& b, Color c, PieceType t, Square s) {
    return b.mailbox[s] == t && (b.colorBits[c] & squareBit(s));
}

// castleRights[c][side] is kept only with king and rook at home: castling
// moves the rook from its corner.
void keepPossibleCastling(Board& b, const PositionSetup& p) {
    for (Color c : {white, black}) {
        const bool kingHome = standsAt(b, c, king, homeRankSquare(c, 4));
        const bool rookHome[2] = {standsAt(b, c, rook, homeRankSquare(c, 0)), standsAt(b, c, rook, homeRankSquare(c, 7))};
        for (int side : {queenSide, kingSide})
            b.castleRights[c][side] = p.castleRights[c][side] && kingHome && rookHome[side];
    }
}

// The square a pawn of the side not to move has just passed: empty, with
// the pawn in front of it and its start square empty behind it.
Square possibleEpSquare(const Board& b, Square ep) {
    if (ep < 0 || ep >= 64) return noEpSquare;
    const Color mover = otherColor(b.sideToMove);
    const int passedRank = mover == white ? 2 : 5;
    const int step = mover == white ? 1 : -1;
    if (rankOf(ep) != passedRank) return noEpSquare;
    if (b.mailbox[ep] != noPiece || b.mailbox[ep - step] != noPiece) return noEpSquare;
    return standsAt(b, mover, pawn, ep + step) ? ep : noEpSquare;
}

// The start key (the wrapping sum of the start pieces' keys with all four
// castling keys), then the exclusive-or of every change a game makes:
// each piece present where the start has none of it or absent where the
// start has it, each castling right lost, the en-passant square, and the
// keys of hand counts 1 to n.
uint64_t keyFromStart(const Board& b) {
    PositionSetup start;
    startingSetup(start);
    uint64_t key = 0;
    for (Square s = 0; s < 64; ++s)
        if (start.piece[s] != noPiece) key += pieceKey[start.color[s]][start.piece[s]][s];
    for (Color c : {white, black}) key ^= castleKey[c][kingSide] ^ castleKey[c][queenSide];

    for (Square s = 0; s < 64; ++s) {
        const PieceType now = b.mailbox[s];
        const Color nowColor = (b.colorBits[black] & squareBit(s)) ? black : white;
        if (now == start.piece[s] && (now == noPiece || nowColor == start.color[s])) continue;
        if (start.piece[s] != noPiece) key ^= pieceKey[start.color[s]][start.piece[s]][s];
        if (now != noPiece) key ^= pieceKey[nowColor][now][s];
    }
    for (Color c : {white, black})
        for (int side : {queenSide, kingSide})
            if (!b.castleRights[c][side]) key ^= castleKey[c][side];
    key ^= epKey[noEpSquare] ^ epKey[b.epSquare];
    for (Color c : {white, black})
        for (PieceType t = pawn; t <= queen; ++t)
            for (int n = 1; n <= b.holdings[c][t] && n <= maxHandCount; ++n) key ^= holdingKey[c][t][n];
    return key;
}

// Under the crazyhouse rules the sum grows by a capture's value and by a
// promotion's gain, and a captured piece enters the hand uncounted; that
// comes to half of the material difference on board and in hand plus the
// gain of the promoted pieces standing. Under the bughouse rules hands are
// counted in full.
int32_t materialFromScratch(const Board& b) {
    int32_t material = 0, promotionGain = 0;
    for (Color c : {white, black}) {
        for (Bitboard pieces = b.colorBits[c]; pieces;) {
            const Square s = popLowest(pieces);
            const PieceType t = b.mailbox[s];
            material += whiteSign(c) * engineSettings.board.pieceValue[t];
            if (b.promotedBits & squareBit(s)) promotionGain += whiteSign(c) * (engineSettings.board.pieceValue[t] - engineSettings.board.pieceValue[pawn]);
        }
        for (PieceType t = pawn; t <= queen; ++t) material += whiteSign(c) * b.holdings[c][t] * engineSettings.board.pieceValue[t];
    }
    if (b.makeHandler != crazyhouseMake) return material;
    return (material + promotionGain) / 2;
}

}  // namespace

void startingSetup(PositionSetup& p) {
    std::memset(&p, 0, sizeof p);
    for (int file = 0; file < 8; ++file) {
        p.piece[squareAt(file, 0)] = p.piece[squareAt(file, 7)] = startingBackRank[file];
        p.piece[squareAt(file, 1)] = p.piece[squareAt(file, 6)] = pawn;
        for (int rank : {6, 7}) p.color[squareAt(file, rank)] = black;
    }
    p.sideToMove = white;
    std::memset(p.castleRights, 1, sizeof p.castleRights);
    p.epSquare = noEpSquare;
}

int32_t placementFromScratch(const Board& b) {
    int32_t sum = 0;
    for (Color c : {white, black}) {
        for (Bitboard pieces = b.colorBits[c]; pieces;) {
            const Square s = popLowest(pieces);
            sum += whiteSign(c) * engineSettings.board.pieceSquareTable[c][b.mailbox[s]][s];
        }
    }
    return sum;
}

void setUpPosition(Board& b, const PositionSetup& p) {
    b.colorBits[white] = b.colorBits[black] = 0;
    for (Bitboard& bits : b.pieceBits) bits = 0;
    b.rotated90 = b.rotatedA1H8 = b.rotatedA8H1 = 0;
    b.promotedBits = 0;
    for (Square s = 0; s < 64; ++s) {
        const PieceType t = p.piece[s];
        b.mailbox[s] = t;
        if (t == noPiece) continue;
        b.addPieceBits(p.color[s], t, s);
        if (t == king) b.kingSquare[p.color[s]] = s;
        if (t != pawn && t != king && (p.promoted & squareBit(s))) b.promotedBits |= squareBit(s);
    }
    for (Color c : {white, black}) {
        for (PieceType t = noPiece; t <= king; ++t)
            b.holdings[c][t] = t >= pawn && t <= queen ? p.hand[c][t] : 0;
    }
    b.sideToMove = p.sideToMove;
    b.ply = 1;
    keepPossibleCastling(b, p);
    b.epSquare = possibleEpSquare(b, p.epSquare);
    b.countAttacksFromScratch();
    b.materialSum = materialFromScratch(b);
    b.placementSum = placementFromScratch(b);
    b.hashKey = keyFromStart(b);
}
