// The engine on its own turn, end to end: what it searches, what it
// reports and the move it sends.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "support/engine_process.h"

namespace {

constexpr int moveTimeoutMs = 20000;

// Starts a crazyhouse game in force mode, plays the moves for both sides,
// then lets the engine move.
std::string engineReply(EngineSession& engine, const std::vector<std::string>& setup,
                        const std::vector<std::string>& moves) {
    for (const auto& line : setup) engine.send(line);
    for (const auto& m : moves) engine.send(m);
    engine.send("go");
    std::string line;
    if (!engine.waitForPrefix("move ", line, moveTimeoutMs)) return "<no move>";
    return line.substr(5);
}

}  // namespace

TEST(Playing, FixedDepthStopsTheClassicSearchBeforeItsIteration) {
    EngineSession engine;
    EXPECT_EQ(engineReply(engine, {"xboard", "search classic", "new", "variant crazyhouse", "sd 4", "force"}, {"e2e4"})
                  .size(),
              4u);
    EXPECT_NE(engine.transcript.find(" fply: 3 "), std::string::npos) << engine.transcript;
    // The thinking lines carry iterations 1 to 3 only.
    EXPECT_EQ(engine.transcript.find("\n  4  "), std::string::npos);
    engine.send("quit");
    EXPECT_EQ(engine.finish(), 0);
}

TEST(Playing, FixedDepthIsTheModernSearchsDepth) {
    EngineSession engine;
    EXPECT_EQ(engineReply(engine, {"xboard", "new", "variant crazyhouse", "sd 4", "force"}, {"e2e4"}).size(), 4u);
    EXPECT_NE(engine.transcript.find(" fply: 4 "), std::string::npos) << engine.transcript;
    EXPECT_EQ(engine.transcript.find("\n  5  "), std::string::npos) << engine.transcript;
    engine.send("quit");
    EXPECT_EQ(engine.finish(), 0);
}

TEST(Playing, ADepthThatStopsBeforeAnySearchStillMoves) {
    // "sd 1" ends the search before its first iteration: the first legal
    // move stands in, where no move at all would leave the engine thinking.
    EngineSession engine;
    EXPECT_EQ(engineReply(engine, {"xboard", "new", "variant crazyhouse", "sd 1", "force"}, {"e2e4"}).size(), 4u);
    engine.send("quit");
    EXPECT_EQ(engine.finish(), 0);
}

TEST(Playing, ASingleLegalMoveIsPlayedAtOnce) {
    // After Qh5+ only g7-g6 saves Black; nothing is searched or reported.
    EngineSession engine;
    EXPECT_EQ(engineReply(engine, {"xboard", "new", "variant crazyhouse", "force"}, {"e2e4", "f7f6", "d1h5"}),
              "g7g6");
    EXPECT_EQ(engine.transcript.find("Found move"), std::string::npos) << engine.transcript;
    engine.send("quit");
    EXPECT_EQ(engine.finish(), 0);
}

TEST(Playing, AMateEndsTheClassicSearchAfterItsIteration) {
    EngineSession engine;
    EXPECT_EQ(engineReply(engine, {"xboard", "search classic", "new", "variant crazyhouse", "force"},
                          {"f2f3", "e7e5", "g2g4"}),
              "d8h4");
    EXPECT_NE(engine.transcript.find("Found move: d8h4 +29990 fply: 0 "), std::string::npos) << engine.transcript;
    std::string line;
    EXPECT_TRUE(engine.waitForPrefix("0-1 {Black Mates}", line, 5000)) << engine.transcript;
    engine.send("quit");
    EXPECT_EQ(engine.finish(), 0);
}

TEST(Playing, AnalysisGoesOnPastAMate) {
    std::vector<std::string> lines = {"xboard", "new", "variant crazyhouse", "force", "f2f3", "e7e5", "g2g4", "analyze"};
    EngineSession engine;
    for (const auto& l : lines) engine.send(l);
    std::string line;
    // Thinking lines end in a carriage return when they come fast; read
    // until an iteration past the first shows the mate.
    const std::regex deeper(R"(\s+[2-9]\s+29990\s)");
    bool seen = false;
    for (int i = 0; i < 400 && !seen; ++i) {
        if (!engine.readLine(line, 10000)) break;
        seen = std::regex_search(line, deeper);
    }
    EXPECT_TRUE(seen) << engine.transcript;
    EXPECT_EQ(engine.transcript.find("Found move"), std::string::npos);
    EXPECT_EQ(engine.transcript.find("move d8h4\n"), std::string::npos);
    engine.send("exit");
    EXPECT_EQ(engine.finish(), 0);
}

TEST(Playing, ADepthLimitLeavesTheClockRunning) {
    // A depth that one second cannot reach: the clock decides the move.
    struct Case {
        const char* search;
        const char* depth;
    };
    const Case cases[] = {{"modern", "sd 32"}, {"classic", "sd 32"}, {"modern", "sd 20"}, {"classic", "sd 20"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.search) + ", " + c.depth);
        EngineSession engine;
        const std::string search = std::string("search ") + c.search;
        EXPECT_EQ(engineReply(engine, {"xboard", "protover 2", search, "new", "variant crazyhouse", "level 0 0:01 0",
                                       c.depth, "time 100", "otim 100", "force"},
                              {"usermove e2e4"})
                      .size(),
                  4u)
            << engine.transcript;
        engine.send("quit");
        EXPECT_EQ(engine.finish(), 0);
    }
}

TEST(Playing, ANegativeDepthIsRefusedAndTheLimitKept) {
    EngineSession engine;
    for (const char* line : {"xboard", "protover 2", "new", "variant crazyhouse", "sd 4", "sd -1"}) engine.send(line);
    std::string line;
    ASSERT_TRUE(engine.waitForPrefix("Error (sd ", line, moveTimeoutMs)) << engine.transcript;
    EXPECT_NE(line.find("-1"), std::string::npos) << line;
    EXPECT_EQ(engineReply(engine, {"force"}, {"usermove e2e4"}).size(), 4u);
    // The limit of "sd 4" still holds.
    EXPECT_NE(engine.transcript.find(" fply: 4 "), std::string::npos) << engine.transcript;
    engine.send("quit");
    EXPECT_EQ(engine.finish(), 0);
}
