// Learning through the real binary: the learn file is made by the first
// "learn", filled by a decided game, written at the end and read by the next run.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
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
    initEngineTables();
    startGame(gameBoard);
    const uint64_t start = gameBoard.hashKey;
    ASSERT_EQ(playLegalMoves(gameBoard, "e2e4 e7e5"), "");
    const uint64_t afterTwo = gameBoard.hashKey;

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
