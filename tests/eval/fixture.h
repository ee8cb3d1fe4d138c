// The evaluation tests' fixture: tables built, partner flags cleared, and
// the variant and flags put back afterwards.
#pragma once

#include <gtest/gtest.h>

#include "common/flags.h"
#include "support/positions.h"

class EvalFixture : public ::testing::Test {
protected:
    void SetUp() override {
        initEngineTables();
        partnership.partnerSitting = partnership.partnerSaidGo = 0;
    }
    void TearDown() override {
        gameControl.crazyhouseMode = 1;
        partnership.partnerSitting = partnership.partnerSaidGo = 0;
    }
};
