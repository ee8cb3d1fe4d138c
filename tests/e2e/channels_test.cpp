/*
 * Runs the engine as a separate process and checks how it treats its standard streams, mostly
 * through what its log says it received. Tests give runEngine the input lines and, through
 * EngineOptions, the state of the streams. They then compare the exit status, the error text and
 * the lines loggedInput finds in the log. A normal end is status 0, and a failed write to standard
 * output is status 1.
 */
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
    // The test never sends "quit": the end of input is itself logged as one, after the last real
    // line.
    EXPECT_EQ(loggedInput(run.file(logName)), (Lines{"new", "force", "quit"}));
}

TEST(Channels, InputLinesAreLoggedAsTheyArrive) {
    // At 600 characters this is over the 511 limit, so it is missing from the logged input and
    // leaves only an error showing its first 64 characters. The empty line is kept.
    std::string longLine(600, 'q');
    EngineRun run = runEngine({"go\r", "", longLine, "quit"});
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(loggedInput(run.file(logName)), (Lines{"go", "", "quit"}));
    EXPECT_NE(run.file(logName).find("> Error (line longer than 511 characters): " + std::string(64, 'q') + "...\n"),
              std::string::npos);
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
    // Searching backwards from position 0 can match only at the start, so this tests a prefix.
    EXPECT_EQ(run.err.rfind("output(): ", 0), 0u) << run.err;
}

// Standard input is read in blocks: a burst crosses block ends inside lines,
// carriage returns and NULs, and every rule of the ring still holds.
TEST(Channels, ABigBurstKeepsEveryLineRule) {
    Lines lines, expected;
    // For i = 15 the engine gets "sd 1" with a NUL after the "s" and a carriage return at the end,
    // and must log plain "sd 1". The 21 multiples of 997, 0 included, make 704 characters and must
    // leave no trace in the logged input.
    for (int i = 0; i < 20000; i++) {
        std::string kept = "sd ";
        kept += std::to_string(i % 7);
        if (i % 997 == 0) kept += std::string(700, 'x');  // too long: dropped whole
        std::string text = kept;
        if (i % 5 == 0) text.insert(text.begin() + 1, '\0');  // dropped wherever it comes
        if (i % 3 == 0) text += "\r";                          // dropped before the line feed
        lines.push_back(text);
        if (kept.size() <= 511) expected.push_back(kept);
    }
    lines.push_back("quit");
    expected.push_back("quit");
    EngineOptions options;
    options.timeoutMs = 60000;
    EngineRun run = runEngine(lines, options);
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(loggedInput(run.file(logName)), expected);
}

// A stream closed at the start stays closed for the engine: its own files
// never take the descriptor.
TEST(Channels, ClosedStandardStreams) {
    EngineOptions closedOutput;
    closedOutput.closedDescriptors = {1};
    EngineRun run = runEngine({"xboard", "quit"}, closedOutput);
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_EQ(run.err.rfind("output(): ", 0), 0u) << run.err;
    // First and last place agree only if the name is there no more than once. A log opened on
    // descriptor 1 would take in the standard output too.
    EXPECT_EQ(run.file(logName).find("Korvalein 4b.Brisk08"), run.file(logName).rfind("Korvalein 4b.Brisk08"));

    EngineOptions closedInput;
    closedInput.closedDescriptors = {0};
    run = runEngine({}, closedInput);
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_FALSE(run.timedOut);
    EXPECT_EQ(loggedInput(run.file(logName)), (Lines{"quit"}));

    EngineOptions closedError;
    closedError.closedDescriptors = {2};
    run = runEngine({"quit"}, closedError);
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_NE(run.out.find("Korvalein 4b.Brisk08"), std::string::npos);
}
