// The search on several threads, through the real engine: moves played and
// stopped, pondering broken off by the opponent's move, analysis left, the
// table remade and the count changed while helpers search, and "quit" while
// eight threads search. Under ThreadSanitizer a race ends the engine with
// a status of its own, which every finish below would see.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/engine_process.h"

namespace {

constexpr int moveWaitMs = 20000;  // sanitizer builds are slow

void expectMove(EngineSession& engine) {
    std::string line;
    EXPECT_TRUE(engine.waitForPrefix("move ", line, moveWaitMs)) << engine.transcript;
}

}  // namespace

TEST(SearchThreads, PlayStopPonderAndRestartOnFourThreads) {
    EngineSession engine;
    for (const char* l : {"xboard", "protover 2", "cores 4", "new", "variant crazyhouse", "hard", "st 0.3", "e2e4"})
        engine.send(l);
    expectMove(engine);
    // The engine ponders now; the opponent's move breaks that off, and the
    // engine answers it. (No black move after e2e4 can stop d2d4.)
    engine.send("d2d4");
    expectMove(engine);
    std::string line;
    engine.send("force");
    engine.send("new");
    engine.send("variant crazyhouse");
    engine.send("st 5");
    engine.send("go");
    // A move now, long before five seconds.
    engine.send("?");
    expectMove(engine);
    engine.send("force");
    // The table remade and the count changed between and during searches.
    engine.send("analyze");
    engine.send("hash 32");
    engine.send("cores 2");
    engine.send("cores 3");
    engine.send("exit");
    engine.send("ping 7");
    EXPECT_TRUE(engine.waitForPrefix("pong 7", line, moveWaitMs)) << engine.transcript;
    engine.send("quit");
    EXPECT_EQ(engine.finish(moveWaitMs), 0) << engine.transcript;
}

TEST(SearchThreads, QuitEndsASearchOnEightThreads) {
    EngineSession engine;
    for (const char* l : {"xboard", "protover 2", "cores 8", "new", "variant crazyhouse", "analyze"}) engine.send(l);
    std::string line;
    // The analysis is under way once a thinking line comes.
    EXPECT_TRUE(engine.waitForPrefix("  ", line, moveWaitMs)) << engine.transcript;
    engine.send("quit");
    EXPECT_EQ(engine.finish(moveWaitMs), 0) << engine.transcript;
}

TEST(SearchThreads, BenchOnSeveralThreadsSaysItVaries) {
    EngineOptions options;
    options.args = {"bench", "5", "3"};
    options.timeoutMs = 120000;
    const EngineRun run = runEngine({}, options);
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_NE(run.out.find("bench: 3 threads"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("Nodes searched: "), std::string::npos) << run.out;
}

TEST(SearchThreads, TheClassicSearchSaysItSearchesOnOneCore) {
    const EngineRun run = runEngine({"xboard", "search classic", "cores 4", "cores 0", "quit"});
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_NE(run.out.find("The classic search searches on one core."), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("Error (cores is 1 to 64): 0"), std::string::npos) << run.out;
}
