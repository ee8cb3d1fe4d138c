/*
 * Checks the transposition table through its public calls: making it in various sizes, storing and
 * probing entries, clearing them and stepping the age. Nearly all tests share the global
 * mainTable, so the fixture makes it anew and resets its age and used count before each one. A
 * test picks a slot by writing a key and a side into one reused board, then stores and probes
 * through that board. The expected results spell out the replacement rule: age is weighed first,
 * then entry type, depth and mate scores.
 */
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "board/board.h"
#include "tables/tt.h"

namespace {

// squareAt takes the file and then the rank, both counted from zero, so (4, 1) is e2 and (4, 3) is
// e4.
constexpr Move moveA = makeMoveWord(squareAt(4, 1), squareAt(4, 3), pawn);    // e2e4
constexpr Move moveB = makeMoveWord(squareAt(6, 0), squareAt(5, 2), knight);  // g1f3

// The table only reads a board's key and side to move.
class TableTest : public ::testing::Test {
protected:
    std::unique_ptr<Board> board{new Board()};

    // The allocation prints a message on success; it is captured and dropped here to keep it out
    // of the test output.
    void SetUp() override {
        ::testing::internal::CaptureStdout();
        ASSERT_EQ(allocateTables(minimumTableBytes), 0);
        ::testing::internal::GetCapturedStdout();
        // From 3, the single steps forward or back that the fixture's tests take stay clear of the
        // wrap between 7 and 0.
        mainTable.age = 3;
        mainTable.used = 0;
        at(0x123456789ABC0005ull);
    }

    // Changes the shared board in place, so a later probe(*board) looks up whatever key and side
    // were set last. Leaving out the side sets it back to white.
    Board& at(uint64_t key, Color side = white) {
        board->hashKey = key;
        board->sideToMove = side;
        return *board;
    }
};

TEST_F(TableTest, AllocationSizesAndMessages) {
    struct Case {
        const char* name;
        long long bytes;
        int result;
        uint64_t entries;
        const char* message;
    };
    const char* created = "Created 16777216 byte transposition table and 4194304 byte learn table.\n\n";
    // Sizes round down to a power of two of slots per side, 32 bytes for each index over both
    // sides: 16777216 / 32 = 524288. 24 MiB therefore gives the same table as 16 MiB, and the
    // message reports the size made, not the size asked for.
    const Case cases[] = {
        {"16 MiB", 16777216, 0, 524288, created},
        {"24 MiB", 24 * 1048576ll, 0, 524288, created},
        {"just under 32 MiB", 32 * 1048576ll - 1, 0, 524288, created},
        {"32 MiB", 32 * 1048576ll, 0, 1048576,
         "Created 33554432 byte transposition table and 4194304 byte learn table.\n\n"},
        {"8 MiB", 8 * 1048576ll, -1, 0, "The transposition table size must be > 16777216 bytes\n"},
        {"negative", -1, -1, 0, "The transposition table size must be > 16777216 bytes\n"},
        {"more than any memory", LLONG_MAX, -1, 0, "Not enough memory to make the transposition tables\n"},
    };
    // What was learned is kept through every new size, made or refused.
    ASSERT_NE(learnTable[black], nullptr);
    // A marker in the learn table; it must still read 77 after each case below.
    learnTable[black][5].score = 77;
    // The order matters: the refused sizes come after successful ones, so they also show that a
    // refusal drops the table the case before had made.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ::testing::internal::CaptureStdout();
        EXPECT_EQ(allocateTables(c.bytes), c.result);
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), c.message);
        EXPECT_EQ(mainTable.entries, c.entries);
        EXPECT_EQ(learnMask, uint32_t(learnEntries - 1));
        ASSERT_NE(learnTable[black], nullptr);
        EXPECT_EQ(learnTable[black][5].score, 77);
        if (c.result == 0) {
            // With a power of two of slots, entries - 1 has all index bits set: 524288 - 1 is
            // 0x7FFFF.
            EXPECT_EQ(mainTable.mask, c.entries - 1);
            // A new table holds nothing.
            for (TableEntry* table : mainTable.slots)
                for (uint64_t i : {uint64_t(0), c.entries / 2, c.entries - 1})
                    EXPECT_EQ(table[i].keyMiddle | table[i].keyHigh, 0u);
            EXPECT_EQ(mainTable.probe(*board), nullptr);
        } else {
            EXPECT_EQ(mainTable.mask, 0u);
            for (TableEntry* table : mainTable.slots) EXPECT_EQ(table, nullptr);
            // Without tables nothing is found and nothing is stored.
            mainTable.store(*board, 4, moveA, 10, -100, 100);
            EXPECT_EQ(mainTable.probe(*board), nullptr);
            // Nothing is checked afterwards; the point is that clearing without tables returns
            // normally.
            mainTable.clear();
        }
    }
}

TEST_F(TableTest, FreshTableHoldsNothingAndStoresAreFound) {
    EXPECT_EQ(mainTable.probe(*board), nullptr);
    // A score of 37 lies strictly between alpha -100 and beta 100, which is why the entry is
    // expected to be exact.
    mainTable.store(*board, 12, moveA, 37, -100, 100);
    TableEntry* e = mainTable.probe(*board);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(entryType(*e), exactScore);
    EXPECT_EQ(entryAge(*e), 3);
    EXPECT_EQ(e->depth, 12);
    EXPECT_EQ(e->score, 37);
    EXPECT_EQ(e->move, moveA);
    EXPECT_EQ(mainTable.used, 1u);
    // The other side to move has its own table; a key differing only above
    // the index bits shares the slot but does not match it.
    EXPECT_EQ(mainTable.probe(at(0x123456789ABC0005ull, black)), nullptr);
    EXPECT_EQ(mainTable.probe(at(0x923456789ABC0005ull)), nullptr);
    // This key differs from the stored one in bit 16, the one before it in bit 63, so both a low
    // and a high part of the key must tell positions apart.
    EXPECT_EQ(mainTable.probe(at(0x123456789ABD0005ull)), nullptr);
}

TEST_F(TableTest, ReplacementRule) {
    struct Store {
        int depth;
        Move move;
        int score, alpha, beta;
    };
    struct Expect {
        int type, depth, score;
        Move move;
    };
    struct Case {
        const char* name;
        Store first, second;
        bool ageBetween;
        Expect result;
    };
    // Both stores of a case go to the same key. Against the window -100 to 100, a score of 300
    // fails high and gives a lower bound, -150 fails low and gives an upper bound, and 50 is
    // exact. A mate outside the window is still kept as exact, with mateDepth in place of the
    // searched depth: 25000 stored at depth 4 beats a bound of depth 40.
    const Case cases[] = {
        {"exact kept against a shallower store", {20, moveA, 50, -100, 100}, {8, moveB, 60, -100, 100}, false,
         {exactScore, 20, 50, moveA}},
        {"exact kept against a store of equal depth", {20, moveA, 50, -100, 100}, {20, moveB, 300, -100, 100},
         false, {exactScore, 20, 50, moveA}},
        {"a deeper store replaces an exact entry", {20, moveA, 50, -100, 100}, {24, moveB, 300, -100, 100}, false,
         {lowerBound, 24, 300, moveB}},
        {"a shallower fail-high is refused over a bound", {40, moveA, -150, -100, 100}, {4, moveB, 300, -100, 100},
         false, {upperBound, 40, -150, moveA}},
        {"a shallower exact result replaces a bound", {40, moveA, -150, -100, 100}, {4, moveB, 20, -100, 100},
         false, {exactScore, 4, 20, moveB}},
        {"a fail-high mate replaces a deeper bound", {40, moveA, -150, -100, 100}, {4, moveB, 25000, -100, 100},
         false, {exactScore, mateDepth, 25000, moveB}},
        {"a fail-low mate becomes exact", {40, moveA, 150, -100, 100}, {4, moveB, -25000, -100, 100}, false,
         {exactScore, mateDepth, -25000, moveB}},
        {"an older entry is always replaced", {40, moveA, 50, -100, 100}, {4, moveB, 300, -100, 100}, true,
         {lowerBound, 4, 300, moveB}},
        {"a store without a move keeps the word, marked", {4, moveA, 50, -100, 100}, {8, noMove, -300, -100, 100},
         false, {upperBound, 8, -300, moveA | noMove}},
    };
    // The case without a move has to stay last, since the check after the loop probes the entry it
    // leaves behind.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases use one slot, so what the case before left there must go first or it would
        // compete with this case's first store.
        mainTable.clear();
        mainTable.store(*board, c.first.depth, c.first.move, c.first.score, c.first.alpha, c.first.beta);
        if (c.ageBetween) mainTable.advanceAge();
        mainTable.store(*board, c.second.depth, c.second.move, c.second.score, c.second.alpha, c.second.beta);
        TableEntry* e = mainTable.probe(*board);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(entryType(*e), c.result.type);
        EXPECT_EQ(e->depth, c.result.depth);
        EXPECT_EQ(e->score, c.result.score);
        EXPECT_EQ(e->move, c.result.move);
        // Holds whichever store won, because a probe also brings the entry it finds up to the
        // current age.
        EXPECT_EQ(entryAge(*e), mainTable.age);
        // Back to the starting age, so that each case begins from the same one.
        if (c.ageBetween) mainTable.retreatAge();
    }
    // A marked word offers no hash move.
    EXPECT_FALSE(isMove(mainTable.probe(*board)->move));
}

TEST_F(TableTest, ClearEmptiesEverySlotAndStoresCountAgain) {
    const uint64_t keys[] = {0x123456789ABC0005ull, 0x0FEDCBA987650011ull, 0x7777666655554444ull};
    for (uint64_t key : keys) {
        mainTable.store(at(key), 8, moveA, 10, -100, 100);
        mainTable.store(at(key, black), 8, moveA, 10, -100, 100);
    }
    // Three keys on two sides fill six separate slots. With 524288 slots per side the keys' low 19
    // bits are 0x40005, 0x50011 and 0x54444, so none pushes out another.
    EXPECT_EQ(mainTable.used, 6u);
    mainTable.clear();
    for (uint64_t key : keys) {
        EXPECT_EQ(mainTable.probe(at(key)), nullptr);
        EXPECT_EQ(mainTable.probe(at(key, black)), nullptr);
    }
    // Counting starts afresh here, so the check below sees only the stores made after the clear.
    mainTable.used = 0;
    for (uint64_t key : keys) {
        mainTable.store(at(key), 2, moveB, 10, -100, 100);
        mainTable.store(at(key), 1, moveB, 10, -100, 100);  // the slot is current now
    }
    EXPECT_EQ(mainTable.used, 3u);
    // The cleared depth-8 exact entries counted as old, so the depth-2 stores
    // replaced them; the depth-1 stores then met current exact entries.
    EXPECT_EQ(mainTable.probe(at(keys[0]))->depth, 2);
}

// A table of millions of entries is cleared by several threads, each its
// own stretch of slots: entries spread over the whole table, the last slot
// included, are gone from both sides' slots.
TEST_F(TableTest, ALargeTableIsClearedToTheLastSlot) {
    constexpr uint64_t entries = uint64_t(1) << 22;
    TranspositionTable table;
    ASSERT_TRUE(table.make(entries));
    std::vector<uint64_t> keys;
    // The keys lie 65536 slots apart, shifted by 0 to 6 so they don't all fall on round indexes: i
    // = 10 gives 655360 + 3. The 0x5A5A part sits far above the 22 index bits and leaves the slot
    // unchanged.
    for (uint64_t i = 0; i < 64; ++i) keys.push_back(0x5A5A000000000000ull | (i * (entries / 64) + i % 7));
    keys.push_back(0x5A5A000000000000ull | (entries - 1));
    for (uint64_t key : keys) {
        for (Color side : {white, black}) {
            table.store(at(key, side), 8, moveA, 10, -100, 100);
            // Shows that the entry was really there, so finding nothing later is the work of clear
            // and not of a failed store.
            ASSERT_NE(table.probe(at(key, side)), nullptr);
        }
    }
    table.clear();
    for (uint64_t key : keys) {
        for (Color side : {white, black}) EXPECT_EQ(table.probe(at(key, side)), nullptr) << std::hex << key;
    }
}

TEST_F(TableTest, EmptiedSlotsTakeStoresWhenTheAgeStepsBack) {
    // A take-back after a clear brings the age of the emptied slots back:
    // what they held before is gone and keeps nothing out.
    struct Case {
        const char* name;
        bool clear;
    };
    for (const Case& c : {Case{"a cleared slot", true}, Case{"a freshly made slot", false}}) {
        SCOPED_TRACE(c.name);
        ::testing::internal::CaptureStdout();
        ASSERT_EQ(allocateTables(minimumTableBytes), 0);
        ::testing::internal::GetCapturedStdout();
        if (c.clear) {
            mainTable.store(*board, 40, moveA, 50, -100, 100);
            mainTable.clear();
        }
        // The age goes from 3 to 2, so emptied slots marked with the earlier age would now look
        // current.
        mainTable.retreatAge();
        // A fail-high at depth 0 is about the weakest store there is: a leftover current entry of
        // depth 40 would refuse it.
        mainTable.store(*board, 0, moveB, 300, -100, 100);
        TableEntry* e = mainTable.probe(*board);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(entryType(*e), lowerBound);
        EXPECT_EQ(e->depth, 0);
        EXPECT_EQ(e->move, moveB);
        // Undoes the step back, so the age does not drift from one case to the next.
        mainTable.advanceAge();
    }
}

TEST_F(TableTest, ProbeMakesAnOldEntryCurrent) {
    mainTable.store(*board, 20, moveA, 50, -100, 100);
    mainTable.advanceAge();
    TableEntry* e = mainTable.probe(*board);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(entryAge(*e), mainTable.age);
    mainTable.used = 0;
    // The probe made the depth 20 entry current, so this shallower store is refused and not
    // counted. Had the entry stayed old, moveB would have replaced it.
    mainTable.store(*board, 4, moveB, 60, -100, 100);
    EXPECT_EQ(mainTable.used, 0u);
    EXPECT_EQ(mainTable.probe(*board)->move, moveA);
}

TEST_F(TableTest, DepthAndScoreStayInTheirFields) {
    // Depths are clamped to 0 through 255: 300 is kept as 255 and the -4 below as 0. The wide
    // window holds both scores, so they are stored as exact results.
    mainTable.store(*board, 300, moveA, 19999, -32000, 32000);
    TableEntry* e = mainTable.probe(*board);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->depth, 255);
    EXPECT_EQ(e->score, 19999);
    mainTable.store(at(0x0FEDCBA987650011ull), -4, moveA, -31990, -32000, 32000);
    e = mainTable.probe(*board);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->depth, 0);
    EXPECT_EQ(e->score, -31990);
}

// Needs no fixture, as only the age is touched. It leaves the global age at 7, which SetUp
// overwrites before any fixture test.
TEST(TableAge, StepsWrapAroundEight) {
    mainTable.age = 6;
    mainTable.advanceAge();
    EXPECT_EQ(mainTable.age, 7);
    mainTable.advanceAge();
    EXPECT_EQ(mainTable.age, 0);
    mainTable.retreatAge();
    EXPECT_EQ(mainTable.age, 7);
    mainTable.age = 0;
    mainTable.retreatAge();
    EXPECT_EQ(mainTable.age, 7);
}

}  // namespace
