/*
 * Runs the engine's bench mode and checks the node counts it prints. One helper starts a run, adds
 * up the figures of the position lines and reads the total near the end, leaving status and error
 * text for the caller to judge. The first test then compares totals between whole runs, so no
 * absolute total is pinned here. Bad arguments are checked on the raw output instead.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "support/engine_process.h"

namespace {

struct BenchFigures {
    int status = -1;
    std::string err;
    std::vector<std::string> lines;
    unsigned long long total = 0;      // from "Nodes searched: N"
    unsigned long long positionSum = 0;  // the per-position node figures added up
    int positions = 0;
};

// Nothing is asserted here: a failed run hands back its status and stderr, and a total that was
// not found stays 0.
BenchFigures runBenchMode(const std::string& depth, const std::vector<std::string>& input = {}) {
    EngineOptions options;
    options.args = {"bench", depth};
    options.timeoutMs = 120000;  // sanitizer builds are slow
    const EngineRun run = runEngine(input, options);
    BenchFigures f;
    f.status = run.exitStatus;
    f.err = run.err;
    f.lines = run.outLines();
    // The optional blank lets both " 1" and "12" open a line; the captured number is the one after
    // the word nodes.
    const std::regex positionLine(R"(^ ?\d+ .* nodes +(\d+) .*)");
    for (const auto& line : f.lines) {
        std::smatch m;
        if (std::regex_match(line, m, positionLine)) {
            f.positionSum += std::stoull(m[1]);
            ++f.positions;
        }
    }
    if (!f.lines.empty()) {
        std::smatch m;
        // The total stands second to last, before the rate. With two lines that is index 0; with
        // fewer there is nothing to read.
        const std::string* last = f.lines.size() >= 2 ? &f.lines[f.lines.size() - 2] : nullptr;
        if (last && std::regex_match(*last, m, std::regex(R"(^Nodes searched: (\d+)$)"))) f.total = std::stoull(m[1]);
    }
    return f;
}

}  // namespace

TEST(BenchMode, NodeTotalIsASignatureOfTheSearch) {
    const BenchFigures first = runBenchMode("7");
    ASSERT_EQ(first.status, 0) << first.err;
    ASSERT_GE(first.lines.size(), 2u);
    EXPECT_TRUE(std::regex_match(first.lines[first.lines.size() - 2], std::regex(R"(^Nodes searched: [1-9]\d*$)")))
        << first.lines[first.lines.size() - 2];
    EXPECT_TRUE(std::regex_match(first.lines.back(), std::regex(R"(^Nodes/second: \d+$)"))) << first.lines.back();
    EXPECT_EQ(first.positions, 12);
    EXPECT_EQ(first.total, first.positionSum);

    // Commands arriving meanwhile, "quit" among them, reach no interpreter
    // and leave the tree as it was; so does everything the first run left
    // behind, since each run starts from fresh tables.
    const BenchFigures second = runBenchMode("7", {"sd 1", "hash 32", "new", "quit"});
    ASSERT_EQ(second.status, 0) << second.err;
    EXPECT_EQ(second.total, first.total);

    // The depth is really searched: one iteration less is a smaller tree.
    const BenchFigures shallower = runBenchMode("6");
    ASSERT_EQ(shallower.status, 0) << shallower.err;
    // A total that was not found is 0 and would pass the smaller-than check on its own.
    EXPECT_GT(shallower.total, 0u);
    EXPECT_LT(shallower.total, first.total);
}

TEST(BenchMode, RefusesBadDepths) {
    const std::vector<std::vector<std::string>> cases = {
        {"bench", "0"}, {"bench", "21"}, {"bench", "x"}, {"bench", "5x"}, {"bench", "-3"}, {"bench", "5", "0"},
        {"bench", "5", "65"}, {"bench", "5", "2", "1"},
    };
    for (const auto& args : cases) {
        SCOPED_TRACE(args.back());
        EngineOptions options;
        options.args = args;
        const EngineRun run = runEngine({}, options);
        EXPECT_EQ(run.exitStatus, 2);
        // Exactly one newline means the refusal is a single finished line.
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_NE(run.err.find("bench"), std::string::npos) << run.err;
        EXPECT_EQ(run.out.find("Nodes searched"), std::string::npos);
    }
}
