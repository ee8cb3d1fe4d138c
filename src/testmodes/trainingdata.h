// The positions the data mode writes for the trainer of the neural
// evaluation (tools/nnue/): fixed 48-byte records, little-endian, one after
// another with no header, so that files can be appended to, cut at any
// record boundary and concatenated. Squares and piece types are the
// engine's own codes (board/types.h).
#pragma once

#include <cstddef>
#include <cstdint>

struct PackedPosition {
    uint64_t occupied;      // bit s set for each occupied square s
    // One nibble per occupied square, in ascending square order, the low
    // nibble of each byte first: bits 0-2 the type (1 pawn .. 6 king), bit
    // 3 the colour (set for Black).
    uint8_t pieces[16];
    uint32_t promoted;      // bit i: the i-th occupied square holds a promoted piece
    uint8_t hands[2][5];    // [colour][type - 1]: counts in hand, pawn .. queen
    uint8_t sideToMove;     // 0 White, 1 Black
    uint8_t castling;       // bit 0 White queen side, 1 White king side, 2 Black queen side, 3 Black king side
    int16_t score;          // the search's score, for the side to move, in centipawns
    int8_t result;          // the game's result for the side to move: 1 won, 0 drawn, -1 lost
    uint8_t epSquare;       // 65 when there is none
    uint16_t ply;           // plies played in the game before this position
    uint16_t reserved;      // 0
};
static_assert(sizeof(PackedPosition) == 48, "the trainer reads 48-byte records");
static_assert(offsetof(PackedPosition, pieces) == 8 && offsetof(PackedPosition, promoted) == 24 &&
                  offsetof(PackedPosition, hands) == 28 && offsetof(PackedPosition, sideToMove) == 38 &&
                  offsetof(PackedPosition, score) == 40 && offsetof(PackedPosition, result) == 42 &&
                  offsetof(PackedPosition, ply) == 44,
              "the trainer reads the fields at these offsets");

class Board;

// The board's position as a record: score and result from its side to
// move, ply the plies the game had played before it.
PackedPosition packPosition(const Board& b, int score, int result, int ply);
// Sets the board up in the record's position (the rule handlers and clocks
// left as they were, the history empty). False, with the board untouched,
// for a record that no position fits: more than 32 pieces, a type out of
// range, not one king a side, a hand over the engine's bound, a side to
// move other than 0 or 1, or an en-passant square off the board.
bool unpackPosition(const PackedPosition& p, Board& b);
