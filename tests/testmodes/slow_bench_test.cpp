// The bench's figures at its default depth, pinned: a change that must leave
// a search as it was keeps every one of them. The classic search's tree is
// fixed for good; a deliberate change to the modern search (or to its
// evaluation, ordering or parameters' defaults) updates its total here, with
// the new total in its commit message.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "eval/nnue.h"
#include "support/engine_process.h"

namespace {

struct PinnedLine {
    const char* name;
    unsigned long long nodes;
    const char* best;
    int score;
};

const PinnedLine pinned[] = {
    {"crazyhouse opening", 71626, "b1c3", 22},       {"crazyhouse opening", 73774, "N@g5", 31},
    {"crazyhouse opening", 28440, "N@e4", 118},      {"crazyhouse middlegame", 116620, "a8d8", -213},
    {"crazyhouse in check", 440587, "e1d1", 261},    {"crazyhouse in check", 85928, "f5f6", -887},
    {"crazyhouse attack", 1121906, "N@f4", -62},     {"crazyhouse full hands", 759414, "d3e4", 152},
    {"crazyhouse middlegame", 136111, "d2d3", 8},    {"bughouse open", 271250, "f1d3", 161},
    {"bughouse partner sits", 496749, "Q@h5", 122},  {"bughouse partner go", 191377, "R@c3", 17},
};
constexpr unsigned long long pinnedTotal = 3793782;
// The modern search with the net built in (nets/default.nnue, the default:
// a new net pins its own total), and with its linear evaluation.
constexpr unsigned long long pinnedLinearTotal = 299183;
constexpr unsigned long long pinnedNetTotal = 265668;

const char* const settingsFile = "kv-4b.Brisk08.ini";

}  // namespace

TEST(BenchMode, DefaultDepthGivesThePinnedTree) {
    EngineOptions options;
    options.args = {"bench"};
    options.files = {{settingsFile, "search classic\n"}};
    options.timeoutMs = 600000;  // sanitizer builds are slow
    const EngineRun run = runEngine({}, options);
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    const std::regex positionLine(R"(^ ?(\d+) (.*\S) +nodes +(\d+) +time .* best (\S+) +(-?\d+)$)");
    std::vector<std::smatch> found;
    std::string total;
    const std::vector<std::string> lines = run.outLines();
    size_t next = 0;
    for (const std::string& line : lines) {
        std::smatch m;
        if (std::regex_match(line, m, positionLine)) {
            ASSERT_LT(next, std::size(pinned)) << line;
            const PinnedLine& p = pinned[next++];
            SCOPED_TRACE(line);
            EXPECT_EQ(std::stoi(m[1]), int(next));
            EXPECT_EQ(m[2].str(), p.name);
            EXPECT_EQ(std::stoull(m[3]), p.nodes);
            EXPECT_EQ(m[4].str(), p.best);
            EXPECT_EQ(std::stoi(m[5]), p.score);
        }
        if (line.rfind("Nodes searched: ", 0) == 0) total = line.substr(16);
    }
    EXPECT_EQ(next, std::size(pinned));
    EXPECT_EQ(total, std::to_string(pinnedTotal));
}

TEST(BenchMode, TheModernSearchsTotalsArePinned) {
    struct Case {
        const char* settings;
        unsigned long long total;
    };
    const Case cases[] = {
        {"", nnue::hasBuiltinNet() ? pinnedNetTotal : pinnedLinearTotal},
        {"eval linear\n", pinnedLinearTotal},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings);
        EngineOptions options;
        options.args = {"bench"};
        if (*c.settings) options.files = {{settingsFile, c.settings}};
        options.timeoutMs = 600000;
        const EngineRun run = runEngine({}, options);
        ASSERT_EQ(run.exitStatus, 0) << run.err;
        std::string total;
        for (const std::string& line : run.outLines())
            if (line.rfind("Nodes searched: ", 0) == 0) total = line.substr(16);
        EXPECT_EQ(total, std::to_string(c.total));
    }
}
