// A real match: two bughouse games of four Korvalein engines at a fast
// control, both at once. Every move of the records must replay under the
// arena's rules, in the order written, across both boards.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "arena/game.h"
#include "arena/referee.h"
#include "arena_run.h"
#include "movegen/movegen.h"
#include "notation/notation.h"

namespace {

// Both boards of a record replayed in the order written: "" or the first
// move that does not fit. The last board moved on is left in `last`.
std::string replayRecord(const std::string& path, Board boards[2], int& last, int& moves) {
    startArenaBoard(boards[boardA]);
    startArenaBoard(boards[boardB]);
    FILE* f = std::fopen(path.c_str(), "r");
    if (!f) return "no record " + path;
    std::string failure;
    GameText token;
    moves = 0;
    for (readToken(f, token); token[0] && failure.empty(); readToken(f, token)) {
        char* after = nullptr;
        std::strtol(token, &after, 10);
        if (after == token || !std::strchr("AaBb", *after) || !*after || after[1] != '.') continue;
        const int board = std::toupper((unsigned char)*after) == 'A' ? boardA : boardB;
        const Color mover = std::isupper((unsigned char)*after) ? white : black;
        const std::string number = token;
        readToken(f, token);
        Board& b = boards[board];
        const Move m = textToMove(b, token);
        if (b.sideToMove != mover || !isLegalMove(b, m)) failure = number + " " + token;
        else playArenaMove(b, m, &boards[1 - board]);
        last = board;
        ++moves;
    }
    std::fclose(f);
    return failure;
}

}  // namespace

TEST(ArenaMatch, TwoBughouseGamesOfKorvalein) {
    std::vector<std::string> args = {"-games", "2", "-tc", "10+0.1", "-concurrency", "2"};
    for (int i = 0; i < 4; ++i) args.insert(args.end(), {"-engine", KORVALEIN_BIN});
    const ArenaRun run = runArena(args, 300000);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("[2/2] Game "), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("Illegal Faults"), std::string::npos) << run.out;
    // Neither team moved illegally or broke off.
    for (const char* team : {"korvalein-1+korvalein-2", "korvalein-3+korvalein-4"}) {
        const size_t row = run.out.find(std::string("\n") + team + " ");
        ASSERT_NE(row, std::string::npos) << run.out;
        std::istringstream words(run.out.substr(row));
        std::vector<std::string> w;
        for (std::string word; w.size() < 11 && words >> word;) w.push_back(word);
        ASSERT_EQ(w.size(), 11u);
        EXPECT_EQ(w[9], "0") << run.out;
        EXPECT_EQ(w[10], "0") << run.out;
    }

    setUpReferee(Variant::bughouse);
    auto boards = std::make_unique<Board[]>(2);
    for (const char* game : {"/game-0001", "/game-0002"}) {
        SCOPED_TRACE(game);
        const std::string record = run.directory + game + ".bpgn";
        int last = boardA, moves = 0;
        EXPECT_EQ(replayRecord(record, boards.get(), last, moves), "");
        EXPECT_GT(moves, 0);
        const std::string text = fileText(record);
        if (text.find(" mates on board ") != std::string::npos) {
            EXPECT_TRUE(isCheckmate(boards[last]));
        }

        // The test mode replays both boards, so every drop on board A finds
        // its piece, whichever board it was taken on, to the record's result.
        EngineOptions options;
        options.args = {"test", record, "999", "WHITE"};
        options.timeoutMs = 30000;
        const EngineRun replay = runEngine({}, options);
        EXPECT_EQ(replay.exitStatus, 0);
        EXPECT_EQ(replay.out.find("Illegal move in file: "), std::string::npos) << replay.out;
        EXPECT_NE(replay.out.find("Searches overall"), std::string::npos) << replay.out;
    }
}

// A depth limit of two plies is far weaker than the default: the test sees
// it from either side, in few games from the shipped openings.
TEST(ArenaMatch, SprtDetectsAWeakenedConfiguration) {
    const std::string openings = std::string(KV_TEST_DATA_DIR) + "/../../openings/crazyhouse.txt";
    struct Case {
        bool weakFirst;
        const char* verdict;
    };
    for (const Case c : {Case{true, "H0 accepted"}, Case{false, "H1 accepted"}}) {
        SCOPED_TRACE(c.verdict);
        std::vector<std::string> args = {"-games", "200", "-tc", "2+0.05", "-concurrency", "4", "-openings", openings,
                                         "-sprt", "0", "10"};
        for (int engine = 0; engine < 2; ++engine) {
            args.insert(args.end(), {"-engine", KORVALEIN_BIN});
            if ((engine == 0) == c.weakFirst) args.insert(args.end(), {"-init", "sd 2"});
        }
        const ArenaRun run = runArena(args, 600000);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_NE(run.out.find(std::string("): ") + c.verdict + "\n"), std::string::npos) << run.out;
        EXPECT_EQ(run.out.find("[200/200]"), std::string::npos) << "the test should stop the match early";
        EXPECT_NE(fileText(run.directory + "/results.txt").find(c.verdict), std::string::npos);
    }
}
