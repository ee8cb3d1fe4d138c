// The evaluation tests' fixture: tables built, and the variant put back
// afterwards. The evaluation reads no flags: each test hands it the
// partner's news, none unless the test is about them.
#pragma once

#include <gtest/gtest.h>

#include "common/flags.h"
#include "eval/eval.h"
#include "support/positions.h"

constexpr PartnerContext noPartnerNews{};

class EvalFixture : public ::testing::Test {
protected:
    void SetUp() override { initEngineTables(); }
    void TearDown() override { gameControl.crazyhouseMode = 1; }
};
