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
        {{"--help"}, 0, {"Usage: korvalein", "  test FILE", "  speedtest FILE", "  perft DEPTH", "  bench [DEPTH [THREADS]]",
                         "  tune ", "-log off"}, ""},
        {{"--version"}, 0, {"Korvalein 4b.Brisk08\n"}, ""},
        {{"-h"}, 0, {"Usage: korvalein", "  bench [DEPTH [THREADS]]"}, ""},
        {{"-help"}, 0, {"Usage: korvalein", "  bench [DEPTH [THREADS]]"}, ""},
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

// A mode prints its results alone: no banner, no table sizes, and no log
// file unless the settings ask for one; its errors too.
TEST(CommandLine, ModesPrintOnlyTheirResults) {
    const std::string games = std::string(KV_TEST_DATA_DIR) + "/../testmodes/games/";
    struct Case {
        Lines args;
        int status;
        const char* inOut;  // a result the standard output holds, or nullptr
    };
    const Case cases[] = {
        {{"perft", "2"}, 0, "Nodes searched: "},
        {{"bench", "2"}, 0, "Nodes searched: "},
        {{"speedtest", games + "two_boards.bpgn"}, 0, "MoveGen per second"},
        {{"test", games + "two_boards.bpgn", "2", "WHITE"}, 0, nullptr},
        {{"perft", "0"}, 2, nullptr},
        {{"test"}, 1, "Usage:"},
        {{"speedtest", "missing.bpgn"}, 1, nullptr},
        {{"tune"}, 2, nullptr},
    };
    for (const char* settings : {"sd 2\n", "sd 2\nlog on\n"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.args[0] + (c.args.size() > 1 ? " " + c.args[1] : "") + ", settings " + settings);
            EngineOptions options;
            options.args = c.args;
            options.files = {{settingsName, settings}};
            options.timeoutMs = 120000;  // sanitizer builds are slow
            const EngineRun run = runEngine({}, options);
            EXPECT_EQ(run.exitStatus, c.status) << run.err;
            if (c.inOut) {
                EXPECT_NE(run.out.find(c.inOut), std::string::npos) << run.out;
            }
            for (const char* startUpText : {" Korvalein 4b.Brisk08 \n", "Created ", ",^.__"})
                EXPECT_EQ(run.out.find(startUpText), std::string::npos) << run.out;
            const bool logAsked = std::string(settings).find("log on") != std::string::npos;
            EXPECT_EQ(filesLeft(run, options), logAsked ? Lines{defaultLog} : Lines{});
        }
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
