#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/log_lines.h"
#include "support/engine_process.h"

static const char* const logName = "kv-4b.Brisk08.txt";

using Lines = std::vector<std::string>;

TEST(Channels, ClosedInputEndsTheEngineAfterTheLastLine) {
    EngineRun run = runEngine({"new", "force"});
    EXPECT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(loggedInput(run.file(logName)), (Lines{"new", "force", "quit"}));
}

TEST(Channels, InputLinesAreLoggedAsTheyArrive) {
    std::string longLine(600, 'q');
    EngineRun run = runEngine({"go\r", "", longLine, "quit"});
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(loggedInput(run.file(logName)), (Lines{"go", "", std::string(511, 'q'), std::string(89, 'q'), "quit"}));
}

TEST(Channels, ABurstOfInputArrivesLineByLine) {
    Lines lines;
    for (int i = 0; i < 1000; i++) lines.push_back("ptell " + std::to_string(i) + std::string(size_t(i % 40), '.'));
    lines.push_back("quit");
    EngineRun run = runEngine(lines);
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(loggedInput(run.file(logName)), lines);
}

TEST(Channels, ALastLineWithoutItsLineFeedIsNotLost) {
    EngineOptions options;
    options.lastLineFeed = false;
    EngineRun run = runEngine({"new", "force"}, options);
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(loggedInput(run.file(logName)), (Lines{"new", "force", "quit"}));
}

TEST(Channels, AFailedWriteToStandardOutputEndsTheEngine) {
    EngineOptions options;
    options.outputUnread = true;  // the banner's first write must fail
    EngineRun run = runEngine({"quit"}, options);
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_EQ(run.err.rfind("output(): ", 0), 0u) << run.err;
}
