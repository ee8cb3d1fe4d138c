// A search board ready for the node search: tables made, history and
// counters cleared, no clock and no input in the way.
#pragma once

#include <gtest/gtest.h>

#include "board/board.h"

class SearchTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Copies the game board to the search board and clears the tables.
    void startSearch(int iteration = 3);
};
