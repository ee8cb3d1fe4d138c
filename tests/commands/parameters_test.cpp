/*
 * Feeds command lines to the interpreter and checks the replies and the globals they change:
 * engine parameters, rating, partner, learning and personality files. State outlives a test,
 * because settings, game board and personality list are shared by the whole program, so the
 * Parameters fixture puts them back after each test. Personalities builds on it with a temporary
 * directory where the interpreter looks for personality files; starting a game with "variant"
 * resets the parameters and then loads one listed file.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "board/board.h"
#include "board/settings.h"
#include "board/values.h"
#include "commands/interpreter.h"
#include "common/flags.h"
#include "support/board_check.h"
#include "support/engine_process.h"

namespace {

struct Default {
    const char* word;
    // Points at the live setting, so the table reads the current value at the time of the check.
    int32_t* value;
    int32_t defaultValue;
};

// These twelve have a command word; the pawn value and frontierPlies make up the fourteen and are
// checked separately in expectDefaults.
const Default defaults[] = {
    {"sd", &engineSettings.search.depthLimit, 0},         {"nullreduct", &engineSettings.search.nullReduction, 2},   {"capext", &engineSettings.search.captureExtension, 2},
    {"checkext", &engineSettings.search.checkExtension, 3},     {"forceext", &engineSettings.search.forceExtension, 2},    {"qvalue", &engineSettings.board.pieceValue[queen], 390},
    {"rvalue", &engineSettings.board.pieceValue[rook], 200},   {"bvalue", &engineSettings.board.pieceValue[bishop], 195}, {"nvalue", &engineSettings.board.pieceValue[knight], 192},
    {"bcfactor", &engineSettings.eval.controlFactor, 5},      {"nkfactor", &engineSettings.eval.kingDangerFactor, 5},  {"defactor", &engineSettings.board.placementFactor, 3},
};

void expectDefaults() {
    for (const auto& d : defaults) EXPECT_EQ(*d.value, d.defaultValue) << d.word;
    EXPECT_EQ(engineSettings.board.pieceValue[pawn], 100);
    EXPECT_EQ(engineSettings.search.frontierPlies, 3);
}

class Parameters : public ::testing::Test {
protected:
    void TearDown() override {
        // Starting a game may load a personality from the list, so the parameters are reset after
        // this line and not before it.
        interpret({"variant crazyhouse", "force", "resultx"});
        resetParameters();
        personalityCount = 0;
    }
};

TEST_F(Parameters, WordsSetTheirValuesAndResetRestoresAllFourteen) {
    // The words get different numbers, 11 to 22, so one that wrote into another's setting would be
    // noticed.
    int n = 11;
    for (const auto& d : defaults) {
        SCOPED_TRACE(d.word);
        const std::string line = std::string(d.word) + " " + std::to_string(n);
        EXPECT_EQ(interpret({line.c_str()}), "");
        EXPECT_EQ(*d.value, n);
        ++n;
    }
    // Numbers out of range are clamped to the limit on their own side, and a word that is not a
    // number counts as 0: depthLimit was 11 from the loop and goes back to 0.
    interpret({"qvalue 99999999999999", "rvalue -99999999999", "sd none"});
    EXPECT_EQ(engineSettings.board.pieceValue[queen], parameterLimit);
    EXPECT_EQ(engineSettings.board.pieceValue[rook], -parameterLimit);
    EXPECT_EQ(engineSettings.search.depthLimit, 0);
    engineSettings.board.pieceValue[pawn] = 77;
    engineSettings.search.frontierPlies = 9;
    resetParameters();
    expectDefaults();
}

TEST_F(Parameters, PlacementFactorRebuildsTablesAndKeepsTheSumsRight) {
    interpret({"variant crazyhouse", "force", "e2e4", "d7d5", "e4d5", "d8d5", "P@e6"});
    // Five half-moves from ply 1 give 6, so the engine added no move of its own.
    ASSERT_EQ(gameBoard.ply, 6);
    const int32_t before = engineSettings.board.pieceSquareTable[white][pawn][squareNamed("e2")];
    interpret({"defactor 7"});
    // Dividing by the default factor 3 recovers the base: -18 / 3 * 7 = -42. The division is exact
    // because the entry is a multiple of 3.
    EXPECT_EQ(engineSettings.board.pieceSquareTable[white][pawn][squareNamed("e2")], before / 3 * 7);
    EXPECT_EQ(checkBoard(gameBoard), "");
    // The second undo takes back P@e6, which was played under factor 3. The placement sum must
    // still agree with the tables for factor 7 afterwards.
    interpret({"f7e6", "undo", "undo", "g1f3"});
    EXPECT_EQ(checkBoard(gameBoard), "");
    resetParameters();
    EXPECT_EQ(engineSettings.board.pieceSquareTable[white][pawn][squareNamed("e2")], before);
    EXPECT_EQ(checkBoard(gameBoard), "");
}

TEST_F(Parameters, RatingIsTheDifference) {
    struct Case {
        const char* line;
        int diff;
    };
    // The result is the first number minus the second, and a missing number counts as 0. Huge
    // numbers are clamped to half the int range, so the difference cannot overflow: 1073741823 +
    // 1073741824 is exactly INT_MAX.
    const Case cases[] = {
        {"rating 1800 2000", -200},
        {"rating 2000", 2000},
        {"rating", 0},
        {"rating 99999999999 -99999999999", INT_MAX / 2 - INT_MIN / 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        interpret({c.line});
        EXPECT_EQ(gameControl.ratingDiff, c.diff);
    }
    gameControl.ratingDiff = 0;
}

TEST_F(Parameters, PartnerIsGreetedOncePerName) {
    const std::string greeting =
        "tellics ptell Hi.  Thanks for being my partner.  Tell me \"help\" for the commands I understand.\n"
        "tellics set formula f4 && f1 \ntellics unseek\n";
    EXPECT_EQ(interpret({"partner bob", "partner bob"}), greeting);
    EXPECT_STREQ(partnerName, "bob");
    EXPECT_EQ(partnership.havePartner, 1);
    // The escape \a is a bell character in front of the name. It is dropped before the comparison,
    // so this is the same partner and no greeting follows.
    EXPECT_EQ(interpret({"partner \abob"}), "");
    EXPECT_EQ(interpret({"partner"}), "tellics set formula f4 && f2\n");
    EXPECT_STREQ(partnerName, "");
    EXPECT_EQ(partnership.havePartner, 0);
    EXPECT_EQ(interpret({"partner \aalice"}), greeting);
    EXPECT_STREQ(partnerName, "alice");
    interpret({"partner"});
}

TEST_F(Parameters, ServerAndLearningReplies) {
    EXPECT_EQ(interpret({"tellics set 1"}), "\ntellics set\n");
    EXPECT_EQ(interpret({"tellics"}), "\ntellics \n");
    // "learn" makes the learn file in the current directory when there is none.
    const auto home = std::filesystem::current_path();
    const std::string directory = makeTempDirectory();
    // The learn file goes into the current directory, so the test works in a temporary one and
    // returns home before deleting it.
    std::filesystem::current_path(directory);
    EXPECT_EQ(interpret({"learn"}), "Created empty learn file.\n\nLearning is on.\n");
    EXPECT_EQ(gameControl.learningOn, 1);
    gameControl.learningOn = 0;
    std::filesystem::current_path(home);
    std::filesystem::remove_all(directory);
}

class Personalities : public Parameters {
protected:
    // Google Test constructs a new fixture object per test, so the tests do not see each other's
    // files.
    std::string directory = makeTempDirectory();
    void SetUp() override {
        setenv("DB_DIRECTORY", directory.c_str(), 1);
        personalityCount = 0;
    }
    void TearDown() override {
        unsetenv("DB_DIRECTORY");
        // The override replaces the base TearDown, which has to be called by name to restore the
        // shared state.
        Parameters::TearDown();
    }
    void writeFile(const char* name, const char* text) { std::ofstream(directory + "/" + name) << text; }
};

TEST_F(Personalities, EachGameStartsFromTheDefaultsPlusOneFile) {
    writeFile("pa.txt", "qvalue 500\n");
    writeFile("pb.txt", "rvalue 300\n");
    // nvalue is set outside the files, so its return to 192 below shows that a new game resets the
    // parameters before it loads a file.
    interpret({"personality pa.txt", "personality pb.txt", "nvalue 250"});
    for (int game = 0; game < 3; ++game) {
        const std::string reply = interpret({"variant crazyhouse"});
        SCOPED_TRACE(reply);
        // Either file may be picked, so the reply decides which values to expect. Seeing 500 and
        // 300 together would mean that settings of an earlier game had leaked into this one.
        const bool first = reply == " Personality: pa.txt \n";
        EXPECT_TRUE(first || reply == " Personality: pb.txt \n");
        EXPECT_EQ(engineSettings.board.pieceValue[queen], first ? 500 : 390);
        EXPECT_EQ(engineSettings.board.pieceValue[rook], first ? 200 : 300);
        EXPECT_EQ(engineSettings.board.pieceValue[knight], 192);
    }
}

TEST_F(Personalities, FileThatStartsAGameDoesNotChooseAgain) {
    // The file starts a game itself while it is being loaded. That inner start must not pick a
    // personality again, or the file would load itself without end; the reply shows a single
    // announcement, and the variant of the outer line stands.
    writeFile("pc.txt", "variant crazyhouse\nqvalue 444\n");
    interpret({"personality pc.txt"});
    const std::string reply = interpret({"variant bughouse"});
    EXPECT_EQ(reply, " \n Personality: pc.txt \n");
    EXPECT_EQ(engineSettings.board.pieceValue[queen], 444);
    EXPECT_EQ(gameControl.crazyhouseMode, 0);
    EXPECT_EQ(gameControl.gameInProgress, 1);
    EXPECT_EQ(gameBoard.ply, 1);
}

TEST_F(Personalities, ListKeepsTenNames) {
    for (int i = 0; i < maxPersonalities; ++i) {
        const std::string line = "personality p" + std::to_string(i);
        // Skips the command word to get the bare file name, such as p0. The file must exist first,
        // since a missing one is refused.
        writeFile(line.c_str() + std::strlen("personality "), "qvalue 500\n");
        EXPECT_EQ(interpret({line.c_str()}), "found personality\n");
    }
    // This file exists too, so the full list is the one reason left to refuse it.
    writeFile("extra", "qvalue 500\n");
    EXPECT_EQ(interpret({"personality extra"}), "Personality list is full (10 names), extra not added\n");
    EXPECT_EQ(interpret({"personality"}), "personality needs a file name\n");
    EXPECT_EQ(personalityCount, maxPersonalities);
    EXPECT_STREQ(personalityList[maxPersonalities - 1], "p9");
}

TEST_F(Personalities, AMissingFileIsRefusedAndTheListKept) {
    writeFile("pa.txt", "qvalue 500\n");
    interpret({"personality pa.txt"});
    EXPECT_EQ(interpret({"personality nowhere.txt"}),
              "Error (personality file not found, the personalities stay as they were): nowhere.txt\n");
    EXPECT_EQ(personalityCount, 1);
    // Only the file that exists is ever announced.
    for (int game = 0; game < 3; ++game) EXPECT_EQ(interpret({"variant crazyhouse"}), " Personality: pa.txt \n");
}

}  // namespace
