// A whole UCI session from a client of its own, written to UCI's
// description (uci_match.py): two crazyhouse games against Fairy-Stockfish,
// every move checked against the legal moves another Fairy-Stockfish lists.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "support/engine_process.h"

namespace {

constexpr const char* opponent = "/usr/games/fairy-stockfish";

}  // namespace

TEST(UciClient, PlaysWholeCrazyhouseGamesAgainstFairyStockfish) {
    if (access(opponent, X_OK) != 0) GTEST_SKIP() << opponent << " is not installed";
    if (std::system("python3 -c '' > /dev/null 2>&1") != 0) GTEST_SKIP() << "python3 is not installed";
    const std::string directory = makeTempDirectory();
    // The engine's log and files stay in the directory of its own.
    const std::string command = "cd '" + directory + "' && python3 '" KV_TEST_DATA_DIR "/uci_match.py' '" KORVALEIN_BIN
                                "' " + opponent + " " + opponent + " 50 > report.txt 2>&1";
    const int status = std::system(command.c_str());
    std::stringstream report;
    report << std::ifstream(directory + "/report.txt").rdbuf();
    ASSERT_TRUE(WIFEXITED(status)) << report.str();
    EXPECT_EQ(WEXITSTATUS(status), 0) << report.str();
    EXPECT_NE(report.str().find("engine White, "), std::string::npos) << report.str();
    EXPECT_NE(report.str().find("engine Black, "), std::string::npos) << report.str();
}
