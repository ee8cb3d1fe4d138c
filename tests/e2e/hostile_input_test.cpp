// Input that does not fit the line format, through the real binary: a line
// that is too long runs nothing at all, and junk is echoed short and
// printable whatever its size.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "support/engine_process.h"

namespace {

constexpr const char* settingsName = "kv-4b.Brisk08.ini";
constexpr const char* logName = "kv-4b.Brisk08.txt";

// A partner's tell 515 characters long whose last word, cut off by a
// 511-character limit, would be a command of its own.
const std::string longTell = "ptell " + std::string(505, 'x') + "quit";
const std::string longTellShown = "ptell " + std::string(58, 'x') + "...";

}  // namespace

TEST(HostileInput, ALineTooLongRunsNoneOfItsPieces) {
    struct Case {
        const char* name;
        std::vector<std::string> input;
        std::vector<std::pair<std::string, std::string>> files;
        std::string expected;
    };
    const std::string error = "Error (line longer than 511 characters";
    const Case cases[] = {
        {"standard input in a bughouse game",
         {"variant bughouse", "force", longTell, "xyz", "quit"},
         {},
         " \n" + error + "): " + longTellShown + "\nIllegal move: xyz\n"},
        {"the settings file",
         {"quit"},
         {{settingsName, longTell + "\nxyz\n"}},
         error + " in " + settingsName + "): " + longTellShown + "\nIllegal move: xyz\n\n"},
        {"a personality file",
         {"personality p.txt", "variant crazyhouse", "force", "xyz", "quit"},
         {{"p.txt", "sd 4\n" + longTell + "\n"}},
         "found personality\n" + error + " in p.txt): " + longTellShown +
             "\n Personality: p.txt \nIllegal move: xyz\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EngineOptions options;
        options.files = c.files;
        options.closeInput = false;  // only the real "quit" may end it
        const EngineRun run = runEngine(c.input, options);
        EXPECT_FALSE(run.timedOut);
        EXPECT_EQ(run.exitStatus, 0);
        EXPECT_EQ(run.afterStartUp(), c.expected);
    }
}

// Megabytes of binary junk, as one endless line and as lines of 500 bytes,
// under either protocol: every reply is a short printable line, and the
// endless line reaches neither the output nor the log (the log keeps the
// short lines as read).
TEST(HostileInput, JunkIsEchoedShortAndPrintable) {
    for (const char* protocol : {"xboard", "protover 2"}) {
        SCOPED_TRACE(protocol);
        std::mt19937 random(25);
        auto junk = [&](size_t length) {
            std::string text(length, ' ');
            for (char& c : text) {
                do c = char(random() & 255);
                while (c == '\n' || c == 0);
            }
            return text;
        };
        std::vector<std::string> lines = {protocol, "variant crazyhouse", "force", junk(8 << 20)};
        for (int i = 0; i < 2000; ++i) lines.push_back(junk(500));
        lines.push_back("quit");
        EngineOptions options;
        options.timeoutMs = 60000;
        const EngineRun run = runEngine(lines, options);
        EXPECT_FALSE(run.timedOut);
        ASSERT_EQ(run.exitStatus, 0);
        const std::string replies = run.afterStartUp();
        size_t start = 0, count = 0;
        while (start < replies.size()) {
            const size_t end = replies.find('\n', start);
            ASSERT_NE(end, std::string::npos);
            const std::string line = replies.substr(start, end - start);
            start = end + 1;
            // The new game's line (a greeting in xboard mode) and the features.
            if (line == " " || line.rfind("tellics kibitz Hello", 0) == 0 || line.rfind("feature ", 0) == 0) continue;
            ++count;
            ASSERT_LE(line.size(), 300u) << line.substr(0, 300);
            for (char c : line) ASSERT_TRUE(c >= ' ' && c < 0x7F) << line;
        }
        // One line for the endless junk and one per junk line, no more.
        EXPECT_EQ(count, 2001u);
        EXPECT_LT(run.out.size(), size_t(1) << 20);
        EXPECT_LT(run.file(logName).size(), size_t(2) << 20);
    }
}
