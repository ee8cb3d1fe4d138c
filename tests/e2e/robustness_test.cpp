// Whatever arrives on standard input, the engine keeps reading and ends on "quit".
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "support/engine_process.h"

TEST(Robustness, RandomBytesThenQuit) {
    for (unsigned seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        std::mt19937 random(seed);
        std::string noise(300000, ' ');
        for (char& c : noise) c = char(random() & 255);  // NUL bytes and line feeds included
        EngineOptions options;
        options.closeInput = false;
        options.timeoutMs = 30000;
        EngineRun run = runEngine({"variant bughouse", noise, "quit"}, options);
        EXPECT_FALSE(run.timedOut);
        EXPECT_EQ(run.exitStatus, 0);
        EXPECT_TRUE(run.err.empty()) << run.err.substr(0, 500);
    }
}
