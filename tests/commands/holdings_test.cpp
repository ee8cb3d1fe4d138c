/*
 * Checks how the server's "holding" lines set the hands of the shared game board and its hash key.
 * The fixture starts a bughouse game and notes the key with empty hands; handKeys() works out
 * separately what given hands must add to it. The tests feed lines through interpret() and compare
 * counts and key, for good and malformed text, under crazyhouse rules and around moves that are
 * taken back.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/board.h"
#include "commands/interpreter.h"
#include "common/flags.h"
#include "support/board_check.h"

namespace {

struct Hands {
    // Indexed by colour, then by piece type; slot 0 belongs to noPiece and stays zero, and the
    // king has no slot.
    int counts[2][6];
};

Hands handsOf(const Board& b) {
    Hands h{};
    for (Color c : {white, black})
        for (PieceType t = pawn; t <= queen; ++t) h.counts[c][t] = b.holdingCount(c, t);
    return h;
}

uint64_t handKeys(const Hands& h) {
    uint64_t key = 0;
    // A hand of n pieces contributes the keys for counts 1 to n: two pawns give key 1 ^ key 2.
    // Adding or removing one piece thus changes the hash by a single key.
    for (Color c : {white, black})
        for (PieceType t = pawn; t <= queen; ++t)
            for (int n = 1; n <= h.counts[c][t]; ++n) key ^= holdingKey[c][t][n];
    return key;
}

class Holdings : public ::testing::Test {
protected:
    uint64_t startKey = 0;
    void SetUp() override {
        // Starting a game empties the hands, which startKey relies on; "force" keeps the engine
        // from answering the moves the tests enter.
        interpret({"variant bughouse", "force"});
        startKey = gameBoard.hashKey;
    }
    void TearDown() override { interpret({"variant crazyhouse", "force", "resultx"}); }
};

TEST_F(Holdings, ServerTextSetsBothHandsAndTheKey) {
    struct Case {
        const char* line;
        Hands hands;
    };
    // The first bracket is white's hand and the second black's, whatever the case of the letters:
    // [PPn] [bQ] gives white two pawns and a knight, black a bishop and a queen. Text between or
    // after the brackets is skipped.
    const Case cases[] = {
        {"holding [PPn] [bQ]", {{{0, 2, 0, 1, 0, 0}, {0, 0, 0, 0, 1, 1}}}},
        {"holding [rq][PPPP]", {{{0, 0, 1, 0, 0, 1}, {0, 4, 0, 0, 0, 0}}}},
        {"holding [] [] trailing", {{{0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}}}},
        {"holding [NB]x[r]", {{{0, 0, 0, 1, 1, 0}, {0, 0, 1, 0, 0, 0}}}},
        {"holding [PPPPPPPPPPPPPPPP] []", {{{0, 16, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}}}},
    };
    // The cases share one board without a reset, so a line must replace the earlier hands; adding
    // to them would show in both the counts and the key.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(interpret({c.line}), "");
        const Hands h = handsOf(gameBoard);
        for (Color col : {white, black})
            for (PieceType t = pawn; t <= queen; ++t) EXPECT_EQ(h.counts[col][t], c.hands.counts[col][t]) << col << t;
        EXPECT_EQ(gameBoard.hashKey, startKey ^ handKeys(c.hands));
    }
}

TEST_F(Holdings, MalformedTextChangesNothing) {
    interpret({"holding [PN] [q]"});
    const Hands before = handsOf(gameBoard);
    const uint64_t key = gameBoard.hashKey;
    // Some lines have a valid first hand and fail later, so neither hand may be set before both
    // have been read. The last one has seventeen pawns, one more than the accepted sixteen.
    const char* lines[] = {
        "holding [PK] []",   "holding [P1] [q]", "holding [PN] [q",  "holding [PN]", "holding PN q",
        "holding",           "holding [P",       "holding [PPPPPPPPPPPPPPPPP] []",
    };
    for (const char* line : lines) {
        SCOPED_TRACE(line);
        EXPECT_EQ(interpret({line}), "");
        EXPECT_EQ(gameBoard.hashKey, key);
        const Hands h = handsOf(gameBoard);
        for (Color c : {white, black})
            for (PieceType t = pawn; t <= queen; ++t) EXPECT_EQ(h.counts[c][t], before.counts[c][t]);
    }
    // The interpreter prints nothing for a bad line, so the return value is checked directly: -1
    // for a wrong letter in either hand, 0 when both are accepted.
    EXPECT_EQ(setHoldings("[PK] []"), -1);
    EXPECT_EQ(setHoldings("[P] [k]"), -1);
    EXPECT_EQ(setHoldings("[P] [n]"), 0);
}

TEST_F(Holdings, CrazyhouseIgnoresTheServer) {
    interpret({"variant crazyhouse", "force"});
    const uint64_t key = gameBoard.hashKey;
    interpret({"holding [PPn] [bQ]"});
    EXPECT_EQ(gameBoard.hashKey, key);
    EXPECT_EQ(gameBoard.holdingCount(white, pawn), 0);
    EXPECT_EQ(gameBoard.holdingCount(black, queen), 0);
}

TEST_F(Holdings, TakeBackAfterTheServerChangedTheHandsKeepsTheKeyRight) {
    // The server reports hands between moves; a move taken back returns the
    // piece it dropped to those hands, and the key follows the hands it holds.
    struct Case {
        const char* name;
        std::vector<const char*> lines;
        Hands hands;
    };
    // In the first case the drop empties the hand, the report puts a queen in it and the undo
    // returns the dropped one, which makes two. In the third, "remove" takes back both drops,
    // giving each side its pawn again beside white's reported rook. With sixteen pawns already in
    // hand, the returned one is not counted and the hand stays at 16.
    const Case cases[] = {
        {"a drop taken back after the partner passed the same piece",
         {"holding [Q] []", "Q@e3", "holding [Q] []", "undo"},
         {{{0, 0, 0, 0, 0, 2}, {0, 0, 0, 0, 0, 0}}}},
        {"a move taken back after the hands changed",
         {"e2e4", "holding [NN] [b]", "undo"},
         {{{0, 0, 0, 2, 0, 0}, {0, 0, 0, 0, 1, 0}}}},
        {"two moves removed across several reports",
         {"holding [P] [P]", "P@e4", "holding [PR] [P]", "P@e5", "holding [R] []", "remove"},
         {{{0, 1, 1, 0, 0, 0}, {0, 1, 0, 0, 0, 0}}}},
        {"a drop taken back onto a full hand",
         {"holding [PPPPPPPPPPPPPPPP] []", "P@e3", "holding [PPPPPPPPPPPPPPPP] []", "undo"},
         {{{0, 16, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new game clears the hands left by the case before it, so the counts start from zero.
        interpret({"variant bughouse", "force"});
        for (const char* line : c.lines) EXPECT_EQ(interpret({line}), "") << line;
        EXPECT_EQ(gameBoard.ply, 1);
        const Hands h = handsOf(gameBoard);
        for (Color col : {white, black})
            for (PieceType t = pawn; t <= queen; ++t) EXPECT_EQ(h.counts[col][t], c.hands.counts[col][t]) << col << t;
        EXPECT_EQ(checkBoard(gameBoard), "");
        // Hands reported afterwards start from a sound key too.
        interpret({"holding [] []"});
        // With the moves taken back and both hands empty, a key that differs from startKey would
        // mean that an undo had left a stray hand key behind.
        EXPECT_EQ(gameBoard.hashKey, startKey);
    }
}

}  // namespace
