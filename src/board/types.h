// The codes every part of the engine shares: squares, colours, piece types,
// the 32-bit move word, sets of squares and the pieces in hand.
#pragma once

#include <cstdint>
#include <initializer_list>  // range-for over {white, black} and piece lists

using Square = int;      // file * 8 + rank: a1 = 0, a2 = 1, b1 = 8, h8 = 63
using Color = int;       // 0 white, 1 black
using PieceType = int;   // 0 none, 1 pawn, 2 rook, 3 knight, 4 bishop, 5 queen, 6 king
using Move = uint32_t;   // from | to << 8 | piece << 16 | promotion << 19
using Bitboard = uint64_t;

constexpr Color white = 0;
constexpr Color black = 1;

constexpr PieceType noPiece = 0;
constexpr PieceType pawn = 1;
constexpr PieceType rook = 2;
constexpr PieceType knight = 3;
constexpr PieceType bishop = 4;
constexpr PieceType queen = 5;
constexpr PieceType king = 6;

// The from-field of a drop ("@"); it is no square and its single-square set is empty.
constexpr Square dropSquare = 64;
// The en-passant square when the last move was no double step ("A").
constexpr Square noEpSquare = 65;

// Bit 23 ends a move list; every word above 0x7FFFFF stands for no move.
constexpr Move endMark = 0x800000;
constexpr Move noMove = 0x800000;

// Plies of history a board keeps, game and search together.
constexpr int historySize = 1760;
// The game may use plies up to this bound; the rest is room for the deepest
// search below the game position. Moves past it are refused.
constexpr int maxGamePly = 1000;
// A UCI position line (8191 characters at most) carries up to 1633 moves of
// four characters and a blank after "position startpos moves": such a game
// may use plies up to this bound.
constexpr int maxLineGamePly = 1640;
static_assert(maxGamePly <= maxLineGamePly);

// Holdings: [colour][piece type], only types 1 to 5 ever non-zero.
using Holdings = int32_t[2][7];

constexpr int rankOf(Square s) { return s & 7; }
constexpr int fileOf(Square s) { return (s >> 3) & 7; }
constexpr Square squareAt(int file, int rank) { return file * 8 + rank; }
constexpr Color otherColor(Color c) { return 1 - c; }
// Running sums count white's pieces positive and black's negative.
constexpr int whiteSign(Color c) { return c == white ? 1 : -1; }

constexpr Square fromSquare(Move m) { return Square(m & 0xFF); }
constexpr Square toSquare(Move m) { return Square((m >> 8) & 0xFF); }
constexpr PieceType movedPiece(Move m) { return PieceType((m >> 16) & 7); }
constexpr PieceType promotionOf(Move m) { return PieceType((m >> 19) & 7); }
constexpr bool isMove(Move m) { return m <= 0x7FFFFF; }
constexpr bool isDrop(Move m) { return fromSquare(m) == dropSquare; }

constexpr Move makeMoveWord(Square from, Square to, PieceType piece, PieceType promotion = 0) {
    return Move(from) | Move(to) << 8 | Move(piece) << 16 | Move(promotion) << 19;
}
constexpr Move makeDrop(PieceType piece, Square to) { return makeMoveWord(dropSquare, to, piece); }

// Castling is the king's two-file step.
constexpr Move whiteKingSideCastle = 0x63020;
constexpr Move whiteQueenSideCastle = 0x61020;
constexpr Move blackKingSideCastle = 0x63727;
constexpr Move blackQueenSideCastle = 0x61727;
static_assert(whiteKingSideCastle == makeMoveWord(32, 48, king));
static_assert(blackQueenSideCastle == makeMoveWord(39, 23, king));

constexpr Bitboard squareBit(Square s) { return Bitboard(1) << s; }
inline int countBits(Bitboard b) { return __builtin_popcountll(b); }
inline Square lowestSquare(Bitboard b) { return Square(__builtin_ctzll(b)); }
// Takes the lowest square out of the set and returns it: sets are walked a1, a2, ..., h8.
inline Square popLowest(Bitboard& b) {
    Square s = lowestSquare(b);
    b &= b - 1;
    return s;
}

constexpr Bitboard fileABits = 0xFFull;
constexpr Bitboard fileHBits = 0xFFull << 56;
constexpr Bitboard rankBits(int rank) { return 0x0101010101010101ull << rank; }
