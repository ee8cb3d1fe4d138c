/*
 * Checks that changing the variant and starting a new game leave the global game, partnership and
 * search state in step. Each test first fills globals such as gameBoard, partnership and
 * engineSearch, by direct writes or by a real search, then makes the call under test and reads
 * them back. The globals outlive a test, so each one ends by putting back settings that later
 * tests would otherwise inherit.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "common/flags.h"
#include "game/game.h"
#include "search/engine.h"
#include "search/modern.h"
#include "search/thread.h"
#include "search/threads.h"
#include "support/positions.h"
#include "tables/tt.h"

namespace {

// The game board's variant, which the search reads, and the front ends'
// flag change together; the search takes the variant with the board and
// the partner's news with the partnership.
TEST(NewGame, TheGamesVariantSetsTheBoardAndTheFlagTogether) {
    struct Case {
        Variant variant;
        int sitting, saidGo;
    };
    // Crazyhouse stands between bughouse cases, so the switch is checked in both directions and a
    // handler left over from the case before would show.
    const Case cases[] = {{Variant::bughouse, 0, 0},
                          {Variant::bughouse, 1, 0},
                          {Variant::crazyhouse, 0, 1},
                          {Variant::bughouse, 0, 1}};
    startGame(gameBoard);
    for (const Case& c : cases) {
        setGameVariant(c.variant);
        EXPECT_EQ(gameBoard.variant(), c.variant);
        EXPECT_EQ(gameControl.crazyhouseMode, c.variant == Variant::crazyhouse ? 1 : 0);
        EXPECT_EQ(gameBoard.makeHandler, c.variant == Variant::crazyhouse ? crazyhouseMake : bughouseMake);
        partnership.partnerSitting = c.sitting;
        partnership.partnerSaidGo = c.saidGo;
        engineSearch.main.reset(gameBoard);
        EXPECT_EQ(engineSearch.main.board.variant(), c.variant);
        EXPECT_EQ(engineSearch.main.partner.partnerSitting, c.sitting == 1);
        EXPECT_EQ(engineSearch.main.partner.partnerSaidGo, c.saidGo == 1);
    }
    setGameVariant(Variant::crazyhouse);
    partnership.partnerSitting = partnership.partnerSaidGo = 0;
}

TEST(NewGame, ClearsWhatLivesThroughAGame) {
    startGame(gameBoard, true);
    ASSERT_EQ(playLegalMoves(gameBoard, "e2e4 d7d5"), "");
    gameControl.forceMode = partnership.engineSitting = partnership.partnerSaidGo = partnership.askedPartnerToSit =
        partnership.sittingTellSent = 1;
    // Starts at 0, unlike the flags above, because startNewGame is expected to raise it to 1.
    partnership.partnerSitting = 0;
    totalSearches = totalQuiesces = totalThinkMs = 7;
    advantagePly = 12;
    // Knight g1 to f3: squareAt takes file and rank from 0, so (6, 0) is g1 and (5, 2) is f3. The
    // count is read back below by destination, piece and colour.
    engineSearch.main.history.update(white, makeMoveWord(squareAt(6, 0), squareAt(5, 2), knight), 9);
    engineSearch.modern.correction[black][123] = 640;  // what the last game's searches learned of the static score
    const int age = mainTable.age;

    startNewGame(gameBoard);
    EXPECT_EQ(gameBoard.ply, 1);
    EXPECT_EQ(gameBoard.makeHandler, bughouseMake);  // the rules stay
    EXPECT_TRUE(gameBoard.isBughouse());
    EXPECT_EQ(gameControl.forceMode, 0);
    EXPECT_EQ(partnership.engineSitting, 0);
    EXPECT_EQ(partnership.partnerSaidGo, 0);
    EXPECT_EQ(partnership.askedPartnerToSit, 0);
    EXPECT_EQ(partnership.sittingTellSent, 0);
    EXPECT_EQ(partnership.partnerSitting, 1);
    EXPECT_EQ(totalSearches + totalQuiesces + totalThinkMs, 0);
    EXPECT_EQ(advantagePly, 0);
    EXPECT_EQ(engineSearch.main.history.counts[squareAt(5, 2)][knight][white][0], 0u);
    EXPECT_EQ(engineSearch.modern.correction[black][123], 0);
    EXPECT_NE(mainTable.age, age);
    startGame(gameBoard);
}

// What a search object learned, summed: its histories and corrections.
long learned(const ModernSearch& s) {
    long sum = 0;
    // Reads a table as a flat run of 16-bit values. Taking it by reference keeps sizeof the size
    // of the whole table, and absolute values keep entries of 5 and -5 from cancelling, so a sum
    // of 0 means that each entry is 0.
    auto add = [&](const auto& table) {
        const int16_t* entries = reinterpret_cast<const int16_t*>(&table);
        for (size_t i = 0; i < sizeof table / sizeof(int16_t); ++i) sum += std::abs(entries[i]);
    };
    add(s.history);
    add(s.captureHistory);
    add(s.continuation);
    add(s.correction);
    return sum;
}

TEST(NewGame, ClearsTheHelpersLearningToo) {
    initEngineTables();
    if (!mainTable.entries) {
        ASSERT_TRUE(mainTable.make(uint64_t(1) << 16));
    }
    startGame(gameBoard);
    ASSERT_EQ(playLegalMoves(gameBoard, "e2e4 d7d5 e4d5 d8d5 b1c3"), "");
    ASSERT_TRUE(setSearchThreadCount(3));
    engineSearch.main.reset(gameBoard);
    searchControl.stopSearch = 0;
    modernSearchToDepth(engineSearch.main, 7);
    // Without this the zeros below could pass on helpers that had learned nothing. The two are
    // summed, so it is enough that one did.
    EXPECT_GT(learned(helperSearch(1)) + learned(helperSearch(2)), 0);

    startNewGame(gameBoard);
    EXPECT_EQ(learned(helperSearch(1)), 0);
    EXPECT_EQ(learned(helperSearch(2)), 0);
    EXPECT_EQ(learned(engineSearch.modern), 0);
    ASSERT_TRUE(setSearchThreadCount(1));
    startGame(gameBoard);
}

}  // namespace
