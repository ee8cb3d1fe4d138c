/*
 * Checks how program arguments are joined into command lines. The helper puts a recorder into
 * lineHandler, so the lines that runCommandLine produces are collected instead of executed, and
 * afterwards puts parseCommand back.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/commands.h"
#include "driver/driver.h"
#include "io/io.h"
#include "io/log_capture.h"

using Lines = std::vector<std::string>;

static Lines handed;
static void recordLine(const char* line) { handed.push_back(line); }

// Builds argv as main receives it, with the program name first and a null pointer at the end. The
// pointers lead into the strings of args, so the name must be inserted before they are taken.
static Lines walk(std::vector<std::string> args) {
    handed.clear();
    args.insert(args.begin(), "korvalein");
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    lineHandler = recordLine;
    runCommandLine(int(args.size()), argv.data());
    lineHandler = parseCommand;
    return handed;
}

struct WalkCase {
    std::vector<std::string> args;
    Lines lines;
};

TEST(CommandLine, DashWordsStartLinesThatCollectTheirValues) {
    // In the first row "y" comes before any dash word and is dropped, while "x" has no dash and
    // joins the open line: "sd 5 x".
    const WalkCase cases[] = {
        {{"y", "-sd", "5", "x", "-force"}, {"sd 5 x", "force"}},
        {{"-hash", "64", "-learn"}, {"hash 64", "learn"}},
        {{"plain", "words"}, {}},
        {{}, {}},
        {{"-"}, {""}},
        {{"-name", "two words"}, {"name two words"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        EXPECT_EQ(walk(c.args), c.lines);
    }
}

TEST(CommandLine, ALineMustFitItsBuffer) {
    LogCapture log;
    // "a" + blank + 509 characters: 511, the most that fits.
    std::string fits(509, 'v');
    EXPECT_EQ(walk({"-a", fits, "-b"}), (Lines{"a " + fits, "b"}));
    EXPECT_EQ(log.text(), "");

    // One more character: the whole command is left out, since a part of it
    // could be a different command, with one line; the next one runs.
    std::string tooLong(510, 'v');
    EXPECT_EQ(walk({"-a", "1", tooLong, "2", "-b"}), (Lines{"b"}));
    // "a 1" had been collected when the long word did not fit, and that is the part the error
    // shows. The "2" after it belongs to the same command and goes with it.
    EXPECT_EQ(log.text(), "> Error (line longer than 511 characters in the command line): a 1...\n");

    EXPECT_EQ(walk({"-" + std::string(600, 'c'), "-b"}), Lines{"b"});
}
