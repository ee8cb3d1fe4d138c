// The command line and the log's place, end to end: questions about the
// program answered without starting the engine, unknown modes refused, and
// the log written where the settings say, or nowhere.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "e2e/log_lines.h"
#include "support/engine_process.h"

namespace {

using Lines = std::vector<std::string>;

constexpr const char* defaultLog = "kv-4b.Brisk08.txt";
constexpr const char* settingsName = "kv-4b.Brisk08.ini";

// The files the engine left in its directory, besides those the test wrote.
Lines filesLeft(const EngineRun& run, const EngineOptions& options = {}) {
    Lines names;
    for (const auto& entry : std::filesystem::directory_iterator(run.directory)) {
        const std::string name = entry.path().filename().string();
        bool given = false;
        for (const auto& file : options.files) given |= file.first == name;
        if (!given) names.push_back(name);
    }
    return names;
}

}  // namespace

TEST(CommandLine, QuestionsAndUnknownModesLeaveTheEngineUnstarted) {
    struct Case {
        Lines args;
        int status;
        Lines inOut;  // texts the standard output holds
        const char* inErr;
    };
    const Case cases[] = {
        {{"--help"}, 0, {"Usage: korvalein", "  test FILE", "  speedtest FILE", "  perft DEPTH", "  bench [DEPTH]",
                         "  tune ", "-log off"}, ""},
        {{"--version"}, 0, {"Korvalein 4b.Brisk08\n"}, ""},
        {{"frobnicate", "-sd", "3"}, 2, {}, "unknown mode \"frobnicate\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0]);
        EngineOptions options;
        options.args = c.args;
        const EngineRun run = runEngine({"quit"}, options);
        EXPECT_EQ(run.exitStatus, c.status);
        for (const std::string& text : c.inOut) EXPECT_NE(run.out.find(text), std::string::npos) << run.out;
        if (c.inOut.empty()) {
            EXPECT_EQ(run.out, "");
        }
        EXPECT_NE(run.err.find(c.inErr), std::string::npos) << run.err;
        // No banner, no log, no tables.
        EXPECT_EQ(run.out.find(" Korvalein 4b.Brisk08 \n"), std::string::npos) << run.out;
        EXPECT_EQ(filesLeft(run), Lines{});
    }
}

TEST(CommandLine, TheLogGoesWhereTheSettingsSay) {
    struct Case {
        const char* name;
        Lines args;
        const char* settings;  // the settings file's text, or nullptr
        Lines input;
        const char* log;       // the file that gets the log, or nullptr
    };
    const Case cases[] = {
        {"by default", {}, nullptr, {"new", "quit"}, defaultLog},
        {"off from the command line", {"-log", "off"}, nullptr, {"new", "quit"}, nullptr},
        {"named on the command line", {"-log", "game.log"}, nullptr, {"new", "quit"}, "game.log"},
        {"off in the settings", {}, "log off\n", {"new", "quit"}, nullptr},
        {"the command line over the settings", {"-log", "on"}, "log off\n", {"new", "quit"}, defaultLog},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EngineOptions options;
        options.args = c.args;
        if (c.settings) options.files = {{settingsName, c.settings}};
        const EngineRun run = runEngine(c.input, options);
        EXPECT_EQ(run.exitStatus, 0) << run.err;
        if (!c.log) {
            EXPECT_EQ(filesLeft(run, options), Lines{});
            continue;
        }
        EXPECT_EQ(filesLeft(run, options), Lines{c.log});
        // The whole log: the banner from its start, then the input.
        const std::string log = run.file(c.log);
        EXPECT_EQ(log.rfind("> \n> \n", 0), 0u) << log;
        EXPECT_NE(log.find(">  Korvalein 4b.Brisk08 \n"), std::string::npos) << log;
        EXPECT_EQ(loggedInput(log), c.input);
    }
}

TEST(CommandLine, TheLogCanMoveOrStopWhileTheEngineRuns) {
    const EngineRun run = runEngine({"new", "log later.log", "force", "log off", "new", "log", "quit"});
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(loggedInput(run.file(defaultLog)), (Lines{"new", "log later.log"}));
    EXPECT_EQ(loggedInput(run.file("later.log")), (Lines{"force", "log off"}));
    EXPECT_NE(run.out.find("\nError (log needs on, off or a file name): log \n"), std::string::npos) << run.out;
}
