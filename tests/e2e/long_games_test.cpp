// A game driven to the end of the plies a game may use.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/engine_process.h"

TEST(LongGames, TheLastPlyEndsTheGameCleanly) {
    const std::vector<std::string> shuffle = {"g1f3", "g8f6", "f3g1", "f6g8"};
    std::vector<std::string> lines = {"xboard", "variant crazyhouse", "force"};
    // 999 moves bring the game to its last ply, with Black to move.
    for (int i = 0; i < 999; ++i) lines.push_back(shuffle[size_t(i % 4)]);
    lines.push_back("f6g8");  // one ply too many: refused
    lines.push_back("go");
    EngineOptions options;
    options.closeInput = false;
    EngineSession engine(options);
    for (const auto& line : lines) engine.send(line);
    std::string line;
    ASSERT_TRUE(engine.waitForPrefix("Illegal move: f6g8", line, 20000)) << engine.transcript;
    ASSERT_TRUE(engine.waitForPrefix("1/2-1/2 {Game too long}", line, 20000)) << engine.transcript;
    // Nothing more is thought or played, and the engine still answers.
    engine.send("e2e4");
    ASSERT_TRUE(engine.waitForPrefix("Illegal move: e2e4", line, 5000)) << engine.transcript;
    EXPECT_EQ(engine.transcript.find("move "), std::string::npos);
    engine.send("quit");
    EXPECT_EQ(engine.finish(), 0);
}
