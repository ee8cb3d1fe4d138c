#include <gtest/gtest.h>

#include "movegen/movegen.h"
#include "notation/notation.h"
#include "support/positions.h"

namespace {

struct NotationCase {
    const char* moves;     // played from the start
    const char* text;      // what is read
    const char* expected;  // the move it gives, as written back; "" for no move
};

const NotationCase notationCases[] = {
    // Castling spellings give the castling of the side to move.
    {"e2e4 e7e5 g1f3 g8f6 f1c4 f8c5", "O-O", "e1g1"},
    {"e2e4 e7e5 g1f3 g8f6 f1c4 f8c5", "0-0", "e1g1"},
    {"e2e4 e7e5 g1f3 g8f6 f1c4 f8c5", "o-o", "e1g1"},
    {"e2e4 e7e5 g1f3 g8f6 f1c4 f8c5", "E1G1", "e1g1"},
    {"e2e4 e7e5 g1f3 g8f6 f1c4 f8c5 a2a3", "O-O", "e8g8"},
    {"e2e4 e7e5 g1f3 g8f6 f1c4 f8c5 a2a3", "0-0-0", "e8c8"},
    // Drops in either letter case; a king drop is left to the legality test.
    {"", "n@f3", "N@f3"},
    {"", "N@f3", "N@f3"},
    {"", "K@e4", "K@e4"},
    {"", "x@e4", ""},
    // Coordinates and promotions.
    {"", "e2e4", "e2e4"},
    {"", "e2e4+", "e2e4"},
    {"", "e2", ""},
    {"", "", ""},
    {"", "i2i4", ""},
    // Standard algebraic notation.
    {"", "e4", "e2e4"},
    {"", "Nf3", "g1f3"},
    {"", "Nf3+", "g1f3"},
    {"", "nf3", "g1f3"},
    {"", "Ne4", ""},
    {"", "e5", ""},
    {"e2e4 e7e5", "e4", ""},  // e4 is occupied
    {"", "+", ""},
    {"", "++", ""},
    {"", "#", ""},
    {"", "x", ""},
    {"", "=Q", ""},
    {"", "e0", ""},
    {"", "e9", ""},
    // Two knights reach f3: the bare text is ambiguous.
    {"d2d4 a7a6 b1d2 a6a5", "Nf3", ""},
    {"d2d4 a7a6 b1d2 a6a5", "Ngf3", "g1f3"},
    {"d2d4 a7a6 b1d2 a6a5", "N1f3", "g1f3"},
    {"d2d4 a7a6 b1d2 a6a5", "Ndf3", "d2f3"},
    {"d2d4 a7a6 b1d2 a6a5", "N2f3", "d2f3"},
    // Pawn captures against piece captures.
    {"d2d4 c7c5 c1d2 c5c4 e2e3 c4c3", "bxc3", "b2c3"},
    {"d2d4 c7c5 c1d2 c5c4 e2e3 c4c3", "Bxc3", "d2c3"},
    {"d2d4 c7c5 c1d2 c5c4 e2e3 c4c3", "Nxc3", "b1c3"},
    {"d2d4 c7c5 c1d2 c5c4 e2e3 c4c3", "xc3", ""},
    // En passant by algebraic text; a piece may not capture an empty square.
    {"e2e4 a7a6 e4e5 d7d5", "exd6", "e5d6"},
    {"e2e4 a7a6 e4e5 d7d5", "exd6+", "e5d6"},
    {"e2e4 a7a6 e4e5 d7d5 b1c3 a6a5 c3b5 a5a4", "Nxd6", ""},
    {"e2e4 a7a6 e4e5 d7d5 a2a3 h7h6", "exd6", ""},
    // Promotions, with and without "=".
    {"e2e4 d7d5 e4d5 g8f6 a2a3 g7g5 P@g7 h7h6", "g7g8q", "g7g8Q"},
    {"e2e4 d7d5 e4d5 g8f6 a2a3 g7g5 P@g7 h7h6", "g7g8=n", "g7g8N"},
    {"e2e4 d7d5 e4d5 g8f6 a2a3 g7g5 P@g7 h7h6", "g7g8", "g7g8"},  // parsed, then refused as illegal
    {"e2e4 d7d5 e4d5 g8f6 a2a3 g7g5 P@g7 h7h6", "g7g8=x", ""},
    {"e2e4 d7d5 e4d5 g8f6 a2a3 g7g5 P@g7 h7h6", "g8=Q", "g7g8Q"},
    {"e2e4 d7d5 e4d5 g8f6 a2a3 g7g5 P@g7 h7h6", "gxh8=R", "g7h8R"},
    {"e2e4 d7d5 e4d5 g8f6 a2a3 g7g5 P@g7 h7h6", "g8", ""},
};

}  // namespace

TEST(Notation, ReadsEveryForm) {
    for (const auto& c : notationCases) {
        SCOPED_TRACE(c.moves);
        SCOPED_TRACE(c.text);
        startGame(gameBoard);
        ASSERT_EQ(playLegalMoves(gameBoard, c.moves), "");
        Move m = textToMove(gameBoard, c.text);
        char text[8] = "";
        if (isMove(m)) moveToText(m, text);
        EXPECT_EQ(std::string(text), c.expected);
    }
}

TEST(Notation, CastlingWordsAndParsedFields) {
    startGame(gameBoard);
    ASSERT_EQ(playLegalMoves(gameBoard, "e2e4 e7e5 g1f3 g8f6 f1c4 f8c5"), "");
    EXPECT_EQ(textToMove(gameBoard, "e1g1"), whiteKingSideCastle);
    EXPECT_EQ(textToMove(gameBoard, "O-O"), whiteKingSideCastle);
    EXPECT_EQ(parseCoordinateMove(gameBoard, "O-O-O"), whiteQueenSideCastle);
    gameBoard.setSideToMove(black);
    EXPECT_EQ(parseCoordinateMove(gameBoard, "O-O"), blackKingSideCastle);
    EXPECT_EQ(parseCoordinateMove(gameBoard, "0-0"), 0x63727u);
    // The piece field is whatever stands on the from-square (0 when empty).
    EXPECT_EQ(parseCoordinateMove(gameBoard, "a3a4"), makeMoveWord(2, 3, noPiece));
    EXPECT_EQ(parseCoordinateMove(gameBoard, "n@f3"), makeDrop(knight, 42));
}

TEST(Notation, WritesMoves) {
    struct Case { Move m; const char* text; };
    const Case cases[] = {
        {makeMoveWord(54, 55, pawn, queen), "g7g8Q"},
        {makeMoveWord(33, 35, pawn), "e2e4"},
        {makeDrop(knight, 42), "N@f3"},
        {blackQueenSideCastle, "e8c8"},
        {makeMoveWord(70, 12, rook), ""},  // no valid squares
    };
    for (const auto& c : cases) {
        char text[8];
        moveToText(c.m, text);
        EXPECT_STREQ(text, c.text);
    }
    EXPECT_EQ(charToPiece('b'), bishop);
    EXPECT_EQ(charToPiece('B'), bishop);
    EXPECT_EQ(charToPiece('x'), noPiece);
    EXPECT_EQ(pieceToChar(rook), 'R');
    EXPECT_EQ(colorToChar(black), 'B');
}
