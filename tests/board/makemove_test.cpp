/*
 * Checks that a move made on a Board and then unmade leaves no trace, and that the state in
 * between is right, from pieces and hands to castling rights, hash key and newly attacked squares.
 * A typical test takes a fresh board from startBoard, plays a prefix with playMoves, makes the
 * move under test, reads the fields and unmakes it. The history arrays are indexed by ply:
 * makeMove writes its undo record at the old ply and then steps on, so tests read undo[ply - 1]
 * but newlyAttacked[ply].
 */
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>

#include "board/bittables.h"
#include "board/values.h"
#include "support/board_check.h"

namespace {

// Dynamic initialisation builds the attack tables and hash keys before the tests start, so a test
// can be run alone through a filter. Nothing can be asserted at this point, so the round-trip test
// asserts the result.
const bool tablesReady = prepareBoardTables();

Square sq(const char* name) { return squareNamed(name); }

Bitboard squares(std::initializer_list<const char*> names) { return squaresNamed(names); }

// Prefixes that lead to the positions the cases need.
// A white pawn on g7 with g8 empty.
#define PROMOTION_RUN "h2h4 g7g5 h4g5 g8f6 g5g6 f6e4 g6g7 e4c5"
// Both sides free to castle on either side (black to move).
#define CASTLING_READY "e2e4 e7e5 g1f3 b8c6 f1c4 g8f6 d2d3 d7d6 c1e3 c8e6 b1c3 d8d7 d1d2"

// An empty moves string tests the move from the starting position. The number of half-moves in
// moves decides who plays move: an even count leaves white to move, an odd count black.
struct RoundTripCase {
    const char* name;
    const char* moves;  // played first
    const char* move;   // made, checked and unmade
    // The drop rows need 1 because bughouse captures do not fill the hands, so the piece would be
    // missing there.
    int handPawns;      // pawns and knights given to both hands before the moves
};

// The rows favour moves whose undo takes more than shifting one piece back: en passant empties a
// square other than the target, castling moves two pieces, a promotion must turn back into a pawn
// and a drop must return to the hand. CASTLING_READY is 13 half-moves long, so the white castling
// rows add f8e7 to pass the turn; the black king side row needs the same move to clear f8.
const RoundTripCase roundTrips[] = {
    {"quiet knight", "", "g1f3", 0},
    {"double step", "", "e2e4", 0},
    {"black double step", "e2e4", "c7c5", 0},
    {"pawn capture", "e2e4 d7d5", "e4d5", 0},
    {"queen capture", "e2e4 d7d5 e4d5", "d8d5", 0},
    {"white king side", CASTLING_READY " f8e7", "e1g1", 0},
    {"white queen side", CASTLING_READY " f8e7", "e1c1", 0},
    {"black king side", CASTLING_READY " f8e7 e1g1", "e8g8", 0},
    {"black queen side", CASTLING_READY, "e8c8", 0},
    {"king step", "e2e4 e7e5", "e1e2", 0},
    {"rook leaves its corner", "h2h4 h7h5", "h1h3", 0},
    {"white en passant", "e2e4 g8f6 e4e5 d7d5", "e5d6", 0},
    {"black en passant", "a2a3 d7d5 a3a4 d5d4 e2e4", "d4e3", 0},
    {"promotion", PROMOTION_RUN, "g7g8q", 0},
    {"under-promotion with capture", PROMOTION_RUN, "g7f8n", 0},
    {"promotion taking a rook", PROMOTION_RUN, "g7h8q", 0},
    {"promoted queen taken", PROMOTION_RUN " g7g8q", "h8g8", 0},
    {"promoted queen moves", PROMOTION_RUN " g7g8q c5e4", "g8g7", 0},
    {"promoted queen takes", PROMOTION_RUN " g7g8q c5e4", "g8h8", 0},
    {"bishop takes a8 rook", "g2g3 b7b5 f1g2 b5b4", "g2a8", 0},
    {"pawn drop", "e2e4 d7d5 e4d5", "P@e6", 1},
    {"knight drop with check", "e2e4 d7d5 e4d5 d8d5 d2d4", "N@f3", 1},
    {"drop after a double step", "e2e4", "P@e5", 1},
};

}  // namespace

TEST(MakeUnmake, RoundTripRestoresEveryField) {
    ASSERT_TRUE(tablesReady);
    auto before = std::make_unique<Board>();
    // The variants have separate make and unmake handlers, so a row that passes in one proves
    // nothing about the other.
    for (bool crazyhouse : {true, false}) {
        for (const auto& c : roundTrips) {
            SCOPED_TRACE(std::string(c.name) + (crazyhouse ? " (crazyhouse)" : " (bughouse)"));
            auto b = startBoard(crazyhouse);
            for (Color side : {white, black}) {
                ASSERT_EQ(b->setHoldingCount(side, pawn, c.handPawns), 0);
                ASSERT_EQ(b->setHoldingCount(side, knight, c.handPawns), 0);
            }
            ASSERT_EQ(playMoves(*b, c.moves), "");
            Move m = testMove(*b, c.move);
            ASSERT_TRUE(isMove(m));
            // The snapshot is taken after the hands are filled and the prefix is played, so a
            // difference found later comes from the tested move alone.
            b->copyTo(*before);
            int ply = b->ply;
            EXPECT_EQ(b->makeMove(m), ply + 1);
            EXPECT_EQ(b->ply, ply + 1);
            EXPECT_EQ(b->moveHistory[ply], m);
            EXPECT_EQ(b->toMove(), otherColor(before->toMove()));
            // Checked before the unmake as well: an error that makeMove introduces and unmakeMove
            // exactly reverses would slip past the comparison with the snapshot.
            EXPECT_EQ(checkBoard(*b), "");
            b->unmakeMove();
            EXPECT_EQ(compareBoards(*before, *b), "");
            EXPECT_EQ(checkBoard(*b), "");
            // The same move again gives the same board: unmake left nothing behind.
            auto again = std::make_unique<Board>();
            before->copyTo(*again);
            again->makeMove(m);
            b->makeMove(m);
            EXPECT_EQ(compareBoards(*again, *b), "");
        }
    }
}

TEST(MakeUnmake, DoubleStepKeyAndEnPassantSquare) {
    auto b = startBoard(true);
    uint64_t start = b->hashKey;
    b->makeMove(makeMoveWord(sq("e2"), sq("e4"), pawn));
    // Squares are numbered file * 8 + rank from zero, so 34 is 4 * 8 + 2, which is e3, the square
    // the pawn passed over and not the one it landed on.
    EXPECT_EQ(b->epSquare, 34);
    // The key is kept up to date by XOR: the pawn leaves e2 and enters e4, and the key for "no en
    // passant square" is swapped for that of e3. There is no term for the side to move.
    EXPECT_EQ(b->hashKey, start ^ pieceKey[white][pawn][sq("e2")] ^ pieceKey[white][pawn][sq("e4")] ^
                              epKey[noEpSquare] ^ epKey[34]);
    b->unmakeMove();
    EXPECT_EQ(b->hashKey, start);
    EXPECT_EQ(b->epSquare, noEpSquare);
}

TEST(MakeUnmake, EnPassantTakesThePassedPawn) {
    for (bool crazyhouse : {true, false}) {
        SCOPED_TRACE(crazyhouse ? "crazyhouse" : "bughouse");
        auto b = startBoard(crazyhouse);
        ASSERT_EQ(playMoves(*b, "e2e4 a7a6 e4e5 f7f5"), "");
        EXPECT_EQ(b->epSquare, sq("f6"));
        b->makeMove(testMove(*b, "e5f6"));
        // The target square f6 was empty, so the undo record has to name the pawn taken from f5;
        // without it the unmake could not tell what to put back.
        EXPECT_EQ(b->undo[b->ply - 1].captured, pawn);
        EXPECT_EQ(b->pieceOn(sq("f5")), noPiece);
        EXPECT_EQ(b->pieceOn(sq("f6")), pawn);
        EXPECT_TRUE(b->colorBits[white] & squareBit(sq("f6")));
        EXPECT_EQ(b->holdingCount(white, pawn), crazyhouse ? 1 : 0);
        // The sum is counted from white's side, so a black pawn taken adds a pawn's value. The
        // pawn that enters a crazyhouse hand does not change it.
        EXPECT_EQ(b->materialSum, engineSettings.board.pieceValue[pawn]);
        b->unmakeMove();
        EXPECT_EQ(b->pieceOn(sq("f5")), pawn);
        EXPECT_TRUE(b->colorBits[black] & squareBit(sq("f5")));
        EXPECT_EQ(b->pieceOn(sq("f6")), noPiece);
        EXPECT_EQ(b->pieceOn(sq("e5")), pawn);
        EXPECT_EQ(b->holdingCount(white, pawn), 0);
        EXPECT_EQ(checkBoard(*b), "");
    }
}

TEST(MakeUnmake, CastlingMovesTheRookAndClearsBothRights) {
    auto b = startBoard(true);
    ASSERT_EQ(playMoves(*b, CASTLING_READY), "");
    ASSERT_EQ(b->toMove(), black);
    ASSERT_EQ(playMoves(*b, "f8e7"), "");
    uint64_t key = b->hashKey;
    b->makeMove(whiteKingSideCastle);
    EXPECT_EQ(b->pieceOn(sq("g1")), king);
    EXPECT_EQ(b->pieceOn(sq("f1")), rook);
    EXPECT_EQ(b->pieceOn(sq("h1")), noPiece);
    EXPECT_EQ(b->kingSquare[white], sq("g1"));
    EXPECT_EQ(b->castleRights[white][0], 0);
    EXPECT_EQ(b->castleRights[white][1], 0);
    // Both white rights are toggled out, although only one side was used, and king and rook each
    // have a leaving and an arriving term. The two equal epKey terms cancel; they stand for the
    // old and the new en passant state, which are the same here.
    EXPECT_EQ(b->hashKey, key ^ castleKey[white][0] ^ castleKey[white][1] ^ pieceKey[white][king][sq("e1")] ^
                              pieceKey[white][king][sq("g1")] ^ pieceKey[white][rook][sq("h1")] ^
                              pieceKey[white][rook][sq("f1")] ^ epKey[noEpSquare] ^ epKey[noEpSquare]);
    // The rook's new attacks minus its old ones (g1 and h2, with the king already on g1).
    EXPECT_EQ(b->newlyAttacked[b->ply], squares({"a1", "b1", "c1", "d1", "e1", "f2"}));
    // A right already lost toggles nothing when it is lost again.
    uint64_t afterCastling = b->hashKey;
    // White's king moves again with both rights already gone. If that toggled the castling keys a
    // second time, the key would not return to afterCastling once these two moves are unmade. The
    // third unmake below takes back the castling itself.
    ASSERT_EQ(playMoves(*b, "e8c8 g1h1"), "");
    b->unmakeMove();
    EXPECT_EQ(b->castleRights[black][0] + b->castleRights[black][1], 0);
    b->unmakeMove();
    EXPECT_EQ(b->hashKey, afterCastling);
    b->unmakeMove();
    EXPECT_EQ(b->pieceOn(sq("h1")), rook);
    EXPECT_EQ(b->pieceOn(sq("e1")), king);
    EXPECT_EQ(b->castleRights[white][0], 1);
    EXPECT_EQ(b->castleRights[white][1], 1);
    EXPECT_EQ(b->hashKey, key);
}

TEST(MakeUnmake, RookMovesAndCapturesCostCastlingRights) {
    // Index 0 of castleRights is the queen side and index 1 the king side. A right is lost when
    // the king moves, when the rook leaves its corner or when the rook is captured there.
    struct Case { const char* moves; Color colour; int queenSide, kingSide; };
    const Case cases[] = {
        {PROMOTION_RUN " g7h8q", black, 1, 0},                 // rook taken on h8, king on e8
        {"g2g3 b7b5 f1g2 b5b4 g2a8", black, 0, 1},            // rook taken on a8
        {"h2h4 h7h5 h1h3", white, 1, 0},
        {"a2a4 a7a5 b2b3 a8a6", black, 0, 1},
        {"e2e4 e7e5 e1e2", white, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.moves);
        auto b = startBoard(true);
        ASSERT_EQ(playMoves(*b, c.moves), "");
        EXPECT_EQ(b->castleRights[c.colour][0], c.queenSide);
        EXPECT_EQ(b->castleRights[c.colour][1], c.kingSide);
        // A sum of 2 means the opponent still has both rights, so the loss was charged to the
        // right colour.
        EXPECT_EQ(b->castleRights[otherColor(c.colour)][0] + b->castleRights[otherColor(c.colour)][1], 2);
    }
}

// For a move without capture the set is what the piece attacks from its new square minus what it
// attacked from the old one. A capture adds the squares the taken piece attacked, since lines of
// defence there are gone. In the last row three half-moves have been played, so the dropped pawn
// is black and attacks downwards, to d3 and f3.
TEST(MakeUnmake, NewlyAttackedSquares) {
    struct Case { const char* moves; const char* move; Bitboard expected; };
    const Case cases[] = {
        // The knight's squares from f3; none of them was attacked from g1.
        {"", "g1f3", squares({"e1", "g1", "d2", "h2", "d4", "h4", "e5", "g5"})},
        // The taken pawn's and the taker's squares on d5, minus the taker's from e4.
        {"e2e4 d7d5", "e4d5", squares({"c4", "e4", "c6", "e6"})},
        // The queen's squares from g8 minus the pawn's (which wrap to g1).
        {PROMOTION_RUN, "g7g8q", squares({"f8", "h8", "g7", "g6", "g5", "g4", "g3", "g2", "f7", "h7"})},
        {"e2e4 d7d5 e4d5", "P@e4", squares({"d3", "f3"})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.move);
        auto b = startBoard(true);
        ASSERT_EQ(playMoves(*b, c.moves), "");
        b->makeMove(testMove(*b, c.move));
        EXPECT_EQ(b->newlyAttacked[b->ply], c.expected);
    }
}

TEST(MakeUnmake, NullMovePassesTheTurnOnly) {
    auto b = startBoard(true);
    // The last move is a double step, so there is an en passant square, d6, for the null move to
    // clear and the unmake to bring back.
    ASSERT_EQ(playMoves(*b, "e2e4 e7e6 e4e5 d7d5"), "");
    auto before = std::make_unique<Board>();
    b->copyTo(*before);
    b->makeNullMove();
    EXPECT_EQ(b->ply, before->ply + 1);
    EXPECT_EQ(b->toMove(), otherColor(before->toMove()));
    EXPECT_EQ(b->epSquare, noEpSquare);
    EXPECT_EQ(b->hashKey, before->hashKey);
    EXPECT_EQ(b->newlyAttacked[b->ply], 0u);
    // The null move clears epSquare but leaves hashKey as it was, so the key still carries the
    // term for d6 and would not match one worked out from the fields. The key is therefore left
    // out of this check.
    EXPECT_EQ(checkBoard(*b, skipKey), "");
    b->unmakeNullMove();
    EXPECT_EQ(b->epSquare, sq("d6"));
    EXPECT_EQ(compareBoards(*before, *b), "");
}

TEST(MakeUnmake, DropsKeepMaterialAndSpendTheHand) {
    for (bool crazyhouse : {true, false}) {
        SCOPED_TRACE(crazyhouse ? "crazyhouse" : "bughouse");
        auto b = startBoard(crazyhouse);
        ASSERT_EQ(b->setHoldingCount(white, bishop, 2), 0);
        ASSERT_EQ(playMoves(*b, "e2e4 e7e5"), "");
        int material = b->materialSum;
        uint64_t key = b->hashKey;
        b->makeMove(makeDrop(bishop, sq("d3")));
        EXPECT_EQ(b->materialSum, material);
        EXPECT_EQ(b->holdingCount(white, bishop), 1);
        // Hand keys are cumulative: a hand of two bishops contributes entries 1 and 2, so going
        // from two to one toggles entry 2 alone. The en passant term for e6, left by e7e5, is
        // replaced by the one for no square.
        EXPECT_EQ(b->hashKey, key ^ holdingKey[white][bishop][2] ^ pieceKey[white][bishop][sq("d3")] ^
                                  epKey[sq("e6")] ^ epKey[noEpSquare]);
        EXPECT_EQ(b->undo[b->ply - 1].captured, noPiece);
        b->unmakeMove();
        EXPECT_EQ(b->holdingCount(white, bishop), 2);
        EXPECT_EQ(b->materialSum, material);
        EXPECT_EQ(b->epSquare, sq("e6"));
    }
}

TEST(MakeUnmake, CapturedPromotedPieceGoesToTheHandAsAPawn) {
    auto b = startBoard(true);
    ASSERT_EQ(playMoves(*b, PROMOTION_RUN " g7g8q"), "");
    EXPECT_EQ(b->promotedBits, squares({"g8"}));
    EXPECT_EQ(b->holdingCount(white, pawn), 1);  // from h4xg5
    // The rook takes a queen that is marked in promotedBits, so black's hand gains a pawn. The
    // mark goes with the piece, and capturedWasPromoted lets the unmake set it again.
    b->makeMove(testMove(*b, "h8g8"));
    EXPECT_EQ(b->holdingCount(black, pawn), 1);
    EXPECT_EQ(b->holdingCount(black, queen), 0);
    EXPECT_EQ(b->promotedBits, 0u);
    EXPECT_EQ(b->undo[b->ply - 1].capturedWasPromoted, 1);
    EXPECT_EQ(checkBoard(*b), "");
    b->unmakeMove();
    EXPECT_EQ(b->pieceOn(sq("g8")), queen);
    EXPECT_EQ(b->promotedBits, squares({"g8"}));
    EXPECT_EQ(b->holdingCount(black, pawn), 0);
    EXPECT_EQ(checkBoard(*b), "");

    // A promoted piece carries its mark when it moves, and back.
    ASSERT_EQ(playMoves(*b, "c5e4 g8g6"), "");
    EXPECT_EQ(b->promotedBits, squares({"g6"}));
    b->unmakeMove();
    EXPECT_EQ(b->promotedBits, squares({"g8"}));
}

TEST(MakeUnmake, BughouseCapturesLeaveTheHandsAlone) {
    auto b = startBoard(false);
    ASSERT_EQ(playMoves(*b, PROMOTION_RUN " g7g8q"), "");
    EXPECT_EQ(b->promotedBits, 0u);
    b->promotedBits = squares({"g8"});  // game control marks it in bughouse
    uint64_t key = b->hashKey;
    // The material sum ends at 0 with the default values: h4xg5 gave +100, the promotion +390 -
    // 100, and this capture takes off 390.
    b->makeMove(testMove(*b, "h8g8"));
    for (Color c = white; c <= black; ++c)
        for (PieceType t = noPiece; t <= king; ++t) EXPECT_EQ(b->holdings[c][t], 0);
    EXPECT_EQ(b->promotedBits, squares({"g8"}));
    // No holdingKey term appears, as the hands stay empty. The rook leaving h8 costs black the
    // king side right, hence the castleKey term.
    EXPECT_EQ(b->hashKey, key ^ pieceKey[black][rook][sq("h8")] ^ pieceKey[white][queen][sq("g8")] ^
                              pieceKey[black][rook][sq("g8")] ^ epKey[noEpSquare] ^ epKey[noEpSquare] ^
                              castleKey[black][1]);
    // One pawn gone from each side, and nothing in any hand.
    EXPECT_EQ(b->materialSum, 0);
    b->unmakeMove();
    EXPECT_EQ(b->pieceOn(sq("g8")), queen);
    EXPECT_EQ(checkBoard(*b), "");
}
