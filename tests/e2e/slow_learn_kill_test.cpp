// Two engines learning in one directory, one killed with SIGKILL at a random
// moment, often in the middle of writing: the learn file is always whole,
// the next engine reads it without complaint, and nothing is left beside it.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "support/engine_process.h"

namespace {

constexpr const char* learnFile = "kv-4b.Brisk08.bin";
constexpr size_t learnFileSize = 4194304;
constexpr int runs = 30;

// Games the engine (black) wins, each written to the file as it ends.
void sendGames(EngineSession& engine, int games) {
    for (int i = 0; i < games; ++i)
        for (const char* line : {"variant crazyhouse", "force", "e2e4", "e7e5", "g1f3", "b8c6", "result 0-1"})
            engine.send(line);
}

}  // namespace

TEST(LearnKill, AKilledEngineNeverLeavesABrokenLearnFile) {
    std::mt19937 random(25);
    for (int run = 0; run < runs; ++run) {
        SCOPED_TRACE(run);
        EngineOptions options;
        options.closeInput = false;
        EngineSession killed(options);
        options.directory = killed.directory;
        EngineSession survivor(options);
        killed.send("learn");
        survivor.send("learn");
        sendGames(killed, 5);
        sendGames(survivor, 5);
        std::this_thread::sleep_for(std::chrono::milliseconds(random() % 60));
        killed.sendSignal(SIGKILL);
        EXPECT_EQ(killed.waitForExit(5000), -1);
        sendGames(survivor, 1);
        EXPECT_EQ(survivor.finish(10000), 0);

        const std::string directory = killed.directory;
        EXPECT_EQ(std::filesystem::file_size(directory + "/" + learnFile), learnFileSize);
        for (const auto& entry : std::filesystem::directory_iterator(directory)) {
            const std::string name = entry.path().filename().string();
            EXPECT_TRUE(name == learnFile || name == "kv-4b.Brisk08.txt") << name;
        }
        EngineOptions next;
        next.directory = directory;
        const EngineRun reader = runEngine({"learn"}, next);
        EXPECT_EQ(reader.exitStatus, 0);
        EXPECT_EQ(reader.afterStartUp(), "Learning is on.\n");
        std::filesystem::remove_all(directory);
    }
}
