// The starting position, its key, and the setters that change a board
// between moves: hands, clocks, side to move.
#include <cstring>

#include "board/bittables.h"
#include "board/board.h"
#include "board/position.h"
#include "board/values.h"
#include "common/clock.h"

void Board::computeHashKey() {
    // Wrapping addition, not exclusive-or: the learn file holds keys made this way.
    hashKey = 0;
    for (Color c = white; c <= black; ++c) {
        Bitboard pieces = colorBits[c];
        while (pieces) {
            Square s = popLowest(pieces);
            hashKey += pieceKey[c][mailbox[s]][s];
        }
    }
    hashKey ^= castleKey[white][1];
    hashKey ^= castleKey[white][0];
    hashKey ^= castleKey[black][1];
    hashKey ^= castleKey[black][0];
}

void Board::setInitialBits() {
    colorBits[white] = colorBits[black] = 0;
    for (Bitboard& bits : pieceBits) bits = 0;
    rotated90 = rotatedA1H8 = rotatedA8H1 = 0;
    for (int file = 0; file < 8; ++file) {
        addPieceBits(white, startingBackRank[file], squareAt(file, 0));
        addPieceBits(white, pawn, squareAt(file, 1));
        addPieceBits(black, pawn, squareAt(file, 6));
        addPieceBits(black, startingBackRank[file], squareAt(file, 7));
    }
}

void Board::newGame() {
    ply = 1;
    sideToMove = white;
    placementSum = 0;
    engineColor = black;
    std::memset(castleRights, 1, sizeof castleRights);
    epSquare = noEpSquare;
    clockMs[white] = clockMs[black] = 60000;
    promotedBits = 0;
    setInitialBits();
    for (Color c = white; c <= black; ++c)
        for (PieceType t = pawn; t <= queen; ++t) setHoldingCount(c, t, 0);
    kingSquare[white] = squareAt(4, 0);
    kingSquare[black] = squareAt(4, 7);
    for (int32_t& entry : mailbox) entry = noPiece;
    for (int file = 0; file < 8; ++file) {
        mailbox[squareAt(file, 0)] = mailbox[squareAt(file, 7)] = startingBackRank[file];
        mailbox[squareAt(file, 1)] = mailbox[squareAt(file, 6)] = pawn;
    }
    countAttacksFromScratch();
    materialSum = 0;
    initHashKeys();
    computeHashKey();
    startTurnClock();
}

int Board::setHoldingCount(Color c, PieceType t, int count) {
    if (c != white && c != black) return -1;
    if (t < pawn || t > queen) return -1;
    if (count < 0 || count > maxHandCount) return -1;
    const int old = holdings[c][t];
    // Out one at a time and back in one at a time, so that afterwards the key
    // holds exactly the keys of counts 1 to count.
    while (holdings[c][t] > 0) {
        toggleHoldingKey(c, t);
        holdings[c][t] -= 1;
    }
    while (holdings[c][t] < count) {
        holdings[c][t] += 1;
        toggleHoldingKey(c, t);
    }
    materialSum += whiteSign(c) * (count - old) * engineSettings.board.pieceValue[t];
    holdings[c][t] = count;
    return 0;
}

void Board::addToHoldings(Color c, PieceType t, UpdateKey k) {
    holdings[c][t] += 1;
    materialSum += whiteSign(c) * engineSettings.board.pieceValue[t];
    if (k == UpdateKey::yes) toggleHoldingKey(c, t);
}

void Board::startTurnClock() { turnStartMs = double(nowMs()); }
