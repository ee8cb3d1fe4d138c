/*
 * Checks reading a position from FEN text, in two stages: `readFen` fills a `PositionSetup` or
 * returns a fault text, and `setUpPosition` puts that setup on a board. The main test reaches a
 * position by playing moves, reads the same position from text on a second board and compares the
 * two field by field. Other tests cover text that must be refused, castling rights and en-passant
 * squares that are dropped because the pieces do not allow them, and `checkReachable`, which
 * judges a setup that was read without a fault.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "board/position.h"
#include "commands/commands.h"
#include "common/flags.h"
#include "game/game.h"
#include "movegen/movegen.h"
#include "notation/notation.h"
#include "support/board_check.h"
#include "support/positions.h"

namespace {

std::vector<std::string> fieldsOf(const std::string& fen) {
    std::istringstream in(fen);
    std::vector<std::string> fields;
    // Splits at any white space. Empty text gives no fields at all, which is how the refused ""
    // row reaches `readFen` with a count of zero.
    for (std::string f; in >> f;) fields.push_back(f);
    return fields;
}

const char* read(const std::string& fen, PositionSetup& setup) {
    const auto fields = fieldsOf(fen);
    // These pointers refer to the strings in `fields`, which therefore has to stay alive and
    // unchanged until `readFen` returns. The fault text is used after that, so it must not point
    // into them.
    std::vector<const char*> texts;
    for (const auto& f : fields) texts.push_back(f.c_str());
    return readFen(texts.data(), int(texts.size()), setup);
}

// The fields that make the position; "" when the boards agree on all.
std::string positionDifferences(const Board& a, const Board& b) {
    std::string out;
    // Compares raw bytes and collects the names of the fields that differ, so one failure shows
    // everything that is wrong and not just the first field.
    auto same = [&](const char* name, const void* x, const void* y, size_t bytes) {
        if (std::memcmp(x, y, bytes) != 0) out += std::string(name) + " ";
    };
// The macro gives the field's name as text and takes its full size, so arrays are compared whole.
// A field added to the position needs its own line below, or a difference in it goes unnoticed.
#define KV_SAME(f) same(#f, &a.f, &b.f, sizeof a.f)
    KV_SAME(mailbox);
    KV_SAME(colorBits);
    KV_SAME(pieceBits);
    KV_SAME(rotated90);
    KV_SAME(rotatedA1H8);
    KV_SAME(rotatedA8H1);
    KV_SAME(kingSquare);
    KV_SAME(attackCount);
    KV_SAME(holdings);
    KV_SAME(sideToMove);
    KV_SAME(castleRights);
    KV_SAME(epSquare);
    KV_SAME(promotedBits);
    KV_SAME(hashKey);
    KV_SAME(materialSum);
    KV_SAME(placementSum);
#undef KV_SAME
    return out;
}

struct RoundTrip {
    bool bughouse;
    const char* moves;     // played from the start through game control
    // Needed because a bughouse capture does not fill the captor's own hand: the last row has four
    // captures and a FEN without a hand. White's hand comes first, so "[PN][q]" matches "[PNq]" in
    // the FEN.
    const char* hands;     // bughouse hands reported afterwards, as the holding command reads them
    // A "~" after a piece marks it as promoted. It matters when the piece is captured: in the row
    // that ends with d8a8 the promoted queen on a8 reaches Black's hand as "p".
    const char* fen;
};

// The en-passant square follows every double step, as the board keeps it.
const RoundTrip roundTrips[] = {
    {false, "", "", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR[] w KQkq - 0 1"},
    {false, "e2e4", "", "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR[] b KQkq e3 0 1"},
    {false, "e2e4 a7a6 e4e5 d7d5", "", "rnbqkbnr/1pp1pppp/p7/3pP3/8/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 3"},
    {false, "e2e4 d7d5 e4d5 d8d5 b1c3 d5a5", "", "rnb1kbnr/ppp1pppp/8/q7/8/2N5/PPPP1PPP/R1BQKBNR[Pp] w KQkq - 2 4"},
    // The hands as a ninth rank field.
    {false, "e2e4 d7d5 e4d5 d8d5 b1c3 d5a5", "", "rnb1kbnr/ppp1pppp/8/q7/8/2N5/PPPP1PPP/R1BQKBNR/pP w KQkq - 2 4"},
    {false, "e2e4 e7e5 g1f3 b8c6 f1c4 g8f6 e1g1 f6e4 d2d3 e4f2 f1f2 P@e4 N@g5", "",
     "r1bqkb1r/pppp1ppp/2n5/4p1N1/2B1p3/3P1N2/PPP2RPP/RNBQ2K1[p] b kq - 1 7"},
    {false, "e2e4 f7f6 d1h5", "", "rnbqkbnr/ppppp1pp/5p2/7Q/4P3/8/PPPP1PPP/RNB1KBNR[-] b KQkq - 1 2"},
    // A promoted queen, and the pawn it leaves in the hand of its captor.
    {false, "a2a4 b7b5 a4b5 a7a6 b5a6 c8b7 a6b7 b8c6 b7a8q", "",
     "Q~2qkbnr/2pppppp/2n5/8/8/8/1PPPPPPP/RNBQKBNR[RBPP] b KQk - 0 5"},
    {false, "a2a4 b7b5 a4b5 a7a6 b5a6 c8b7 a6b7 b8c6 b7a8q d8a8", "",
     "q3kbnr/2pppppp/2n5/8/8/8/1PPPPPPP/RNBQKBNR[RBPPp] w KQk - 0 6"},
    {true, "e2e4 d7d5 e4d5", "[PN][q]", "rnbqkbnr/ppp1pppp/8/3P4/8/8/PPPP1PPP/RNBQKBNR[PNq] b KQkq - 0 2"},
    {true, "a2a4 b7b5 a4b5 a7a6 b5a6 c8b7 a6b7 b8c6 b7a8q", "",
     "Q~2qkbnr/2pppppp/2n5/8/8/8/1PPPPPPP/RNBQKBNR b KQk - 0 5"},
};

TEST(Fen, ReadsThePositionThatTheMovesReach) {
    // One second board serves all rows, next to `gameBoard`, which takes the moves.
    auto fromFen = startBoard(false);
    for (const auto& c : roundTrips) {
        SCOPED_TRACE(c.fen);
        startGame(gameBoard, c.bughouse);
        std::istringstream moves(c.moves);
        // Zero means that the move was accepted. A refused move ends the test, since the boards
        // could no longer agree.
        for (std::string text; moves >> text;)
            ASSERT_EQ(playMove(gameBoard, textToMove(gameBoard, text.c_str()), Announce::no), 0) << text;
        if (c.hands[0]) {
            // This command takes no board; the hands it sets are looked for on `gameBoard` in the
            // comparison below.
            ASSERT_EQ(setHoldings(c.hands), 0);
        }

        // FEN text does not say which rule set applies, so the second board gets it here, before
        // the position is set up.
        startGame(*fromFen, c.bughouse);
        PositionSetup setup;
        ASSERT_EQ(read(c.fen, setup), nullptr);
        setUpPosition(*fromFen, setup);
        // The played board reached its key, sums and attack counts move by move, the other one
        // from a finished position, so this also catches an update in `makeMove` that disagrees
        // with setting up from nothing.
        EXPECT_EQ(positionDifferences(gameBoard, *fromFen), "");
        // A position read from text starts a new game record at ply 1, whatever move number the
        // text gives.
        EXPECT_EQ(fromFen->ply, 1);
    }
}

TEST(Fen, RefusesMalformedTextAndIllegalPositions) {
    // Many rows are the start position with a single thing changed, so that the fault can only
    // come from that change. In the last row White is to move while the queen on h5 already
    // attacks the king on e8.
    const char* const refused[] = {
        "",
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq",
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP w KQkq - 0 1",
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNRR w KQkq - 0 1",
        "rnbqkbnr/pppppppp/9/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
        "rnbqkbnr/pppppppp/7/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
        "rnbqkbnr/ppppxppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR/Pp/p w KQkq - 0 1",
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPP~P/RNBQKBNR w KQkq - 0 1",
        "rnbqk~bnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
        "~rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR[Pp w KQkq - 0 1",
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR[Pp]P w KQkq - 0 1",
        "rnbqkbnr/pppppppp[P]/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR[Kp] w KQkq - 0 1",
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR[P2] w KQkq - 0 1",
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR[PPPPPPPPPPPPPPPPP] w KQkq - 0 1",
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR x KQkq - 0 1",
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR W KQkq - 0 1",
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkx - 0 1",
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KKkq - 0 1",
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq e3 0 1",
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq e9 0 1",
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - x 1",
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 -1",
        // Kings, pawns on the edge ranks, the side not to move in check.
        "rnbq1bnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQ - 0 1",
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR[K] w KQkq - 0 1",
        "rnbqkbnk/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQq - 0 1",
        "rnbqkbnP/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQq - 0 1",
        "4k3/8/8/8/8/8/8/p3K3 w - - 0 1",
        "rnbqkbnr/ppppp1pp/5p2/7Q/4P3/8/PPPP1PPP/RNB1KBNR[] w KQkq - 1 2",
    };
    startGame(gameBoard);
    for (const char* fen : refused) {
        SCOPED_TRACE(fen);
        PositionSetup setup;
        const char* fault = read(fen, setup);
        // Has to stop the test on null, because `strlen` below would read through the pointer. The
        // length check then asks for a real explanation, not just a code.
        ASSERT_NE(fault, nullptr);
        EXPECT_GT(std::strlen(fault), 10u);
    }
}

TEST(Fen, KeepsOnlyTheRightsAndSquaresThePiecesAllow) {
    struct Case {
        const char* fen;
        // Same element type and layout as `castleRights`, which the `memcmp` below relies on.
        uint8_t rights[2][2];  // [colour][queen side, king side]
        // An en-passant square on the right rank but without a matching pawn is dropped, not
        // refused. A square on the wrong rank, such as e3 with White to move, is refused in the
        // test above.
        const char* ep;
    };
    const Case cases[] = {
        // The rook on h1 is gone, the black king has left e8.
        {"r3k2r/8/8/8/8/8/8/R3K3 w KQkq - 0 1", {{1, 0}, {1, 1}}, "-"},
        {"r4rk1/8/8/8/8/8/8/R3K2R w AHah - 0 1", {{1, 1}, {0, 0}}, "-"},
        // No white pawn passed e3; a black pawn passed d6 in front of e5.
        {"4k3/8/8/8/8/8/8/4K3 b - e3 0 1", {{0, 0}, {0, 0}}, "-"},
        {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", {{0, 0}, {0, 0}}, "d6"},
    };
    startGame(gameBoard);
    // The board is not restarted between rows, so a right or an en-passant square left over from
    // the row before would show up here.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fen);
        PositionSetup setup;
        ASSERT_EQ(read(c.fen, setup), nullptr);
        setUpPosition(gameBoard, setup);
        EXPECT_EQ(std::memcmp(gameBoard.castleRights, c.rights, sizeof c.rights), 0);
        const Square ep = gameBoard.epSquare;
        const std::string epText =
            ep == noEpSquare ? "-" : std::string(1, char('a' + fileOf(ep))) + char('1' + rankOf(ep));
        EXPECT_EQ(epText, c.ep);
    }
}

TEST(Fen, ClocksAreOptionalAndLaterFieldsUnread) {
    startGame(gameBoard);
    PositionSetup setup;
    // Four fields are enough. A fifth one, if present, must be a number, and whatever follows the
    // sixth is ignored.
    EXPECT_EQ(read("4k3/8/8/8/8/8/8/4K3 w - -", setup), nullptr);
    EXPECT_EQ(read("4k3/8/8/8/8/8/8/4K3 w - - 0 1 anything else", setup), nullptr);
    EXPECT_NE(read("4k3/8/8/8/8/8/8/4K3 w - - anything", setup), nullptr);
}

}  // namespace

TEST(Fen, PositionsNoGameReachesAreToldApart) {
    struct Case {
        const char* fen;
        // Crazyhouse has one set of pieces and bughouse two, so the limits double: 16 pawns
        // against 32, 4 knights against 8. A promoted piece counts as a pawn, which is why "Q~"
        // needs a pawn to be missing.
        bool crazyhouse, bughouse;  // reachable there
    };
    const Case cases[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR[] w KQkq - 0 1", true, true},
        // Every pawn on the board and one more in a hand.
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR[P] w KQkq - 0 1", false, true},
        // A third queen: only as a promoted pawn, and only if a pawn is missing.
        {"rnbqkbnr/ppppppp1/8/8/8/8/PPPPPPPP/RNBQKBNR[Q] w KQkq - 0 1", false, true},
        {"rnbqkbnr/ppppppp1/8/8/8/8/PPPPPPPP/RNBQKBNQ~[] w Qkq - 0 1", true, true},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNQ~[] w Qkq - 0 1", false, true},
        // Five knights, board and hands together; nine in bughouse.
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR[n] w KQkq - 0 1", false, true},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR[NNnnn] w KQkq - 0 1", false, false},
        // Captured pieces in the hands: as many as the set lost on the board.
        {"r1bqkb1r/pppppppp/8/8/8/8/PPPPPPPP/R1BQKB1R[NNnn] w KQkq - 0 1", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fen);
        PositionSetup setup;
        // Even the impossible positions must be read without a fault; telling them apart is left
        // to `checkReachable`.
        ASSERT_EQ(read(c.fen, setup), nullptr);
        EXPECT_EQ(checkReachable(setup, false) == nullptr, c.crazyhouse);
        EXPECT_EQ(checkReachable(setup, true) == nullptr, c.bughouse);
    }
}
