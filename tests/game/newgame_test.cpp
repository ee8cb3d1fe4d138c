#include <gtest/gtest.h>

#include "common/flags.h"
#include "game/game.h"
#include "search/thread.h"
#include "support/positions.h"
#include "tables/tt.h"

namespace {

TEST(NewGame, ClearsWhatLivesThroughAGame) {
    startGame(gameBoard, true);
    ASSERT_EQ(playLegalMoves(gameBoard, "e2e4 d7d5"), "");
    forceMode = engineSitting = partnerSaidGo = askedPartnerToSit = sittingTellSent = 1;
    partnerSitting = 0;
    totalSearches = totalQuiesces = totalThinkMs = 7;
    advantagePly = 12;
    mainSearch.history.update(white, makeMoveWord(squareAt(6, 0), squareAt(5, 2), knight), 9);
    const int age = mainTable.age;

    startNewGame(gameBoard);
    EXPECT_EQ(gameBoard.ply, 1);
    EXPECT_EQ(gameBoard.makeHandler, bughouseMake);  // the rules stay
    EXPECT_EQ(forceMode, 0);
    EXPECT_EQ(engineSitting, 0);
    EXPECT_EQ(partnerSaidGo, 0);
    EXPECT_EQ(askedPartnerToSit, 0);
    EXPECT_EQ(sittingTellSent, 0);
    EXPECT_EQ(partnerSitting, 1);
    EXPECT_EQ(totalSearches + totalQuiesces + totalThinkMs, 0);
    EXPECT_EQ(advantagePly, 0);
    EXPECT_EQ(mainSearch.history.counts[squareAt(5, 2)][knight][white][0], 0u);
    EXPECT_NE(mainTable.age, age);
    startGame(gameBoard);
}

}  // namespace
