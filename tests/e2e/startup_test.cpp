#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "e2e/log_lines.h"
#include "support/engine_process.h"

static const char* const logName = "kv-4b.Brisk08.txt";
static const char* const settingsName = "kv-4b.Brisk08.ini";

static bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(StartUp, PrintsTheBannerAndLogsIt) {
    EngineRun run = runEngine({"quit"});
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    std::vector<std::string> lines = run.outLines();
    ASSERT_GE(lines.size(), 14u);
    EXPECT_EQ(lines[0], "");
    EXPECT_EQ(lines[1], "");
    for (int i = 2; i < 10; i++) EXPECT_NE(lines[size_t(i)], "") << "picture line " << i - 1;
    EXPECT_EQ(lines[10], "");
    EXPECT_EQ(lines[11], " Korvalein 4b.Brisk08 ");
    EXPECT_NE(lines[12], "");
    // No web page is named unless the build gives one.
    EXPECT_EQ(lines[13], "");
    EXPECT_EQ(run.out.find("http"), std::string::npos) << run.out;
    std::string log = run.file(logName);
    // Searching backwards from position 0 can match only at the very start, so the log must open
    // with the banner's two empty lines.
    EXPECT_EQ(log.rfind("> \n> \n", 0), 0u);
    EXPECT_TRUE(contains(log, ">  Korvalein 4b.Brisk08 \n"));
}

TEST(StartUp, QuitEndsTheEngineAndNothingAfterItIsRead) {
    EngineOptions options;
    // Input stays open, so the exit must come from "quit" and not from the end of input.
    options.closeInput = false;
    EngineRun run = runEngine({"new", "quit", "force"}, options);
    EXPECT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(loggedInput(run.file(logName)), (std::vector<std::string>{"new", "quit"}));
}

// A "quit" from the settings file or the command line ends the engine
// before the first input line is read: both are handled before any input.
TEST(StartUp, SettingsAndCommandLineComeBeforeAnyInput) {
    std::string database = makeTempDirectory();
    std::ofstream(database + "/" + settingsName) << "quit\n";
    struct Case {
        const char* name;
        EngineOptions options;
    };
    Case cases[] = {
        {"settings file here", {}},
        {"settings file in DB_DIRECTORY", {}},
        {"command line", {}},
        {"settings file before a test mode", {}},
    };
    cases[0].options.files = {{settingsName, "quit\n"}};
    cases[1].options.env = {{"DB_DIRECTORY", database}};
    cases[2].options.args = {"-quit"};
    // A mode keeps a log only when asked for one.
    cases[3].options.files = {{settingsName, "log on\nquit\n"}};
    cases[3].options.args = {"test"};
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.options.closeInput = false;
        c.options.timeoutMs = 5000;
        EngineRun run = runEngine({"force", "quit"}, c.options);
        EXPECT_FALSE(run.timedOut);
        EXPECT_EQ(run.exitStatus, 0) << run.err;
        std::string log = run.file(logName);
        EXPECT_TRUE(contains(log, " Korvalein 4b.Brisk08 "));
        EXPECT_TRUE(loggedInput(log).empty()) << log;
    }
}

// Settings file, then the command line, then standard input. A settings
// line keeps its line feed, so its reply carries an empty line after it.
TEST(StartUp, SettingsFileThenCommandLineThenInput) {
    EngineOptions options;
    options.files = {{settingsName, "xyz\n"}};
    options.args = {"-uvw"};
    EngineRun run = runEngine({"abc", "quit"}, options);
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    // The argument "-uvw" arrives as the command "uvw", without its dash.
    EXPECT_TRUE(contains(run.out, "Illegal move: xyz\n\nIllegal move: uvw\nIllegal move: abc\n")) << run.out;
    std::string log = run.file(logName);
    size_t settingsReply = log.find("> Illegal move: xyz");
    ASSERT_NE(settingsReply, std::string::npos) << log;
    EXPECT_LT(settingsReply, log.find("< abc\n"));
}

TEST(StartUp, WithoutASettingsFileTheEngineWaitsForInput) {
    EngineOptions options;
    options.lineDelayMs = 200;
    EngineRun run = runEngine({"new", "quit"}, options);
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(loggedInput(run.file(logName)), (std::vector<std::string>{"new", "quit"}));
}

TEST(StartUp, TestModesRunAfterTheWholeStartUp) {
    // The settings file's line is answered before the game file's first
    // move; the banner goes to the log the settings ask for, not to the output.
    for (const char* mode : {"test", "speedtest"}) {
        SCOPED_TRACE(mode);
        EngineOptions options;
        options.args = {mode, "game.bpgn"};
        options.files = {{settingsName, "sd 1\nlog on\nnonsense\n"}, {"game.bpgn", "1A. e4 1-0\n"}};
        EngineRun run = runEngine({}, options);
        EXPECT_EQ(run.exitStatus, 0) << run.err;
        EXPECT_EQ(run.out.find(" Korvalein 4b.Brisk08 "), std::string::npos) << run.out;
        EXPECT_TRUE(contains(run.file(logName), " Korvalein 4b.Brisk08 "));
        const size_t settings = run.out.find("Illegal move: nonsense\n");
        ASSERT_NE(settings, std::string::npos) << run.out;
        EXPECT_LT(settings, run.out.find("1.e4 "));
        EXPECT_TRUE(contains(run.file(logName), "> 1.e4 "));
    }
}
