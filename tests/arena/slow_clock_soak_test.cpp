// The clock from a 15-second game to three minutes with two seconds a move
// (five minutes with three seconds when KV_LONG_SOAK is set): short
// crazyhouse matches against Debian's sjeng, all at once, in which
// Korvalein must never lose on time, move illegally or break off. The
// sanitizer builds leave it out: their engine is too slow to say anything
// about the clock.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "arena_run.h"

namespace {

constexpr const char* sjeng = "/usr/games/sjeng";

struct SoakCase {
    const char* clock;
    const char* games;
};

// The table row of an engine: Side Games Wins Losses Draws Score Elo +/- Time Illegal Faults NoMove.
std::vector<std::string> tableRow(const std::string& out, const std::string& side) {
    std::vector<std::string> w;
    const size_t row = out.find("\n" + side + " ");
    if (row == std::string::npos) return w;
    std::istringstream words(out.substr(row));
    for (std::string word; w.size() < 12 && words >> word;) w.push_back(word);
    return w;
}

}  // namespace

TEST(ClockSoak, NoTimeControlLosesOnTimeAgainstSjeng) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a sanitizer build";
#endif
    if (access(sjeng, X_OK) != 0) GTEST_SKIP() << "no " << sjeng;
    std::vector<SoakCase> cases = {{"15", "2"}, {"15+0.1", "2"}, {"60+0.1", "2"}, {"180+2", "1"}};
    if (std::getenv("KV_LONG_SOAK")) cases.push_back({"300+3", "1"});
    std::vector<ArenaRun> runs(cases.size());
    std::vector<ArenaProcess> arenas;
    for (size_t i = 0; i < cases.size(); ++i) {
        arenas.push_back(startArena({"-games", cases[i].games, "-tc", cases[i].clock, "-concurrency", "2", "-engine",
                                     KORVALEIN_BIN, "-name", "korvalein", "-engine", sjeng, "-name", "sjeng"},
                                    runs[i]));
    }
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].clock);
        finishArena(arenas[i], runs[i], 1150000);
        ASSERT_EQ(runs[i].status, 0) << runs[i].err;
        const std::vector<std::string> row = tableRow(runs[i].out, "korvalein");
        ASSERT_EQ(row.size(), 12u) << runs[i].out;
        EXPECT_EQ(row[1], cases[i].games) << runs[i].out;
        EXPECT_EQ(row[8], "0") << "lost on time\n" << runs[i].out;
        EXPECT_EQ(row[9], "0") << "illegal moves\n" << runs[i].out;
        EXPECT_EQ(row[10], "0") << "faults\n" << runs[i].out;
    }
}
