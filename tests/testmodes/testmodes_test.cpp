/*
 * Runs the engine's test and speedtest modes on game files and judges them by exit status, stdout
 * and stderr. Each run gets its arguments, the files to place beside it and the lines to type
 * through one helper, and small text helpers then count phrases and pick the statistics block out
 * of the output. To check a suggested move, the same game is replayed on this process's own board
 * up to the searched position. That replay must come first, because the move's text is read
 * against the board.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <regex>
#include <string>
#include <vector>

#include "movegen/movegen.h"
#include "notation/notation.h"
#include "support/engine_process.h"
#include "support/positions.h"
#include "testmodes/gamerecord.h"

namespace {

std::string gamePath(const std::string& name) { return std::string(KV_TEST_DATA_DIR) + "/games/" + name; }

// Searches kept short: three iterations instead of the game clock's time.
const std::pair<std::string, std::string> shortSearches = {"kv-4b.Brisk08.ini", "sd 3\n"};

// Each entry of files is a name with its contents. A settings file goes in the same way as a game
// file.
EngineRun runMode(const std::vector<std::string>& args, const std::vector<std::pair<std::string, std::string>>& files,
                  const std::vector<std::string>& input = {}) {
    EngineOptions options;
    options.args = args;
    options.files = files;
    options.timeoutMs = 120000;  // sanitizer builds are slow
    return runEngine(input, options);
}

int count(const std::string& text, const std::string& part) {
    int n = 0;
    // The search resumes one character further on, so overlapping finds count too: "aa" is found
    // twice in "aaa".
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

bool endsWith(const std::string& text, const std::string& end) {
    // The length is compared first because the subtraction is unsigned and would wrap for a text
    // shorter than the ending.
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The statistics block: searches, quiescence searches, milliseconds, rate.
bool readStatistics(const std::string& out, long long figures[4]) {
    // The closing $ ties the block to the end of the output: a run that prints anything after its
    // statistics does not match.
    const std::regex block(
        "\n\n Searches overall: (\\d+)\nQSearches overall: (\\d+)\nClockTicks       : (\\d+)\n"
        "mNPS             : (\\d+)\n\n$");
    std::smatch m;
    // On a failed match the figures are left unset, so a caller must check the result before
    // reading them.
    if (!std::regex_search(out, m, block)) return false;
    for (int i = 0; i < 4; ++i) figures[i] = std::stoll(m[i + 1]);
    return true;
}

// The game board after the first plies of a game file's board-A moves.
void replayGameFile(const std::string& path, int plies) {
    // The ASSERT macros return without a value, so a function using them has to be void; the
    // result is left on the shared game board.
    startGame(gameBoard);
    FILE* f = std::fopen(path.c_str(), "r");
    ASSERT_NE(f, nullptr);
    GameText text;
    std::string moves;
    // The plies asked for must lie within the game. A result such as 1-0 also comes back with
    // status 0, and its text would be played as a move and refused below.
    for (int i = 0; i < plies && readGameMove(f, 'A', text) == 0; ++i) moves += std::string(text) + " ";
    std::fclose(f);
    ASSERT_EQ(playLegalMoves(gameBoard, moves), "");
    // The counter stands at 1 before the first move, so 23 plies leave it at 24. A file that ends
    // too early is caught here.
    ASSERT_EQ(gameBoard.ply, plies + 1);
}

}  // namespace

TEST(TestModes, RefuseWrongArgumentsAndUnreadableFiles) {
    // Opening a pipe for reading normally waits for a writer, and none ever comes here, so an
    // engine that simply opened the file would hang.
    const std::string fifoDirectory = makeTempDirectory();
    const std::string fifo = fifoDirectory + "/pipe.bpgn";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        std::vector<std::string> args;
        const char* out;   // the usage lines, or nothing
        const char* name;  // the file the one error line names, or nothing
    };
    const char* testUsage = "Usage:\nkorvalein test <input file> <positionNr*> <Color*>  * = optional\n";
    const char* speedUsage = "Usage:\nkorvalein speedtest <input file>\n";
    // The argument counts are tried on both sides: test takes one to three after its name,
    // speedtest exactly one. Each row sets either the usage text or the file name, and that choice
    // selects the checks below.
    const Case cases[] = {
        {{"test"}, testUsage, nullptr},
        {{"test", "a.bpgn", "12", "BLACK", "more"}, testUsage, nullptr},
        {{"speedtest"}, speedUsage, nullptr},
        {{"speedtest", "a.bpgn", "12"}, speedUsage, nullptr},
        {{"test", "missing.bpgn"}, nullptr, "missing.bpgn"},
        {{"speedtest", "missing.bpgn"}, nullptr, "missing.bpgn"},
        // Neither a directory, nor a pipe without a writer, nor an endless
        // device is read.
        {{"test", "."}, nullptr, "\".\""},
        {{"speedtest", fifo}, nullptr, fifo.c_str()},
        {{"test", "/dev/zero", "1", "WHITE"}, nullptr, "/dev/zero"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.back());
        const EngineRun run = runMode(c.args, {});
        // Checked first, so that a hang on the pipe or the endless device shows up as such and not
        // as a wrong status.
        ASSERT_FALSE(run.timedOut);
        EXPECT_EQ(run.exitStatus, 1);
        if (c.out) {
            EXPECT_TRUE(endsWith(run.out, c.out)) << run.out;
            EXPECT_EQ(run.err, "");
        } else {
            EXPECT_EQ(count(run.err, "\n"), 1) << run.err;
            EXPECT_NE(run.err.find(c.name), std::string::npos) << run.err;
            // EOF is what a replay prints when a game file runs out, so its absence shows that no
            // replay began.
            EXPECT_EQ(run.out.find("EOF"), std::string::npos);
        }
    }
}

TEST(TestMode, SearchesEveryPositionOrTheOneAskedFor) {
    struct Case {
        std::vector<std::string> position;  // the arguments after the file
        int suggestions;
        const char* before;  // the replay up to the single searched position
        int plies;           // its plies from the start
    };
    // Before Black's 12th move 11 full moves and White's 12th have been played, 2 * 11 + 1 = 23
    // plies; before White's 12th it is 22. Searching everything gives 40 suggestions for 20 moves
    // a side, and move 99 lies beyond the end.
    const Case cases[] = {
        {{"12", "BLACK"}, 1, "12.B@g5 \n\n", 23},
        {{"12", "WHITE"}, 1, "Be6 \n\n", 22},
        // With one argument the number alone counts for nothing.
        {{"12"}, 40, nullptr, 0},
        {{"99", "BLACK"}, 0, nullptr, 0},
    };
    const std::string path = gamePath("two_boards.bpgn");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position[0] + " " + (c.position.size() > 1 ? c.position[1] : ""));
        std::vector<std::string> args = {"test", path};
        args.insert(args.end(), c.position.begin(), c.position.end());
        // Commands typed meanwhile reach no interpreter: the replay and its
        // statistics are whole.
        const EngineRun run = runMode(args, {shortSearches}, {"new", "undo", "quit"});
        ASSERT_EQ(run.exitStatus, 0) << run.err;
        EXPECT_EQ(count(run.out, "Korvalein suggests:"), c.suggestions);
        // White's last move has to appear even when one early position was asked for: the replay
        // goes on after the search.
        EXPECT_NE(run.out.find("20.Qb3 "), std::string::npos);
        long long s[4];
        ASSERT_TRUE(readStatistics(run.out, s)) << run.out;
        // The added 1 keeps the division defined when the clock shows 0 milliseconds: 300 and 100
        // searches in 0 ms give 400 / 1 = 400.
        EXPECT_EQ(s[3], (s[0] + s[1]) / (s[2] + 1));
        // The last search counts as much as the others.
        if (c.suggestions) {
            EXPECT_GT(s[0], 0);
        } else {
            // The pattern admits digits only, so no figure is negative and a zero sum means that
            // all three are zero.
            EXPECT_EQ(s[0] + s[1] + s[2], 0);
        }
        if (!c.before) continue;

        const size_t at = run.out.find(c.before);
        ASSERT_NE(at, std::string::npos) << run.out;
        const size_t suggestion = run.out.find("Korvalein suggests:");
        ASSERT_GT(suggestion, at);
        // The label "Korvalein suggests:" is 19 characters long; what follows it up to the line's
        // end is the move.
        const std::string move = run.out.substr(suggestion + 19, run.out.find('\n', suggestion) - suggestion - 19);
        replayGameFile(path, c.plies);
        EXPECT_TRUE(isLegalMove(gameBoard, textToMove(gameBoard, move.c_str()))) << move;
    }
}

TEST(TestMode, EndsOfTheReplay) {
    // Each round brings both knights out and back, four plies that are legal every time. 260
    // rounds make 1040 plies, past the limit of 999. Since 999 = 4 * 249 + 3, the last move used
    // is the third of a round, Ng1, which the expected output shows.
    std::string longGame;
    for (int n = 1; n <= 260; ++n)
        longGame += std::to_string(2 * n - 1) + "A. Nf3 " + std::to_string(2 * n - 1) + "a. Nf6 " +
                    std::to_string(2 * n) + "A. Ng1 " + std::to_string(2 * n) + "a. Ng8\n";
    struct Case {
        const char* name;
        std::string contents;  // written into the run's directory; else a file of games/
        std::vector<std::string> position;
        const char* shows;  // a part of the output
        int suggestions;
        bool statistics;
        const char* err;
        int status = 0;
    };
    // Position 0 matches no move, so those rows replay without searching. An illegal move on
    // either board ends the run with status 2 and no statistics, although the moves of board B are
    // not printed. The unterminated comment still leaves three searched positions and a status of
    // 0.
    const Case cases[] = {
        {"unlettered.bpgn", "", {}, "1.  EOF \n\n", 0, false, ""},
        {"unterminated.bpgn", "", {}, "2.Nf3 \n\n", 3, false, "Error parsing BGPN file, unterminated {\n"},
        // The mate itself is not searched; the result line comes from the game.
        {"mate.bpgn", "", {}, "4.1-0 {White Mates}\n\n\n Searches overall: ", 6, true, ""},
        {"stalemate.bpgn", "", {"10", "BLACK"}, "10.Qe6 \n\nNo legal move: nothing to suggest\n\n", 0, true, ""},
        {"illegal.bpgn", "1A. e4 1a. e5 2A. Ke3 1-0\n", {"0", "WHITE"}, "2.\nIllegal move in file: 2A. Ke3\n", 0, false,
         "", 2},
        // Black's pawn on board A is the one white took on board B.
        {"from_b.bpgn", "1A. e4 1B. e4 1a. d5 1b. d5 2B. exd5 2A. Nc3 2a. P@e6 3A. Nf3 1-0\n", {"0", "WHITE"},
         "2.Nc3 P@e6 3.Nf3 \n\n Searches overall", 0, true, ""},
        {"illegal_b.bpgn", "1A. e4 1B. d4 1a. e5 1b. d5 2A. Nf3 2B. Ke3 2a. Nc6 1-0\n", {"0", "WHITE"},
         "2.Nf3 \nIllegal move in file: 2B. Ke3\n", 0, false, "", 2},
        {"long.bpgn", longGame, {"0", "WHITE"}, "Ng1 \nGame too long: only its first 999 moves are used\n", 0, false,
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::pair<std::string, std::string>> files = {shortSearches};
        // A file written for the run is named without a directory, while a stored one needs its
        // full path.
        std::vector<std::string> args = {"test", c.contents.empty() ? gamePath(c.name) : c.name};
        if (!c.contents.empty()) files.push_back({c.name, c.contents});
        args.insert(args.end(), c.position.begin(), c.position.end());
        const EngineRun run = runMode(args, files);
        ASSERT_FALSE(run.timedOut);
        EXPECT_EQ(run.exitStatus, c.status);
        EXPECT_EQ(run.err, c.err);
        // Only the last 2000 characters are shown on failure, as the long game prints a great
        // deal; the size test keeps the subtraction from wrapping.
        EXPECT_NE(run.out.find(c.shows), std::string::npos) << run.out.substr(run.out.size() > 2000 ? run.out.size() - 2000 : 0);
        EXPECT_EQ(count(run.out, "Korvalein suggests:"), c.suggestions);
        long long s[4];
        EXPECT_EQ(readStatistics(run.out, s), c.statistics);
    }
}

TEST(SpeedTest, CountsTheOperationsOfTheMovesLoaded) {
    struct Case {
        const char* name;
        std::string contents;
        const char* shows;
        int moves;
        int status = 0;
    };
    // The third number is the count of moves loaded before the file ended or a move failed; the
    // operation counts below are built from it.
    const Case cases[] = {
        {"two_boards.bpgn", "", "20.Qb3 B@e6 \n\n Game stored, starting makeUnmake speed test ... \n", 40},
        // The timings run on the moves before the one that failed.
        {"illegal.bpgn", "1A. e4 1a. e5 2A. Ke3 2a. Nc6\n", "1.e4 e5 \nIllegal move in file: 2A. Ke3\n\n\n Game stored", 2, 2},
        // No moves: nothing to divide by.
        {"unlettered.bpgn", "", "  EOF \n\n\n\n Game stored", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::pair<std::string, std::string>> files;
        if (!c.contents.empty()) files.push_back({c.name, c.contents});
        const EngineRun run = runMode({"speedtest", c.contents.empty() ? gamePath(c.name) : c.name}, files);
        ASSERT_EQ(run.exitStatus, c.status) << run.err;
        EXPECT_NE(run.out.find(c.shows), std::string::npos) << run.out;
        // Making and unmaking runs 10000 times per move, the other three timings 20000 times. 40
        // moves give 400000 and 800000, 2 moves give 20000 and 40000, and an empty game gives 0
        // for both.
        const std::string n = std::to_string(10000 * c.moves), twice = std::to_string(20000 * c.moves);
        // The %s is filled in with each operation's name. Either ending is accepted because the
        // rate depends on the machine, and a quick or empty run may have no measurable time to
        // divide by.
        const std::string rate = " at (\\d+ %s per second\\. |a rate too fast to measure\\. )\n";
        const std::string expected = "\n" + n + " make/unmake" + std::regex_replace(rate, std::regex("%s"), "make/unmake") +
                                     "\n\n starting eval\\(\\) speed test \\.\\.\\. \n" + twice + " eval\\(\\)" +
                                     std::regex_replace(rate, std::regex("%s"), "eval") +
                                     "\n\n starting evaluateModern\\(\\) speed test \\.\\.\\. \n" + twice +
                                     " evaluateModern\\(\\)" + std::regex_replace(rate, std::regex("%s"), "evaluateModern") +
                                     "\n\n starting MoveGen speed test \\.\\.\\. \n" + twice + " MoveGen" +
                                     std::regex_replace(rate, std::regex("%s"), "MoveGen") + "$";
        // The counts and the order of the four blocks are fixed, and the last block must end the
        // output; only the rates may vary.
        EXPECT_TRUE(std::regex_search(run.out, std::regex(expected))) << run.out;
    }
}
