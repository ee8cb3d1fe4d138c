// The engine as a Python chess library's xboard driver sees it: a small
// client written in the same way (xboard_client.py) plays one move under a
// depth limit or a time limit and reports the depth, score, time and nodes
// it read, and every line it could not place.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>

#include "support/engine_process.h"

namespace {

using Report = std::map<std::string, std::string>;

bool havePython() { return std::system("python3 -c '' >/dev/null 2>&1") == 0; }

// Runs the client in a fresh directory; its "key value" lines.
Report playOneMove(const std::string& limit, const std::string& fen = "") {
    const std::string directory = makeTempDirectory();
    std::string command = "cd '" + directory + "' && python3 '" KV_TEST_DATA_DIR "/xboard_client.py' '" KORVALEIN_BIN
                          "' " + limit;
    if (!fen.empty()) command += " --fen '" + fen + "'";
    Report report;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return report;
    char buffer[4096];
    std::string all;
    while (std::fgets(buffer, sizeof buffer, pipe)) {
        std::string line(buffer);
        if (!line.empty() && line.back() == '\n') line.pop_back();
        all += line + "\n";
        const size_t blank = line.find(' ');
        if (blank != std::string::npos && !report.count(line.substr(0, blank)))
            report[line.substr(0, blank)] = line.substr(blank + 1);
    }
    report["status"] = std::to_string(pclose(pipe));
    report["all"] = all;
    return report;
}

}  // namespace

TEST(LibraryClient, ADepthLimitedMoveReportsThatDepth) {
    if (!havePython()) GTEST_SKIP() << "python3 is not installed";
    for (const int depth : {1, 3, 6}) {
        SCOPED_TRACE(depth);
        const Report r = playOneMove("--depth " + std::to_string(depth));
        ASSERT_EQ(r.at("status"), "0") << r.at("all");
        EXPECT_EQ(r.at("depth"), std::to_string(depth)) << r.at("all");
        EXPECT_EQ(r.at("score").rfind("cp ", 0), 0u) << r.at("all");
        EXPECT_LT(std::abs(std::stoi(r.at("score").substr(3))), 300) << r.at("all");
        EXPECT_GT(std::stoll(r.at("nodes")), 0) << r.at("all");
        EXPECT_EQ(r.at("pv").substr(0, r.at("move").size()), r.at("move")) << r.at("all");
        EXPECT_EQ(r.at("warnings"), "0") << r.at("all");
    }
}

TEST(LibraryClient, ATimeLimitedMoveReportsTheTimeItTook) {
    if (!havePython()) GTEST_SKIP() << "python3 is not installed";
    const Report r = playOneMove("--time 1");
    ASSERT_EQ(r.at("status"), "0") << r.at("all");
    const double time = std::stod(r.at("time")), wall = std::stod(r.at("wall"));
    // The search's own time, all of it, and no more than the client waited.
    EXPECT_LE(time, wall + 0.01) << r.at("all");
    EXPECT_GE(time, wall / 2) << r.at("all");
    EXPECT_GT(std::stoi(r.at("depth")), 1) << r.at("all");
    EXPECT_EQ(r.at("warnings"), "0") << r.at("all");
}

TEST(LibraryClient, MatesReadAsMovesToMate) {
    if (!havePython()) GTEST_SKIP() << "python3 is not installed";
    struct Case {
        const char* fen;
        const char* score;
    };
    const Case cases[] = {
        {"7k/8/6K1/8/8/8/8/R7[] w - - 0 1", "mate 1"},
        {"7k/8/5K2/8/8/8/8/R7[] w - - 0 1", "mate 2"},
        {"7k/8/6K1/1p6/8/8/8/R7[] b - - 0 1", "mate -1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fen);
        const Report r = playOneMove("--depth 12", c.fen);
        ASSERT_EQ(r.at("status"), "0") << r.at("all");
        EXPECT_EQ(r.at("score"), c.score) << r.at("all");
        EXPECT_EQ(r.at("warnings"), "0") << r.at("all");
    }
}
