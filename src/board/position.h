// Setting a board up in a position given from outside (a FEN), with every
// running sum and the key as a game that reached the position by moves
// would have them.
#pragma once

#include "board/board.h"

// The back rank of the starting position from the a-file to the h-file.
constexpr PieceType startingBackRank[8] = {rook, knight, bishop, queen, king, bishop, knight, rook};

struct PositionSetup {
    PieceType piece[64];          // noPiece where the square is empty
    Color color[64];
    Bitboard promoted;            // pieces that reached the board by promotion
    int32_t hand[2][7];           // [colour][piece type], pawn to queen
    Color sideToMove;
    uint8_t castleRights[2][2];   // [colour][0 queen side, 1 king side]
    Square epSquare;              // noEpSquare when there is none
};

// The position after a new game, as a set-up.
void startingSetup(PositionSetup& p);

// Puts the board into the position with an empty history (ply 1). The
// caller has made sure of one king of each colour and hands of at most
// maxHandCount pieces of a kind. A castling right is kept only where king
// and rook stand at home, an en-passant square only behind a pawn that can
// just have made the double step, a promotion mark only on a piece other
// than a pawn or king. Clocks, colours and rule handlers are left alone.
void setUpPosition(Board& b, const PositionSetup& p);

// The running sum of the placement table over the board's pieces.
int32_t placementFromScratch(const Board& b);
