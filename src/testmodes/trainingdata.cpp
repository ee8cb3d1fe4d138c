// Positions to and from the trainer's 48-byte records.
#include "testmodes/trainingdata.h"

#include <cstring>

#include "board/board.h"
#include "board/position.h"

namespace {

// Sits just above the three type bits, so a black king is 6 | 8 = 14 and a white one 6.
constexpr uint8_t blackNibble = 8;
constexpr int maxPackedPieces = 32;  // the nibbles of pieces[]

}  // namespace

PackedPosition packPosition(const Board& b, int score, int result, int ply) {
    PackedPosition p{};
    p.occupied = b.occupied();
    int index = 0;
    // popLowest hands out squares in ascending order, and unpackPosition walks them the same way,
    // so index alone ties a nibble to its square. With squares 3, 10 and 20 occupied, the piece on
    // 20 has index 2: the low nibble of pieces[1] and bit 2 of promoted.
    for (Bitboard rest = p.occupied; rest && index < maxPackedPieces; ++index) {
        const Square s = popLowest(rest);
        uint8_t nibble = uint8_t(b.mailbox[s]);
        if (b.colorBits[black] & squareBit(s)) nibble |= blackNibble;
        p.pieces[index / 2] |= uint8_t(index % 2 ? nibble << 4 : nibble);
        if (b.promotedBits & squareBit(s)) p.promoted |= 1u << index;
    }
    for (Color c : {white, black})
        for (PieceType t = pawn; t <= queen; ++t) p.hands[c][t - 1] = uint8_t(b.holdings[c][t]);
    p.sideToMove = uint8_t(b.sideToMove);
    p.castling = uint8_t(b.castleRights[white][0] | b.castleRights[white][1] << 1 | b.castleRights[black][0] << 2 |
                         b.castleRights[black][1] << 3);
    // Clamped before the cast, which would otherwise wrap a large score round to the other sign.
    p.score = int16_t(score < -32767 ? -32767 : score > 32767 ? 32767 : score);
    p.result = int8_t(result);
    p.epSquare = uint8_t(b.epSquare);
    p.ply = uint16_t(ply < 0 ? 0 : ply > 65535 ? 65535 : ply);
    return p;
}

bool unpackPosition(const PackedPosition& p, Board& b) {
    // Checked first, because the loop below would read past pieces[] at index 32.
    if (countBits(p.occupied) > maxPackedPieces || p.sideToMove > 1) return false;
    if (p.epSquare >= 64 && p.epSquare != noEpSquare) return false;
    PositionSetup setup{};
    for (PieceType& t : setup.piece) t = noPiece;
    int kings[2] = {0, 0};
    int index = 0;
    for (Bitboard rest = p.occupied; rest; ++index) {
        const Square s = popLowest(rest);
        const uint8_t nibble = uint8_t(index % 2 ? p.pieces[index / 2] >> 4 : p.pieces[index / 2] & 15);
        const PieceType t = nibble & 7;
        // Three bits can also hold 0 and 7, which are no piece.
        if (t < pawn || t > king) return false;
        setup.piece[s] = t;
        setup.color[s] = nibble & blackNibble ? black : white;
        if (t == king) ++kings[setup.color[s]];
        if ((p.promoted >> index) & 1) setup.promoted |= squareBit(s);
    }
    if (kings[white] != 1 || kings[black] != 1) return false;
    for (Color c : {white, black})
        for (PieceType t = pawn; t <= queen; ++t) {
            if (p.hands[c][t - 1] > maxHandCount) return false;
            setup.hand[c][t] = p.hands[c][t - 1];
        }
    setup.sideToMove = p.sideToMove;
    // Bit 2 * c + side mirrors the packing: Black's king side is 2 * 1 + 1 = 3.
    for (Color c : {white, black})
        for (int side = 0; side < 2; ++side) setup.castleRights[c][side] = (p.castling >> (2 * c + side)) & 1;
    setup.epSquare = p.epSquare;
    // The board is first written here, after every check, so a refused record leaves it untouched.
    setUpPosition(b, setup);
    return true;
}
