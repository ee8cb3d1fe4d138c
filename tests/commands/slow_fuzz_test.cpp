// Random command lines, legal moves and garbage fed to the interpreter: the
// engine must never crash and its game board must stay sound.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "commands/commands.h"
#include "common/flags.h"
#include "game/game.h"
#include "movegen/movegen.h"
#include "notation/notation.h"
#include "support/board_check.h"
#include "support/positions.h"
#include "tables/tt.h"

namespace {

// Valid commands stand next to ones with missing, negative or far too large arguments and text
// that only looks like a move. Lines such as "protover 2", "variant bughouse" and "setboard" also
// change the state that later random lines meet.
const std::vector<std::string> words = {
    "", "beep", "level 40 5 0", "xboard", "analyze", "hard", "easy", "result 1-0", "result 0-1", "resultx",
    "new", "variant", "variant bughouse", "variant crazyhouse", "reset", "partner", "partner bob", "?",
    "resign", "personality nosuchfile", "tellics set 1", "rating 1800 2000", "rating x y", "sd 3",
    "nullreduct -5", "qvalue 99999999999", "rvalue -7", "bvalue 0", "nvalue 192", "bcfactor 2",
    "nkfactor 9", "defactor 4", "defactor -100000", "time 100", "otim -5", "white", "black", "go", "undo",
    "remove", "force", "holding [PPn] [bQ]", "holding [PPPPPPPPPPPPPPPPPPP] []", "holding [Q][", "holding",
    "ptell hello", "O-O", "O-O-O", "e4", "Nf3", "exd6", "P@e4", "q@h7", "e7e8=Q", "a1a1", "h9h9", "@@@@",
    "+", "=", "x", "Kxx", "0-0-0-0", "Result", "hash 16", "protover 2", "accepted ping", "ping 5", "usermove e2e4",
    "usermove", "setboard Q~2qkbnr/2pppppp/2n5/8/8/8/1PPPPPPP/RNBQKBNR[RBPP] b KQk - 0 5",
    "setboard 4k3/8/8/3pP3/8/8/8/4K3[QQqq] w - d6 0 1", "setboard 8/8 w", "st 2", "option sd=2", "nopost", "post",
    ".", "memory 16"};

// Gives 0 to 599 characters with codes 1 to 126. Code 0 is left out because it would end the C
// string early; control characters and line breaks can occur.
std::string randomGarbage(std::mt19937& random) {
    std::string text;
    int length = int(random() % 600);
    for (int i = 0; i < length; ++i) text += char(1 + random() % 126);
    return text;
}

}  // namespace

TEST(SlowFuzz, RandomLinesNeverBreakTheGame) {
    ::testing::internal::CaptureStdout();
    initEngineTables();
    resetParameters();
    ASSERT_EQ(allocateTables(minimumTableBytes), 0);
    startNewGame(gameBoard);
    gameBoard.useCrazyhouseRules();
    gameControl.crazyhouseMode = 1;
    // The fixed seed gives the same random numbers in every run, so a failure at a given step can
    // be repeated.
    std::mt19937 random(2026);
    std::vector<std::string> recent;
    for (int step = 0; step < 30000; ++step) {
        std::string line;
        // Values 2 and 3 both reach the default case, so about half of the lines are legal moves
        // and the games get beyond their first positions.
        switch (random() % 4) {
            case 0: line = words[random() % words.size()]; break;
            case 1: line = randomGarbage(random); break;
            default: {
                Move moves[moveListSize];
                int n = legalMoves(gameBoard, moves);
                // With no legal move the remainder by n below would divide by zero, so this step
                // sends "variant" instead.
                if (n == 0) {
                    line = "variant";
                    break;
                }
                char text[8];
                moveToText(moves[random() % unsigned(n)], text);
                line = text;
                break;
            }
        }
        // rfind from position 0 matches only at the start of the line, so this is a prefix test.
        // "quit" would end the program under test; a dropped line still uses up its step.
        if (line.rfind("quit", 0) == 0 || line.rfind("exit", 0) == 0) continue;
        parseCommand(line.c_str());
        // Keeps the last 80 lines, each cut to 40 characters, because a fault may come from a line
        // well before the one that reveals it.
        recent.push_back(line.size() > 40 ? line.substr(0, 40) + "..." : line);
        if (recent.size() > 80) recent.erase(recent.begin());
        // "white" and "black" change the side without the key, and hands from
        // the server count in the material: check the position itself.
        std::string fault = checkBoard(gameBoard, skipKey | skipMaterial);
        if (!fault.empty()) {
            // The capture must end before FAIL, or the report would go into the captured output
            // and not be seen.
            std::string out = ::testing::internal::GetCapturedStdout();
            std::string trail;
            for (const auto& r : recent) trail += "\n  " + r;
            FAIL() << "after \"" << line << "\" at step " << step << ": " << fault << "last lines:" << trail;
        }
        // Checked after every line, since a long run of moves without a new game must not carry
        // ply to the end of the history.
        ASSERT_LT(gameBoard.ply, historySize - 1);
    }
    ::testing::internal::GetCapturedStdout();
}
