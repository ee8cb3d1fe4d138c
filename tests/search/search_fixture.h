// A search board ready for the node search: tables made, history and
// counters cleared, no clock and no input in the way.
#pragma once

#include <gtest/gtest.h>

#include "board/board.h"
#include "common/flags.h"
#include "search/observer.h"

class SearchTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Copies the game board and the partnership's news to the search and
    // clears the tables.
    void startSearch(int iteration = 3);
};

// An observer that hears a search and says nothing.
struct SilentObserver : SearchObserver {
    void searchStarts(const SearchThread&) override {}
    void rootLine(const SearchThread&, int) override {}
    void tableResult(int, int, Move) override {}
    void noLegalMove() override {}
    void finalMove(const SearchThread&, Move, int) override {}
    void analysisWaits() override {}
    void ponderLine(const PonderReport&) override {}
    void ponderEnds() override {}
    bool moveHeld() const override { return partnership.engineSitting != 0; }
};
