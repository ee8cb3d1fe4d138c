// Learning through the real binary: the learn file is made by the first
// "learn", filled by a decided game, written at the end and read by the next run.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "board/board.h"
#include "support/engine_process.h"
#include "support/positions.h"

namespace {

constexpr const char* learnFile = "kv-4b.Brisk08.bin";
constexpr size_t learnFileSize = 4194304;
constexpr const char* created = "Created empty learn file.\n\nLearning is on.\n";

// The engine plays black and wins, so the positions with white to move at
// plies 3 and 1 learn 120 and 60 (A = 5, so each share halves), and the fade
// of one percent makes the 120 a 119.
const std::vector<std::string> wonGame = {"learn", "variant crazyhouse", "force", "e2e4",
                                          "e7e5", "g1f3", "b8c6", "result 0-1"};

// The position key after the moves from the start.
uint64_t keyAfter(const char* moves) {
    initEngineTables();
    startGame(gameBoard);
    EXPECT_EQ(playLegalMoves(gameBoard, moves), "");
    return gameBoard.hashKey;
}

int scoreAt(const std::string& file, int index, Color side) {
    const size_t at = size_t(index) * 32 + size_t(side) * 16 + 2;
    return int16_t(uint8_t(file[at]) | uint8_t(file[at + 1]) << 8);
}

TEST(LearnFile, FirstLearnCreatesAnEmptyFile) {
    const EngineRun run = runEngine({"learn"});
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_NE(run.out.find(created), std::string::npos) << run.out;
    const std::string file = run.file(learnFile);
    ASSERT_EQ(file.size(), learnFileSize);
    // Scores and keys (bytes 2 to 9 of every entry) are all clear.
    for (size_t entry = 0; entry < learnFileSize; entry += 16) {
        if (file.substr(entry + 2, 8) != std::string(8, '\0')) {
            ADD_FAILURE() << "entry at byte " << entry << " is not cleared";
            break;
        }
    }
}

TEST(LearnFile, ALearnedGameSurvivesQuitAndIsReadBack) {
    const uint64_t start = keyAfter("");
    const uint64_t afterTwo = keyAfter("e2e4 e7e5");

    const EngineRun first = runEngine(wonGame);
    EXPECT_EQ(first.exitStatus, 0);
    const std::string file = first.file(learnFile);
    ASSERT_EQ(file.size(), learnFileSize);
    EXPECT_EQ(scoreAt(file, int(afterTwo & 131071), white), 119);
    EXPECT_EQ(scoreAt(file, int(start & 131071), white), 60);

    // The next run loads the file and writes back what it read.
    EngineOptions options;
    options.files = {{learnFile, file}};
    const EngineRun second = runEngine({"learn"}, options);
    EXPECT_EQ(second.exitStatus, 0);
    EXPECT_EQ(second.out.find("Created empty learn file."), std::string::npos);
    EXPECT_NE(second.out.find("Learning is on.\n"), std::string::npos);
    EXPECT_TRUE(second.file(learnFile) == file);

    // A new table size on the way keeps what was learned.
    std::vector<std::string> resized = wonGame;
    resized.push_back("hash 32");
    const EngineRun third = runEngine(resized);
    EXPECT_EQ(third.exitStatus, 0);
    EXPECT_TRUE(third.file(learnFile) == file);
}

// A disk that fills up after a megabyte: the game's write and the one at
// "quit" fail aloud, and the old file stays as it was, with nothing beside it.
TEST(LearnFile, AFailedWriteKeepsTheOldFile) {
    const std::string old(learnFileSize, '\0');
    EngineOptions options;
    options.files = {{learnFile, old}};
    options.fileSizeLimit = 1 << 20;
    const EngineRun run = runEngine(wonGame, options);
    EXPECT_EQ(run.exitStatus, 0);
    const std::string failure = "Cannot write learn file kv-4b.Brisk08.bin: File too large\n";
    EXPECT_EQ(run.afterStartUp(), "Learning is on.\n \n" + failure + failure);
    EXPECT_TRUE(run.file(learnFile) == old);
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(run.directory))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{learnFile, "kv-4b.Brisk08.txt"}));
}

// A learn file that nobody may write is kept as it is, though the directory
// would let it be replaced; under today's protocol the refusal goes to the
// user as "tellusererror".
TEST(LearnFile, AReadOnlyFileIsNotReplaced) {
    struct Case {
        const char* protocol;
        const char* failure;
    };
    const Case cases[] = {
        {"", "Cannot write learn file kv-4b.Brisk08.bin: the file is read-only\n"},
        {"protover 2", "tellusererror Cannot write learn file kv-4b.Brisk08.bin: the file is read-only\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.protocol);
        const std::string old(learnFileSize, '\0');
        EngineOptions options;
        options.files = {{learnFile, old}};
        options.prepare = [](const std::string& directory) {
            ASSERT_EQ(chmod((directory + "/" + learnFile).c_str(), 0444), 0);
        };
        std::vector<std::string> lines = wonGame;
        if (*c.protocol) lines.insert(lines.begin(), {"xboard", c.protocol});
        const EngineRun run = runEngine(lines, options);
        EXPECT_EQ(run.exitStatus, 0);
        EXPECT_NE(run.out.find(c.failure), std::string::npos) << run.out;
        EXPECT_TRUE(run.file(learnFile) == old);
        struct stat info;
        ASSERT_EQ(stat((run.directory + "/" + learnFile).c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, 0444u);
    }
}

// A learn file that can be neither read nor written (a directory at its
// name) leaves learning on for the session, and says so.
TEST(LearnFile, LearningWithoutAFileSaysItIsLostAtExit) {
    EngineOptions options;
    options.prepare = [](const std::string& directory) {
        EXPECT_EQ(mkdir((directory + "/" + learnFile).c_str(), 0700), 0);
    };
    const EngineRun run = runEngine({"learn", "quit"}, options);
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_NE(run.out.find("Learning is on, but without a learn file: what it learns is lost at exit.\n"),
              std::string::npos)
        << run.out;
    EXPECT_EQ(run.out.find("Learning is on.\n"), std::string::npos) << run.out;
}

// A learn file that is there but cannot be read is never replaced by what
// one run learned alone.
TEST(LearnFile, AnUnreadableFileIsNotWrittenOver) {
    EngineOptions options;
    options.closeInput = false;
    EngineSession engine(options);
    const std::string path = engine.directory + "/" + learnFile;
    ASSERT_EQ(std::filesystem::exists(path), false);
    std::filesystem::create_symlink(learnFile, path);  // a loop: every open fails
    for (const std::string& line : wonGame) engine.send(line);
    engine.send("quit");
    std::string line;
    ASSERT_TRUE(engine.waitForPrefix("Cannot read learn file", line, 5000)) << engine.transcript;
    ASSERT_TRUE(engine.waitForPrefix("Learn file", line, 5000)) << engine.transcript;
    EXPECT_EQ(line, "Learn file kv-4b.Brisk08.bin was not read, so it is not written over");
    EXPECT_EQ(engine.finish(), 0);
    EXPECT_TRUE(std::filesystem::is_symlink(path));
}

}  // namespace

namespace {

// Waits until the engine has handled every line sent before: its answer to
// a line it cannot take follows them.
void settle(EngineSession& engine) {
    engine.send("settled?");
    std::string line;
    ASSERT_TRUE(engine.waitForPrefix("Illegal move: settled?", line, 10000)) << engine.transcript;
}

std::string fileIn(const std::string& directory) {
    EngineRun where;
    where.directory = directory;
    return where.file(learnFile);
}

}  // namespace

// "learn" again, by hand or from a personality file at every new game,
// keeps what the session learned: the file ends as with "learn" once.
TEST(LearnFile, LearnAgainKeepsWhatWasLearned) {
    std::vector<std::string> once = wonGame;
    once.insert(once.end(), wonGame.begin() + 1, wonGame.end());
    const EngineRun reference = runEngine(once);
    ASSERT_EQ(reference.exitStatus, 0);
    const std::string learned = reference.file(learnFile);
    ASSERT_EQ(learned.size(), learnFileSize);

    const std::vector<std::string> twice = [] {
        std::vector<std::string> lines = wonGame;
        lines.insert(lines.end(), wonGame.begin(), wonGame.end());
        return lines;
    }();
    EngineOptions personality;
    personality.files = {{"p.txt", "learn\n"}};
    std::vector<std::string> perGame = {"personality p.txt"};
    for (int game = 0; game < 2; ++game) perGame.insert(perGame.end(), wonGame.begin() + 1, wonGame.end());
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        EngineOptions options;
    };
    const Case cases[] = {{"learn twice", twice, {}}, {"learn in a personality file", perGame, personality}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const EngineRun run = runEngine(c.lines, c.options);
        EXPECT_EQ(run.exitStatus, 0);
        EXPECT_TRUE(run.file(learnFile) == learned);
    }
}

// Every learned game is on disk at once: a kill -9 right after it loses nothing.
TEST(LearnFile, EachGameIsKeptAtOnce) {
    EngineOptions options;
    options.closeInput = false;
    EngineSession engine(options);
    for (const std::string& line : wonGame) engine.send(line);
    settle(engine);
    engine.sendSignal(SIGKILL);
    EXPECT_EQ(engine.waitForExit(5000), -1);
    const EngineRun reference = runEngine(wonGame);
    EXPECT_TRUE(fileIn(engine.directory) == reference.file(learnFile));
}

// SIGTERM and SIGHUP end the engine as "quit" does, thinking or waiting: the
// learn file is written and the exit is clean and prompt.
TEST(LearnFile, TerminationSignalsEndTheEngineCleanly) {
    struct Case {
        const char* name;
        int signal;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"SIGTERM while thinking", SIGTERM, {"learn", "variant crazyhouse", "time 100000", "otim 100000", "go"}},
        {"SIGHUP while waiting", SIGHUP, {"learn", "variant crazyhouse", "force", "e2e4"}},
        {"SIGTERM while pondering", SIGTERM, {"learn", "variant crazyhouse", "time 100000", "otim 100000", "e2e4"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EngineOptions options;
        options.closeInput = false;
        EngineSession engine(options);
        for (const std::string& line : c.lines) engine.send(line);
        settle(engine);
        // Whatever input has not been read yet waits behind the signal.
        std::filesystem::remove(engine.directory + "/" + learnFile);
        engine.sendSignal(c.signal);
        EXPECT_EQ(engine.waitForExit(3000), 0);
        EXPECT_EQ(fileIn(engine.directory).size(), learnFileSize);
    }
}

// Two engines learning in one directory: each write merges what the other
// wrote since, so the file ends with both games.
TEST(LearnFile, TwoEnginesInOneDirectoryKeepBothGames) {
    const uint64_t start = keyAfter("");
    const uint64_t first = keyAfter("e2e4 e7e5");
    const uint64_t second = keyAfter("d2d4 d7d5");

    EngineOptions options;
    options.closeInput = false;
    EngineSession a(options);
    options.directory = a.directory;
    EngineSession b(options);
    a.send("learn");
    settle(a);
    b.send("learn");
    settle(b);
    for (const std::string& line : wonGame) a.send(line);
    settle(a);
    for (const char* line : {"variant crazyhouse", "force", "d2d4", "d7d5", "c1f4", "c8f5", "result 0-1"})
        b.send(line);
    settle(b);
    EXPECT_EQ(a.finish(), 0);
    EXPECT_EQ(b.finish(), 0);
    const std::string file = fileIn(a.directory);
    ASSERT_EQ(file.size(), learnFileSize);
    EXPECT_EQ(scoreAt(file, int(first & 131071), white), 119);
    EXPECT_EQ(scoreAt(file, int(second & 131071), white), 119);
    // The start position was in both games: both shares add up.
    EXPECT_EQ(scoreAt(file, int(start & 131071), white), 120);
}

// An interface that reads nothing any more fills the engine's output pipe;
// a termination signal still ends the engine, with its learning written.
TEST(LearnFile, ATerminationSignalEndsAnEngineNobodyReads) {
    EngineOptions options;
    options.closeInput = false;
    EngineSession engine(options);
    engine.send("learn");
    settle(engine);
    std::filesystem::remove(engine.directory + "/" + learnFile);
    // Far more replies than the pipe holds.
    for (int i = 0; i < 8000; ++i) engine.send("xyz");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    engine.sendSignal(SIGTERM);
    EXPECT_EQ(engine.waitForExit(3000, false), 0);
    EXPECT_EQ(fileIn(engine.directory).size(), learnFileSize);
}

// Interfaces show the learning switch as the option's check box.
TEST(LearnFile, LearnOnAndOffDoWhatTheySay) {
    struct Case {
        std::vector<std::string> lines;
        const char* check;       // the option's state afterwards
        const char* error;       // a refusal expected in the output, or nullptr
    };
    const Case cases[] = {
        {{"learn"}, "1", nullptr},
        {{"learn on"}, "1", nullptr},
        {{"learn 1"}, "1", nullptr},
        {{"learn off"}, "0", nullptr},
        {{"learn 0"}, "0", nullptr},
        {{"learn on", "learn off"}, "0", nullptr},
        {{"learn on", "learn 0"}, "0", nullptr},
        {{"learn on", "learn maybe"}, "1", "Error (learn is on, off, 1 or 0): learn maybe\n"},
        {{"learn yes"}, "0", "Error (learn is on, off, 1 or 0): learn yes\n"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> lines = {"xboard"};
        lines.insert(lines.end(), c.lines.begin(), c.lines.end());
        lines.insert(lines.end(), {"protover 2", "quit"});
        const EngineRun run = runEngine(lines);
        SCOPED_TRACE(c.lines.back());
        EXPECT_EQ(run.exitStatus, 0);
        EXPECT_NE(run.out.find(std::string("feature option=\"learn -check ") + c.check + "\""), std::string::npos)
            << run.out;
        if (c.error) {
            EXPECT_NE(run.out.find(c.error), std::string::npos) << run.out;
        }
    }
}
