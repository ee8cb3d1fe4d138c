// The interrupt at the command line and under an interface: the long-running
// modes end on it and on SIGTERM; the engine mode, which interfaces send it
// to, goes on.
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include "support/engine_process.h"

namespace {

TEST(Signals, TheCommandLineModesEndOnInterruptAndTerminate) {
    struct Case {
        std::vector<std::string> args;
        int signal;
    };
    // Each would run far longer than the test's wait without the signal.
    const Case cases[] = {
        {{"bench", "20"}, SIGINT},
        {{"bench", "20"}, SIGTERM},
        {{"perft", "8"}, SIGINT},
        {{"perft", "8"}, SIGTERM},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + std::to_string(c.signal));
        EngineOptions options;
        options.args = c.args;
        options.signalNumber = c.signal;
        options.signalAfterMs = 300;
        options.timeoutMs = 10000;
        const EngineRun run = runEngine({}, options);
        EXPECT_FALSE(run.timedOut);
        EXPECT_EQ(run.endSignal, c.signal);
    }
}

TEST(Signals, TheEngineModeIgnoresTheInterrupt) {
    EngineOptions options;
    options.lineDelayMs = 200;
    options.signalNumber = SIGINT;
    options.signalAfterMs = 100;
    const EngineRun run = runEngine({"variant crazyhouse", "force", "e2e4", "undo", "undo", "quit"}, options);
    EXPECT_FALSE(run.timedOut);
    EXPECT_EQ(run.endSignal, 0);
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.afterStartUp(), " \nCannot undo move\n");
}

}  // namespace
