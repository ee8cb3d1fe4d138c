#include <gtest/gtest.h>

#include <string>

#include "board/board.h"
#include "commands/interpreter.h"
#include "driver/state.h"

namespace {

struct Hands {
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
    for (Color c : {white, black})
        for (PieceType t = pawn; t <= queen; ++t)
            for (int n = 1; n <= h.counts[c][t]; ++n) key ^= holdingKey[c][t][n];
    return key;
}

class Holdings : public ::testing::Test {
protected:
    uint64_t startKey = 0;
    void SetUp() override {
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
    const Case cases[] = {
        {"holding [PPn] [bQ]", {{{0, 2, 0, 1, 0, 0}, {0, 0, 0, 0, 1, 1}}}},
        {"holding [rq][PPPP]", {{{0, 0, 1, 0, 0, 1}, {0, 4, 0, 0, 0, 0}}}},
        {"holding [] [] trailing", {{{0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}}}},
        {"holding [NB]x[r]", {{{0, 0, 0, 1, 1, 0}, {0, 0, 1, 0, 0, 0}}}},
        {"holding [PPPPPPPPPPPPPPPP] []", {{{0, 16, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}}}},
    };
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

}  // namespace
