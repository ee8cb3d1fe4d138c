// The interpreter works on the engine's globals: the tables and a game board
// are set up once for the whole program, as start-up does.
#include <gtest/gtest.h>

#include "board/board.h"
#include "commands/commands.h"
#include "common/flags.h"
#include "game/game.h"
#include "io/io.h"
#include "support/positions.h"
#include "tables/tt.h"

namespace {

class EngineEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        ::testing::internal::CaptureStdout();
        resetParameters();
        initEngineTables();
        gameControl.ponderOn = 1;
        startNewGame(gameBoard);
        gameBoard.useCrazyhouseRules();
        gameControl.crazyhouseMode = 1;
        // Personality files reach the interpreter as start-up arranges it.
        lineHandler = parseCommand;
        const int tables = allocateTables(minimumTableBytes);
        ::testing::internal::GetCapturedStdout();
        ASSERT_EQ(tables, 0);
    }
};

const auto* const environment = ::testing::AddGlobalTestEnvironment(new EngineEnvironment);

}  // namespace
