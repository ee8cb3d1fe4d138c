// tools/make-openings as doc/DEVELOPING.md runs it: against the built engine, from
// a fresh directory, it keeps the lines it is asked for, and each of them
// is a game the engine plays from the start.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "support/engine_process.h"

namespace {

// Standard output of a shell command, and its exit status.
std::string commandOutput(const std::string& command, int& status) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return out;
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    status = pclose(pipe);
    return out;
}

}  // namespace

TEST(MakeOpenings, KeepsTheLinesAskedForAndEachIsPlayable) {
    const std::string directory = makeTempDirectory();
    int status = -1;
    const std::string out = commandOutput("cd '" + directory + "' && timeout 250 '" KV_TEST_DATA_DIR
                                          "/../../tools/make-openings' --engine '" KORVALEIN_BIN
                                          "' --count 3 --depth 1 --limit 400 --seed 5 2>/dev/null",
                                          status);
    ASSERT_EQ(status, 0) << out;
    std::istringstream lines(out);
    std::vector<std::string> openings;
    for (std::string line; std::getline(lines, line);)
        if (!line.empty() && line[0] != '#') openings.push_back(line);
    ASSERT_EQ(openings.size(), 3u) << out;
    for (const std::string& moves : openings) {
        SCOPED_TRACE(moves);
        std::istringstream words(moves);
        std::vector<std::string> args = {"perft", "1", "crazyhouse"};
        int plies = 0;
        for (std::string w; words >> w; ++plies) args.push_back(w);
        EXPECT_GE(plies, 4);
        EngineOptions options;
        options.args = args;
        const EngineRun run = runEngine({}, options);
        EXPECT_EQ(run.exitStatus, 0) << run.out;
    }
}
