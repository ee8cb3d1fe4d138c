/*
 * Checks the learn tables at three levels: the score arithmetic after a finished game, the use of
 * learned scores by the probe and the root search, and the file that keeps them between runs. The
 * tests share the engine's global board, control flags and learn tables, so the fixture resets
 * these and moves into a temporary directory, where the fixed file name resolves. Most checks
 * plant an entry by key and side, run one engine call, and read the same slot back. Console text
 * is captured because the messages are part of what is checked.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "board/board.h"
#include "common/flags.h"
#include "game/game.h"
#include "io/io.h"
#include "movegen/movegen.h"
#include "notation/notation.h"
#include "search/engine.h"
#include "search/search.h"
#include "support/engine_process.h"
#include "support/positions.h"
#include "tables/learn.h"
#include "tables/tt.h"

namespace {

constexpr const char* learnFile = "kv-4b.Brisk08.bin";
// Two sides of 131072 entries at 16 bytes each: 2 * 131072 * 16 = 4194304.
constexpr size_t learnFileSize = 4194304;

// Forty moves of crazyhouse, so that the game ends at ply 41.
constexpr const char* fortyMoves =
    "e2e4 e7e5 g1f3 b8c6 f1c4 g8f6 d2d3 f8c5 b1c3 d7d6 c1g5 h7h6 g5f6 d8f6 c3d5 f6d8 c2c3 c8e6 d1b3 e6d5 "
    "c4d5 d8d7 e1g1 e8g8 a2a4 a7a6 h2h3 g8h7 f1e1 f7f5 e4f5 d7f5 d5e4 f5e4 d3e4 a8b8 b3c2 c6a5 b2b4 a5c4";

std::string readWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream contents;
    // An empty or missing file puts no characters in the stream, and the result is then "".
    contents << in.rdbuf();
    return contents.str();
}

void writeWhole(const std::string& path, const std::string& bytes) {
    // The temporary stream is closed at the end of the statement, so the file is complete when the
    // function returns.
    std::ofstream(path, std::ios::binary) << bytes;
}

// The side picks the table and the low key bits pick the slot, so two keys that agree in those
// bits share one entry; the stored key parts tell them apart.
TableEntry& learnSlot(uint64_t key, Color side) { return learnTable[side][uint32_t(key) & learnMask]; }

// Overwrites whatever the slot held, but sets only the key parts and the score; the other fields
// keep their values.
void plant(uint64_t key, Color side, int score) {
    TableEntry& e = learnSlot(key, side);
    e.keyMiddle = keyMiddleOf(key);
    e.keyHigh = keyHighOf(key);
    e.score = int16_t(score);
}

// Learning works in the current directory: each test gets a fresh one.
class LearnTest : public ::testing::Test {
protected:
    std::string home;
    std::string directory;

    void SetUp() override {
        initEngineTables();
        freshTables();
        home = std::filesystem::current_path().string();
        directory = makeTempDirectory();
        std::filesystem::current_path(directory);
        startGame(gameBoard);
        // Set after startGame, so that the test's choice is the one in force.
        gameControl.learningOn = 1;
        advantagePly = 0;
    }

    void TearDown() override {
        // The process must leave the directory before it is deleted, or the next test would start
        // from a working directory that no longer exists.
        std::filesystem::current_path(home);
        std::filesystem::remove_all(directory);
        gameControl.learningOn = 0;
        gameControl.crazyhouseMode = 1;
        advantagePly = 0;
    }

    static void freshTables() {
        ::testing::internal::CaptureStdout();
        // Allocation prints text, which is captured here only to keep it out of the test output.
        const int made = allocateTables(minimumTableBytes);
        ::testing::internal::GetCapturedStdout();
        ASSERT_EQ(made, 0);
        // A new table size keeps what was learned: empty the learn tables here.
        for (TableEntry* table : learnTable)
            for (int i = 0; i < learnEntries; ++i) table[i] = TableEntry{0, 0, 0, 0, 0, 0, noMove};
    }

    static std::string read() {
        ::testing::internal::CaptureStdout();
        readLearnFile();
        return ::testing::internal::GetCapturedStdout();
    }

    static std::string write() {
        ::testing::internal::CaptureStdout();
        writeLearnFile();
        return ::testing::internal::GetCapturedStdout();
    }
};

struct Learned {
    int ply;
    int score;  // after the walk and the fade of one percent
};

// The expected scores follow from the ply A in finalAdvantage: each earlier learned position gets
// the reward r - r / (A / 2) in whole numbers. With A = 41 the divisor is 20, giving 120, 114,
// 109, 104, 99; the fade then takes a hundredth, truncated, leaving 119, 113, 108, 103, 99. When
// the sign of advantagePly disagrees with the result, the reward starts at a third, so 120 becomes
// 40, and A is the magnitude of advantagePly.
TEST_F(LearnTest, WalkBackSharesTheReward) {
    struct Case {
        const char* name;
        Color engine;
        int advantage;  // advantagePly when the result arrives
        int reward;
        // With no advantage noted, this is the ply at which the game ended.
        int finalAdvantage;
        std::vector<Learned> expected;
    };
    const Case cases[] = {
        // 120, 114, 109, ... before the fade; the final position and those
        // with the engine to move learn nothing.
        {"win, no advantage seen", white, 0, 120, 41,
         {{41, 0}, {40, 119}, {39, 0}, {38, 113}, {36, 108}, {34, 103}, {32, 99}, {2, 52}, {1, 0}}},
        // A third of the loss, shared from ply 30 down: -40, -38, -36, ...
        {"loss after a clear advantage", white, 30, -120, 30,
         {{40, 0}, {32, 0}, {31, 0}, {30, -40}, {28, -38}, {26, -36}, {2, -20}}},
        {"win against a seen loss", white, -20, 120, 20, {{22, 0}, {20, 40}, {18, 36}, {16, 33}, {2, 18}}},
        {"win as black, down to the start", black, 0, 120, 41, {{40, 0}, {39, 119}, {37, 113}, {2, 0}, {1, 52}}},
        // A / 2 is 0: the single position learned keeps the whole reward.
        {"advantage at the first ply", black, 1, 120, 1, {{3, 0}, {2, 0}, {1, 119}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases replay the same game and so reach the same slots; scores left by one case
        // would add to the next.
        freshTables();
        startGame(gameBoard);
        gameBoard.setEngineColor(c.engine);
        // Indexed by ply, which starts at 1, so 41 is the last index and element 0 stays unused.
        uint64_t keys[42];
        std::istringstream moves(fortyMoves);
        std::string text;
        keys[1] = gameBoard.hashKey;
        while (moves >> text) {
            // Moves are played one at a time so that the key after each can be noted;
            // learnFromGame takes the game back to ply 1, after which the board no longer holds
            // them.
            ASSERT_EQ(playLegalMoves(gameBoard, text), "");
            keys[gameBoard.ply] = gameBoard.hashKey;
        }
        ASSERT_EQ(gameBoard.ply, 41);

        advantagePly = c.advantage;
        learnFromGame(gameBoard, c.reward);
        EXPECT_EQ(advantagePly, c.finalAdvantage);
        EXPECT_EQ(gameBoard.ply, 1);
        EXPECT_EQ(gameBoard.hashKey, keys[1]);
        for (const Learned& l : c.expected) {
            SCOPED_TRACE(l.ply);
            // Odd plies have White to move, so (ply - 1) & 1 gives the side whose table holds the
            // position.
            const TableEntry& e = learnSlot(keys[l.ply], (l.ply - 1) & 1);
            EXPECT_EQ(e.score, l.score);
            // A slot that learned nothing was never given a key, so only learned positions have
            // one to compare.
            if (l.score != 0) {
                EXPECT_EQ(e.keyMiddle, keyMiddleOf(keys[l.ply]));
            }
        }
    }
}

TEST_F(LearnTest, FadeAndSaturation) {
    // The engine plays black: of a one-move game only the start is learned.
    const uint64_t start = gameBoard.hashKey;
    ASSERT_EQ(playLegalMoves(gameBoard, "e2e4"), "");
    // Entries the game does not reach only fade; 99 and less stay.
    const uint64_t elsewhere[] = {0x1111000000000005ull, 0x2222000000000006ull, 0x3333000000000007ull};
    // The fade subtracts score / 100, truncated toward zero: 500 loses 5, -250 moves by 2 to -248,
    // and 99 loses nothing.
    plant(elsewhere[0], white, 500);
    plant(elsewhere[1], black, -250);
    plant(elsewhere[2], white, 99);
    // Adding 120 to 32700 saturates at 32767 instead of wrapping to a loss.
    plant(start, white, 32700);
    learnFromGame(gameBoard, 120);
    EXPECT_EQ(learnSlot(elsewhere[0], white).score, 495);
    EXPECT_EQ(learnSlot(elsewhere[1], black).score, -248);
    EXPECT_EQ(learnSlot(elsewhere[2], white).score, 99);
    // The reward is added before the fade: 32700 + 120 is held at 32767, then loses 327 to give
    // 32440. Fading first would give 32373 + 120 = 32493 and never reach the limit.
    EXPECT_EQ(learnSlot(start, white).score, 32767 - 327);
}

TEST_F(LearnTest, ProbeGivesTenthsOnlyInCrazyhouseWithLearningOn) {
    struct Case {
        const char* name;
        int learning, bughouse;
        int stored;
        bool sameKey;
        int expected;
    };
    const Case cases[] = {
        {"learned 95", 1, 0, 95, true, 9},
        {"learned -95 truncates toward zero", 1, 0, -95, true, -9},
        {"another position in the slot", 1, 0, 95, false, 0},
        {"learning off", 0, 0, 95, true, 0},
        {"bughouse", 1, 1, 95, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startGame(gameBoard, c.bughouse);
        gameControl.learningOn = c.learning;
        // One move is played so that Black is to move, which is why the entry goes into Black's
        // table.
        ASSERT_EQ(playLegalMoves(gameBoard, "e2e4"), "");
        // Bit 17 is a stored key bit above the slot index.
        plant(gameBoard.hashKey ^ (c.sameKey ? 0 : 0x20000), black, c.stored);
        EXPECT_EQ(learnProbe(gameBoard), c.expected);
    }
}

// The root search adds the learned value of the position after a move to
// its score and takes 4 ms a point off the turn.
TEST_F(LearnTest, RootSearchTakesTheLearnedValue) {
    struct Case {
        const char* name;
        int learning, bughouse;
        // The probe turns 95 into 9 points, and at 4 ms a point that takes 36 ms.
        int scoreGain;
        double timeTaken;
    };
    const Case cases[] = {
        {"learned 95", 1, 0, 9, 36},
        {"learning off", 0, 0, 0, 0},
        {"bughouse", 1, 1, 0, 0},
    };
    const Move e4 = makeMoveWord(squareAt(4, 1), squareAt(4, 3), pawn);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int scores[2];
        // The same search runs twice, first with a learned score of 0 and then with 95, so the
        // difference between the two results is the learned share alone.
        for (int planted = 0; planted < 2; ++planted) {
            startGame(gameBoard, c.bughouse);
            gameBoard.setEngineColor(white);
            gameControl.learningOn = c.learning;
            gameBoard.copyTo(engineSearch.main.board);
            // The move is made only to obtain the key of the position after it, and is taken back
            // because the search makes the move itself.
            engineSearch.main.board.makeMove(e4);
            plant(engineSearch.main.board.hashKey, black, planted ? 95 : 0);
            engineSearch.main.board.unmakeMove();
            // Table entries and history left by the first run could change the second run's score,
            // so both are emptied.
            mainTable.clear();
            engineSearch.main.history.clear();
            engineSearch.main.board.setInCheckAt(0);
            engineSearch.main.root.iteration = 2;
            searchControl.stopSearch = 0;
            // Set again for each run because the search lowers it. Whole numbers of this size are
            // exact in a double, so the comparison below can be exact.
            searchControl.timeLimit = 1e9;
            scores[planted] = searchFirstRootMove(engineSearch.main, e4, onePly, 0);
            EXPECT_EQ(searchControl.timeLimit, 1e9 - (planted ? c.timeTaken : 0));
        }
        EXPECT_EQ(scores[1] - scores[0], c.scoreGain);
    }
}

TEST_F(LearnTest, FileRoundTripInLittleEndianLayout) {
    EXPECT_EQ(read(), "Created empty learn file.\n\n");
    ASSERT_EQ(std::filesystem::file_size(learnFile), learnFileSize);
    // The low 17 bits choose the slot. The first two keys both give index 2, one for each side,
    // and the third gives 131071, the last index, so its black entry fills the final 16 bytes of
    // the file.
    plant(0x0123456789AA0002ull, white, -2);
    plant(0x0FEDCBA987640002ull, black, 300);
    plant(0x777766665555FFFFull, black, 1);
    EXPECT_EQ(write(), "");
    const std::string bytes = readWhole(learnFile);
    ASSERT_EQ(bytes.size(), learnFileSize);
    // Index 2: White's entry at byte 64, Black's at 80; score, then key bits 16..47, then 48..63.
    EXPECT_EQ(bytes.substr(64 + 2, 8), std::string("\xFE\xFF\xAA\x89\x67\x45\x23\x01", 8));
    EXPECT_EQ(bytes.substr(80 + 2, 8), std::string("\x2C\x01\x64\x87\xA9\xCB\xED\x0F", 8));
    // The explicit length matters here: the score 1 is stored as 01 00, and a plain C string would
    // end at that zero byte.
    EXPECT_EQ(bytes.substr(learnFileSize - 16 + 2, 8), std::string("\x01\x00\x55\x55\x66\x66\x77\x77", 8));

    // With the tables emptied, the scores checked below can only have come from the file.
    freshTables();
    EXPECT_EQ(read(), "");
    EXPECT_EQ(learnSlot(0x0123456789AA0002ull, white).score, -2);
    EXPECT_EQ(learnSlot(0x0FEDCBA987640002ull, black).score, 300);
    EXPECT_EQ(learnSlot(0x0FEDCBA987640002ull, black).keyHigh, 0x0FED);
    EXPECT_EQ(learnSlot(0x777766665555FFFFull, black).keyMiddle, 0x66665555u);
}

// A file of another size (garbage, a file cut short, something else under
// the name) is neither read nor written over, with one line saying so.
TEST_F(LearnTest, FileOfAnotherSizeIsRefused) {
    struct Case {
        const char* name;
        size_t size;
    };
    const Case cases[] = {{"empty", 0}, {"garbage of 100 bytes", 100}, {"one byte short", learnFileSize - 1},
                          {"one byte long", learnFileSize + 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string contents(c.size, '\x07');
        writeWhole(learnFile, contents);
        plant(0x1234000000000000ull, white, 77);
        EXPECT_EQ(read(),
                  "Learn file kv-4b.Brisk08.bin is " + std::to_string(c.size) + " bytes, not 4194304: not read\n");
        // A refused read must leave the tables in memory alone, so the planted score survives.
        EXPECT_EQ(learnSlot(0x1234000000000000ull, white).score, 77);
        EXPECT_EQ(write(), "");
        // The second call shows that the refusal lasts and is not used up by the first write.
        EXPECT_EQ(write(), "");
        // Comparing inside EXPECT_TRUE keeps a failure from printing megabytes of file contents.
        EXPECT_TRUE(readWhole(learnFile) == contents);
    }
}

TEST_F(LearnTest, OnlyARegularFileIsReadOrReplaced) {
    struct Case {
        const char* name;
        void (*make)();
    };
    const Case cases[] = {
        {"directory", [] { std::filesystem::create_directory(learnFile); }},
        {"FIFO", [] { ASSERT_EQ(mkfifo(learnFile, 0600), 0); }},
        {"link to /dev/zero", [] { std::filesystem::create_symlink("/dev/zero", learnFile); }},
    };
    const char* refusal = "Not a regular file, not read: kv-4b.Brisk08.bin\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // For a link this removes the link itself, not what it points to.
        std::filesystem::remove_all(learnFile);
        c.make();
        plant(0x1234000000000000ull, white, 77);
        EXPECT_EQ(read(), refusal);
        EXPECT_EQ(learnSlot(0x1234000000000000ull, white).score, 77);
        EXPECT_EQ(write(), "Not a regular file, not written: kv-4b.Brisk08.bin\n");
        // symlink_status does not follow links, so a link replaced by a regular file would be
        // noticed.
        EXPECT_FALSE(std::filesystem::is_regular_file(std::filesystem::symlink_status(learnFile)));
    }
}

TEST_F(LearnTest, FailedWriteKeepsTheOldFile) {
    const std::string old(learnFileSize, '\x05');
    writeWhole(learnFile, old);
    plant(0x1234000000000000ull, white, 77);

    // A disk that fills up after a megabyte.
    rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    // One mebibyte is a quarter of the learn file, so the write fails partway. Only the soft limit
    // is lowered, which lets the process raise it again without privileges.
    small.rlim_cur = 1 << 20;
    // SIGXFSZ ends the process by default; when it is ignored, the oversized write fails with an
    // error the engine can report.
    auto previousHandler = signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const std::string message = write();
    // The limit and the handler apply to the whole process, so both are restored before the
    // results are checked.
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, previousHandler);
    EXPECT_EQ(message, "Cannot write learn file kv-4b.Brisk08.bin: File too large\n");
    EXPECT_EQ(readWhole(learnFile), old);
    // The new file went, and with it every trace of the attempt.
    int entries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(".")) entries += entry.exists();
    // The one entry left is the old learn file; a leftover temporary file would make it two.
    EXPECT_EQ(entries, 1);
}

TEST_F(LearnTest, WritingThroughALinkKeepsTheLink) {
    std::filesystem::create_directory("store");
    writeWhole("store/kept.bin", std::string(learnFileSize, '\0'));
    std::filesystem::permissions("store/kept.bin", std::filesystem::perms(0640));
    // A relative target is resolved from the link's own directory, here the test directory, so it
    // reaches store/kept.bin.
    std::filesystem::create_symlink("store/kept.bin", learnFile);
    plant(0x1234000000000000ull, white, 77);
    EXPECT_EQ(write(), "");
    EXPECT_TRUE(std::filesystem::is_symlink(learnFile));
    EXPECT_EQ(std::filesystem::file_size("store/kept.bin"), learnFileSize);
    // The mode 0640 set above must survive, so a replacement file created with default permissions
    // would normally show up here.
    EXPECT_EQ(std::filesystem::status("store/kept.bin").permissions(), std::filesystem::perms(0640));
}

}  // namespace
