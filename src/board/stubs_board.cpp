// TEMPORARY stubs, replaced by the real board rules.
#include "board/board.h"
#include "board/bittables.h"

// Gives the board tables and Board's members bodies that do nothing, so that code using them can
// link and run. The tables have static storage, so they start at zero, and the empty fill
// functions leave them that way. Queries answer with an empty set or 0, and calls that would
// change a board leave it as it was. bitMask has a 65th entry because dropSquare (64) also indexes
// it.
Bitboard bitMask[65], pawnAttacks[2][64], knightAttacks[64], kingAttacks[64], orthogonalNeighbours[64],
    diagonalNeighbours[64], fileAttacks[64][256], rankAttacks[64][256], a1h8Attacks[64][256],
    a8h1Attacks[64][256], pathTo[64][64], beyond[64][64], kingZone[64][2];
int32_t lineKind[64][64];
void initBitTables() {}
// Sized by the largest index: piece types run to king (6), hand counts to 16, and epKey to
// noEpSquare (65), hence 66 entries.
uint64_t pieceKey[2][7][64], holdingKey[2][7][17], epKey[66], castleKey[2][2];
void initHashKeys() {}
void seedRandom(uint32_t) {}
int drawRandom() { return 0; }
// The move is ignored and the current ply comes back unchanged, so the matching unmake has nothing
// to undo.
int crazyhouseMake(Board& b, Move) { return b.ply; }
void crazyhouseUnmake(Board&) {}
int bughouseMake(Board& b, Move) { return b.ply; }
void bughouseUnmake(Board&) {}
Bitboard Board::rookAttacks(Square) const { return 0; }
Bitboard Board::bishopAttacks(Square) const { return 0; }
Bitboard Board::attacksFrom(PieceType, Square) const { return 0; }
Bitboard Board::contactSquares(PieceType, Square) { return 0; }
Bitboard Board::attackersTo(Square) const { return 0; }
Bitboard Board::xrayThrough(Color, Square) const { return 0; }
void Board::addPieceBits(Color, PieceType, Square) {}
void Board::removePieceBits(Color, PieceType, Square) {}
Bitboard Board::addAttacks(Color, PieceType, Square) { return 0; }
Bitboard Board::removeAttacks(Color, PieceType, Square) { return 0; }
void Board::blockXrays(Color, Square) {}
void Board::unblockXrays(Color, Square) {}
int Board::unblockableCheck() const { return 0; }
void Board::countAttacksFromScratch() {}
void Board::toggleSquareKey(Color, PieceType, Square) {}
void Board::toggleHoldingKey(Color, PieceType) {}
void Board::toggleNextHoldingKey(Color, PieceType) {}
void Board::toggleCastleKey(Color, int) {}
void Board::toggleEpKey(Square) {}
Bitboard Board::placePiece(Color, PieceType, Square, int, int) { return 0; }
Bitboard Board::removePiece(Color, PieceType, Square, int, int) { return 0; }
Bitboard Board::replacePiece(Color, PieceType, Color, PieceType, Square, int, int) { return 0; }
void Board::movePiece(Color, PieceType, Square, Square, int, int) {}
void Board::makeNullMove() {}
void Board::unmakeNullMove() {}
void Board::computeHashKey() {}
void Board::setInitialBits() {}
void Board::newGame() {}
// Returns 0 for every count, even a negative one, and stores nothing.
int Board::setHoldingCount(Color, PieceType, int) { return 0; }
void Board::addToHoldings(Color, PieceType, int) {}
void Board::startTurnClock() {}
