// The data mode's progress lines, which come every ten seconds.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "support/engine_process.h"

namespace {

// Copies the opening list from the source tree into the run's own directory. The ASSERT needs a
// void function, and its failure returns from this helper alone.
void placeOpenings(const std::string& directory) {
    ASSERT_EQ(mkdir((directory + "/openings").c_str(), 0755), 0);
    std::ifstream in(std::string(KV_TEST_DATA_DIR) + "/../../openings/crazyhouse.txt");
    std::stringstream text;
    text << in.rdbuf();
    std::ofstream(directory + "/openings/crazyhouse.txt") << text.str();
}

}  // namespace

// A run of 14.4 seconds: one progress line with the time left, then the summary.
TEST(Datagen, ReportsProgressUntilTheHoursAreUp) {
    EngineOptions options;
    // 0.004 hours times 3600 is 14.4 seconds, so the ten-second tick falls inside the run and a
    // twenty-second one does not.
    options.args = {"datagen", "-out", "F.kvd", "-hours", "0.004", "-nodes", "300"};
    options.prepare = placeOpenings;
    options.timeoutMs = 60000;
    const EngineRun run = runEngine({}, options);
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    const auto lines = run.outLines();
    // Fatal, because the checks below index both lines.
    ASSERT_EQ(lines.size(), 2u) << run.out;
    // At 10 seconds 4.4 remain, so the pattern takes 4 or 5.
    EXPECT_TRUE(std::regex_match(lines[0], std::regex("games \\d+  positions \\d+  positions/s [0-9.]+  "
                                                      "elapsed 0:00:10  left 0:00:0[45]")))
        << lines[0];
    EXPECT_TRUE(std::regex_match(lines[1], std::regex("datagen: \\d+ games, \\d+ positions in 14\\.\\d s written to F\\.kvd")))
        << lines[1];
    // The size must divide evenly by 48: 96 bytes pass, 100 leave 4 over.
    EXPECT_EQ(run.file("F.kvd").size() % 48, 0u);
}
