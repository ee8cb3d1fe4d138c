#include <gtest/gtest.h>

#include "common/flags.h"
#include "game/game.h"
#include "search/modern.h"
#include "search/thread.h"
#include "support/positions.h"
#include "tables/tt.h"

namespace {

TEST(NewGame, ClearsWhatLivesThroughAGame) {
    startGame(gameBoard, true);
    ASSERT_EQ(playLegalMoves(gameBoard, "e2e4 d7d5"), "");
    gameControl.forceMode = partnership.engineSitting = partnership.partnerSaidGo = partnership.askedPartnerToSit =
        partnership.sittingTellSent = 1;
    partnership.partnerSitting = 0;
    totalSearches = totalQuiesces = totalThinkMs = 7;
    advantagePly = 12;
    mainSearch.history.update(white, makeMoveWord(squareAt(6, 0), squareAt(5, 2), knight), 9);
    mainModern.correction[black][123] = 640;  // what the last game's searches learned of the static score
    const int age = mainTable.age;

    startNewGame(gameBoard);
    EXPECT_EQ(gameBoard.ply, 1);
    EXPECT_EQ(gameBoard.makeHandler, bughouseMake);  // the rules stay
    EXPECT_EQ(gameControl.forceMode, 0);
    EXPECT_EQ(partnership.engineSitting, 0);
    EXPECT_EQ(partnership.partnerSaidGo, 0);
    EXPECT_EQ(partnership.askedPartnerToSit, 0);
    EXPECT_EQ(partnership.sittingTellSent, 0);
    EXPECT_EQ(partnership.partnerSitting, 1);
    EXPECT_EQ(totalSearches + totalQuiesces + totalThinkMs, 0);
    EXPECT_EQ(advantagePly, 0);
    EXPECT_EQ(mainSearch.history.counts[squareAt(5, 2)][knight][white][0], 0u);
    EXPECT_EQ(mainModern.correction[black][123], 0);
    EXPECT_NE(mainTable.age, age);
    startGame(gameBoard);
}

}  // namespace
