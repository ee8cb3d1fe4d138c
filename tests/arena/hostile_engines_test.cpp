// Engines that misbehave in ways that are no move at all: they flood their
// output, leave children behind, or the arena is stopped under them, or its
// disk is full. The match must still end, score the right side and leave
// no process running.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "arena_run.h"

namespace {

const std::string scriptPath = std::string(KV_TEST_DATA_DIR) + "/engines/scripted.sh";

// A scripted engine that first starts a child that sleeps on, its process
// number left in child.pid in the engine's directory.
std::string withSleepingChild(const std::string& turns) {
    return "sh -c 'sleep 300 & echo $! > child.pid; exec sh " + scriptPath + " -v2 " + turns + "'";
}

// The children named by child.pid files under the match directory.
std::vector<pid_t> sleepingChildren(const std::string& directory) {
    std::vector<pid_t> children;
    const std::string list = makeTempDirectory() + "/pids";
    const std::string command = "cat $(find " + directory + " -name child.pid) > " + list + " 2>/dev/null";
    if (std::system(command.c_str()) != 0) return children;
    for (const std::string& line : fileLines(list)) children.push_back(pid_t(std::atoi(line.c_str())));
    return children;
}

// Whether the process is gone (a zombie is given a moment to be reaped).
bool gone(pid_t pid) {
    for (int i = 0; i < 100; ++i) {
        if (kill(pid, 0) != 0 && errno == ESRCH) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

}  // namespace

TEST(HostileEngines, AFloodingEngineForfeitsAndTheOtherIsScored) {
    struct Case {
        const char* what;
        std::vector<std::string> args;
        const char* outcome;
    };
    const std::string quiet = "sh " + scriptPath + " -v2 e2e4";
    const Case cases[] = {
        {"crazyhouse", {"-engine", "yes", "-name", "flood", "-engine", quiet, "-name", "w"},
         "0-1  White's engine floods its output"},
        // Three honest engines and one that floods: both boards stop at once.
        {"bughouse",
         {"-engine", "sh " + scriptPath + " -v2 e2e4", "-name", "wa", "-engine", "yes", "-name", "flood",
          "-engine", quiet, "-name", "ba", "-engine", quiet, "-name", "wb"},
         "A 0-1, B 1-0  Black's engine floods its output on board B"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> args = {"-games", "1", "-tc", "30"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        // Long before anyone's clock could run out.
        const ArenaRun run = runArena(args, 20000);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_NE(run.out.find(c.outcome), std::string::npos) << run.out;
    }
}

// A line far past the cap is dropped whole, and the engine plays on.
TEST(HostileEngines, AnOverlongLineIsDroppedWhole) {
    const std::string longLine = "sh -c 'head -c 300000 /dev/zero | tr \"\\0\" m; echo; exec sh " + scriptPath +
                                 " -v2 e2e4'";
    const ArenaRun run = runArena({"-games", "1", "-tc", "1", "-engine", longLine, "-name", "w", "-engine",
                                   "sh " + scriptPath + " -v2", "-name", "b"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("1-0  Black loses on time"), std::string::npos) << run.out;
    const std::string transcript = fileText(run.directory + "/game-0001/white-w/transcript.txt");
    EXPECT_NE(transcript.find("a line longer than 65536 bytes: dropped"), std::string::npos);
    EXPECT_EQ(transcript.find("mmmmmmmm"), std::string::npos);
}

// Both engines leave a sleeping child; the arena ends each engine's whole
// process group after every game.
TEST(HostileEngines, NoChildOfAnEngineOutlivesTheGame) {
    const ArenaRun run = runArena({"-games", "2", "-tc", "1", "-engine", withSleepingChild("e2e4"), "-name", "a",
                                   "-engine", withSleepingChild(""), "-name", "b"});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<pid_t> children = sleepingChildren(run.directory);
    EXPECT_EQ(children.size(), 4u);
    for (pid_t child : children) EXPECT_TRUE(gone(child)) << child;
}

// SIGTERM in the second game: it is not scored, the first is, results.txt
// is written, every engine and its children end, and the status says why.
TEST(HostileEngines, ASignalStopsTheMatchAndKeepsTheFinishedGames) {
    for (int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        ArenaRun run;
        // Game 1: "a" as White exits at once. Game 2: "b" as White waits.
        ArenaProcess arena = startArena({"-games", "4", "-tc", "60", "-engine", withSleepingChild("exit"), "-name", "a",
                                         "-engine", withSleepingChild(""), "-name", "b"},
                                        run);
        // The second game has started once its engines' directories are there.
        const std::string second = run.directory + "/game-0002/black-a/child.pid";
        for (int i = 0; i < 500 && fileText(second).empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        kill(arena.pid, signal);
        finishArena(arena, run, 20000);
        EXPECT_EQ(run.status, 128 + signal) << run.err;
        EXPECT_NE(run.out.find("Game 2  b - a  *  the match was stopped  (not scored: the match was stopped)"),
                  std::string::npos)
            << run.out;
        EXPECT_EQ(run.out.find("Game 3"), std::string::npos) << run.out;
        const std::string results = fileText(run.directory + "/results.txt");
        EXPECT_NE(results.find("\nb "), std::string::npos) << results;
        EXPECT_EQ(results.find("Aborted"), std::string::npos) << results;
        const std::vector<pid_t> children = sleepingChildren(run.directory);
        EXPECT_EQ(children.size(), 4u);
        for (pid_t child : children) EXPECT_TRUE(gone(child)) << child;
    }
}

// Every write past a few hundred bytes fails: each failure is named and the
// status is not success.
TEST(HostileEngines, FailedWritesAreReported) {
    const ArenaRun run = runArena({"-games", "1", "-tc", "1", "-engine", "sh " + scriptPath + " -v2 exit", "-name",
                                   "w", "-engine", "sh " + scriptPath + " -v2", "-name", "b"},
                                  20000, 150);
    EXPECT_EQ(run.status, 1) << run.err;
    for (const char* file : {"game-0001.bpgn", "game-0001.pgn", "results.txt", "game-0001/white-w/transcript.txt"})
        EXPECT_NE(run.err.find("cannot write " + run.directory + "/" + file + ": File too large"), std::string::npos)
            << file << "\n" << run.err;
}

TEST(HostileEngines, AFullStandardOutputIsReported) {
    const std::string home = makeTempDirectory();
    const std::string command = std::string(KV_ARENA_BIN) + " -dir " + home + "/match -games 1 -tc 1 -engine 'sh " +
                                scriptPath + " -v2 exit' -engine 'sh " + scriptPath + " -v2' > /dev/full 2> " + home +
                                "/err.txt";
    const int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
    EXPECT_NE(fileText(home + "/err.txt").find("cannot write the standard output: No space left on device"),
              std::string::npos)
        << fileText(home + "/err.txt");
}
