// The move picker hands out each node's moves stage by stage: the hash move
// first and never again, then the stages of the node's kind in their order.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "notation/notation.h"
#include "search/picker.h"
#include "support/positions.h"

namespace {

using Picked = std::vector<std::pair<Stage, Move>>;

// Each move is paired with the stage the picker reports right after handing it out, so a test
// compares order and stage together. The loop ends at the first value that isMove rejects.
template <NodeKind kind>
Picked pickAll(Board& b, Move hashMove, int* generated = nullptr) {
    // The moves are copied out into `picked`, so a later call may overwrite this buffer. It is
    // separate from the fixture's `list`.
    static Move list[moveListSize];
    MovePicker<kind> picker(b, list, clearedHistory(), hashMove);
    // Read before the first next(), so this is the count known from construction alone.
    if (generated) *generated = picker.generated();
    Picked picked;
    for (Move m; isMove(m = picker.next());) picked.push_back({picker.stage(), m});
    return picked;
}

// What the generators give for one stage, the hash move left out.
Picked expected(Stage stage, const Move* list, int n, Move hashMove) {
    // List order is kept, so a picker that returns the right moves in another order still fails.
    Picked p;
    for (int i = 0; i < n; ++i)
        if (list[i] != hashMove) p.push_back({stage, list[i]});
    return p;
}

Picked operator+(Picked a, const Picked& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct PickerTest : ::testing::Test {
    Move list[moveListSize];
    // Reads the text against gameBoard, so the position must be set up first.
    Move hashMove(const char* text) { return textToMove(gameBoard, text); }
};

TEST_F(PickerTest, FullNodeHashMoveThenEveryCaptureThenQuietMoves) {
    startGame(gameBoard);
    ASSERT_EQ(playLegalMoves(gameBoard, "e2e4 d7d5 b1c3 g8f6"), "");
    // The hash move is in turn a capture, a quiet move and absent, so it has to be left out of the
    // captures, of the quiet moves, or of neither.
    for (const char* hash : {"e4d5", "g1f3", ""}) {
        SCOPED_TRACE(hash);
        const Move h = *hash ? hashMove(hash) : noMove;
        Picked want = isMove(h) ? Picked{{Stage::hashMove, h}} : Picked{};
        int n = genCaptures(gameBoard, list);
        orderCaptures(gameBoard, list);
        want = want + expected(Stage::captures, list, n, h);
        // `want` already holds copies of the captures, so the list can be filled again from its
        // start.
        n = genQuietMoves(gameBoard, clearedHistory(), list);
        want = want + expected(Stage::quiets, list, n, h);
        EXPECT_EQ(pickAll<NodeKind::full>(gameBoard, h), want);
    }
}

TEST_F(PickerTest, FrontierNodeGoodCapturesThenContactChecks) {
    startGame(gameBoard);
    // Black has two captures that win material and three checks next to
    // the white king.
    ASSERT_EQ(playLegalMoves(gameBoard, "e2e4 b8c6 d2d4 e7e5 g1f3 g8f6 c1g5 h7h6 g5e3 d7d5 f3e5 d5e4 e5c6 b7c6 N@e5 "
                                        "f6d5 d1h5 d8f6 P@g5 f6f5 f1c4 c8a6 c4a6 d5e3 f2e3"),
              "");
    // A quiet rook move that is neither a good capture nor a check beside the king, so it is
    // expected once, in front.
    const Move h = hashMove("a8b8");
    genCaptures(gameBoard, list);
    // orderCaptures returns the end of the good captures; its distance from the list's start is
    // their number.
    const int good = int(orderCaptures(gameBoard, list) - list);
    ASSERT_GT(good, 0);
    Picked want = Picked{{Stage::hashMove, h}};
    want = want + expected(Stage::goodCaptures, list, good, h);
    const int checks = genContactChecks(gameBoard, list);
    ASSERT_GT(checks, 0);
    want = want + expected(Stage::contactChecks, list, checks, h);
    EXPECT_EQ(pickAll<NodeKind::frontier>(gameBoard, h), want);
}

TEST_F(PickerTest, QuiescenceKnowsItsCapturesBeforeTheFirstMove) {
    startGame(gameBoard);
    ASSERT_EQ(playLegalMoves(gameBoard, "e2e4 d7d5"), "");
    // No generator can give this count, so a value left unset shows up.
    int generated = -1;
    const Picked picked = pickAll<NodeKind::quiescence>(gameBoard, noMove, &generated);
    // The count covers bad captures too, although the picker hands out just the good ones.
    EXPECT_EQ(generated, genCaptures(gameBoard, list));
    const int good = int(orderCaptures(gameBoard, list) - list);
    EXPECT_EQ(picked, expected(Stage::goodCaptures, list, good, noMove));
    startGame(gameBoard);
    EXPECT_TRUE(pickAll<NodeKind::quiescence>(gameBoard, noMove, &generated).empty());
    EXPECT_EQ(generated, 0);
}

TEST_F(PickerTest, EvasionsAreCountedAtOnceAndTheHashMoveComesFirst) {
    startGame(gameBoard);
    ASSERT_EQ(playLegalMoves(gameBoard, "e2e4 f7f6 d2d4 g7g5 d1h5"), "");
    const Move h = hashMove("e8f7");
    int generated = -1;
    const Picked picked = pickAll<NodeKind::evasions>(gameBoard, h, &generated);
    const int captures = genEvasionCaptures(gameBoard, list);
    // The quiet evasions are written behind the captures, so one stage covers both, captures
    // first.
    const int n = captures + genEvasionMoves(gameBoard, list + captures);
    EXPECT_EQ(generated, n);
    const Picked want = Picked{{Stage::hashMove, h}} + expected(Stage::evasions, list, n, h);
    EXPECT_EQ(picked, want);
}

}  // namespace
