// The arena end to end: scripted engines (tests/arena/engines/scripted.sh)
// play fixed moves, tells and faults, and the arena's output, the lines each
// engine received and the records it wrote are checked.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "arena_run.h"
#include "support/engine_process.h"

namespace {

const std::string scriptPath = std::string(KV_TEST_DATA_DIR) + "/engines/scripted.sh";

// An engine command for -engine: the script with its turns, quoted. With
// setboard it takes an opening's position at once, not its moves as turns.
std::string scripted(const std::vector<std::string>& turns, bool protocol2 = true, bool setboard = false) {
    std::string command = "sh " + scriptPath + (protocol2 ? " -v2" : "") + (setboard ? " -setboard" : "");
    for (const std::string& t : turns) command += " '" + t + "'";
    return command;
}

std::vector<std::string> received(const ArenaRun& run, const std::string& seat) {
    return fileLines(run.directory + "/game-0001/" + seat + "/received.txt");
}

bool hasLine(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

int indexOf(const std::vector<std::string>& lines, const std::string& line) {
    return int(std::find(lines.begin(), lines.end(), line) - lines.begin());
}

bool anyLineContains(const std::vector<std::string>& lines, const std::string& text) {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; });
}

// The words of the table row of a side.
std::vector<std::string> tableRow(const std::string& out, const std::string& side) {
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::vector<std::string> row;
        for (std::string w; words >> w;) row.push_back(w);
        if (!row.empty() && row[0] == side && row.size() == 12) return row;
    }
    return {};
}

// Columns of the table row: name, games, wins, losses, draws, score, elo,
// margin, time (with a legal move), illegal, faults, time with no legal move.
constexpr int timeColumn = 8, illegalColumn = 9, faultColumn = 10, noMoveColumn = 11;

}  // namespace

// Board A: a fool's mate that a drop could block, so White waits until its
// partner on board B takes a pawn and drops it on g3. White's first turn
// also tells its partner something.
std::vector<std::string> blockableCheckGame() {
    return {"-games", "1", "-tc", "2",
            "-engine", scripted({"f2f3", "tellics ptell hello partner", "g2g4", "wait:holding [P]", "P@g3"}), "-name", "wa",
            "-engine", scripted({"d7d5", "d5e4"}), "-name", "bb",
            "-engine", scripted({"e7e5", "d8h4"}), "-name", "ba",
            "-engine", scripted({"e2e4", "g1f3"}), "-name", "wb"};
}

TEST(Arena, BughousePassesPiecesRelaysTellsAndWaitsOutABlockableCheck) {
    const ArenaRun run = runArena(blockableCheckGame());
    ASSERT_EQ(run.status, 0) << run.err;
    // Whichever of the two stalled players of the second team runs out first;
    // the result names both boards. Each had a move it could have played.
    EXPECT_TRUE(run.out.find("A 1-0, B 0-1  Black loses on time on board A") != std::string::npos ||
                run.out.find("A 1-0, B 0-1  White loses on time on board B") != std::string::npos)
        << run.out;
    EXPECT_EQ(tableRow(run.out, "ba+wb").at(timeColumn), "1") << run.out;
    EXPECT_EQ(tableRow(run.out, "ba+wb").at(noMoveColumn), "0") << run.out;

    const auto wa = received(run, "A-white-wa"), ba = received(run, "A-black-ba");
    const auto wb = received(run, "B-white-wb"), bb = received(run, "B-black-bb");
    EXPECT_TRUE(hasLine(wa, "variant bughouse"));
    EXPECT_TRUE(hasLine(wa, "partner bb"));
    EXPECT_TRUE(hasLine(ba, "partner wb"));
    // Black's capture on board B sends the pawn to White on board A; both
    // players there hear of it, and of the hands after the drop, which the
    // opponent gets after the drop itself.
    for (const auto* lines : {&wa, &ba}) {
        EXPECT_TRUE(hasLine(*lines, "holding [P] [] WP"));
        EXPECT_TRUE(hasLine(*lines, "holding [] []"));
    }
    EXPECT_LT(indexOf(ba, "usermove P@g3"), indexOf(ba, "holding [] []"));
    // Board B's hands never changed.
    EXPECT_FALSE(anyLineContains(wb, "holding"));
    EXPECT_FALSE(anyLineContains(bb, "holding"));
    // The tell reaches the partner and no one else.
    EXPECT_TRUE(hasLine(bb, "ptell hello partner"));
    for (const auto* lines : {&wa, &ba, &wb}) EXPECT_FALSE(anyLineContains(*lines, "hello partner"));
    // Both clocks before every move an engine receives.
    for (const auto* lines : {&wa, &ba, &wb, &bb}) {
        for (size_t i = 0; i < lines->size(); ++i) {
            if ((*lines)[i].compare(0, 9, "usermove ") != 0) continue;
            ASSERT_GE(i, 2u);
            EXPECT_EQ((*lines)[i - 2].compare(0, 5, "time "), 0) << (*lines)[i];
            EXPECT_EQ((*lines)[i - 1].compare(0, 5, "otim "), 0) << (*lines)[i];
        }
    }
    EXPECT_EQ(wa.back(), "quit");
    EXPECT_EQ(ba[ba.size() - 2].compare(0, 11, "result 1-0 "), 0);
    EXPECT_EQ(wb[wb.size() - 2].compare(0, 11, "result 0-1 "), 0);

    // The record reads back, board by board, with the check that was no mate.
    const std::string record = run.directory + "/game-0001.bpgn";
    std::string end;
    int status = 0;
    EXPECT_EQ(recordMoves(record, 'A', end, status), "f3 e5 g4 Qh4+ P@g3");
    EXPECT_EQ(end, gameOverText);
    EXPECT_EQ(status, 0);  // ended by the result, not the end of the file
    EXPECT_EQ(recordMoves(record, 'B', end, status), "e4 d5 Nf3 dxe4");
    const std::string pgn = fileText(run.directory + "/game-0001.pgn");
    EXPECT_NE(pgn.find("[Board \"B\"]"), std::string::npos);
    EXPECT_NE(pgn.find("3. P@g3 {[P] "), std::string::npos) << pgn;
}

// With -holding-first the hands after a drop come before the drop itself,
// and the clocks still come right before the move.
TEST(Arena, HoldingFirstSendsTheHandsBeforeTheDrop) {
    std::vector<std::string> args = blockableCheckGame();
    args.push_back("-holding-first");
    const ArenaRun run = runArena(args);
    ASSERT_EQ(run.status, 0) << run.err;
    const auto ba = received(run, "A-black-ba");
    const int drop = indexOf(ba, "usermove P@g3");
    ASSERT_LT(drop, int(ba.size()));
    EXPECT_EQ(ba.at(size_t(drop) - 3), "holding [] []");
    EXPECT_EQ(ba.at(size_t(drop) - 2).compare(0, 5, "time "), 0);
}

// The old protocol (no features: bare moves after two seconds), captures and
// drops, and an illegal move at the end; the test mode replays the record.
TEST(Arena, CrazyhouseRecordReplaysInTheTestMode) {
    const ArenaRun run = runArena({"-games", "1", "-tc", "5",
                                   "-engine", scripted({"e2e4", "e4d5", "b1c3", "P@d5", "e2e4"}, false), "-name", "w",
                                   "-engine", scripted({"d7d5", "d8d5", "d5a5", "P@e4"}, false), "-name", "b"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("0-1  White plays the illegal move e2e4"), std::string::npos) << run.out;
    EXPECT_EQ(tableRow(run.out, "w").at(illegalColumn), "1");
    EXPECT_TRUE(hasLine(received(run, "black-b"), "e2e4"));
    EXPECT_FALSE(anyLineContains(received(run, "black-b"), "holding"));

    const std::string record = run.directory + "/game-0001.bpgn";
    std::string end;
    int status = 0;
    EXPECT_EQ(recordMoves(record, 'A', end, status), "e4 d5 exd5 Qxd5 Nc3 Qa5 P@d5 P@e4");
    // A move number past the game: the test mode only replays.
    EngineOptions options;
    options.args = {"test", record, "99", "WHITE"};
    options.timeoutMs = 30000;
    const EngineRun replay = runEngine({}, options);
    EXPECT_EQ(replay.exitStatus, 0);
    EXPECT_NE(replay.out.find("1.e4 d5 2.exd5 Qxd5 3.Nc3 Qa5 4.P@d5 P@e4"), std::string::npos) << replay.out;
    EXPECT_NE(replay.out.find("Searches overall"), std::string::npos);
    EXPECT_EQ(replay.out.find("Illegal move in file"), std::string::npos);
}

TEST(Arena, EngineFaultsRequestsAndRepetitionsEndTheGame) {
    struct Case {
        const char* what;
        std::vector<std::string> white, black;
        const char* outcome;  // result and reason as the progress line has them
        int column;           // the table column that counts it for the loser, or 0
    };
    const Case cases[] = {
        {"exit", {"exit"}, {}, "0-1  White's engine exited with status 3", faultColumn},
        {"time", {"e2e4"}, {}, "1-0  Black loses on time", timeColumn},
        {"two moves in one turn", {"move e2e4", "move d2d4"}, {}, "0-1  White moves out of turn (d2d4)", illegalColumn},
        {"resign", {"e2e4"}, {"1-0 {Black resigns}"}, "1-0  Black resigns", 0},
        {"reject", {"e2e4"}, {"Illegal move: e2e4"}, "1-0  Black rejects the legal move e2e4", faultColumn},
        // White's early request alone does not end the game.
        {"abort", {"tellics abort", "e2e4"}, {"tellics abort"}, "*  aborted by both players", 0},
        // A claim with the opponent's time left is refused; White then stalls.
        {"flag", {"e2e4", "tellics flag", "d2d4"}, {"e7e5", "g8f6"}, "0-1  White loses on time", timeColumn},
        // The start position stands for the third time after Black's last
        // move; neither engine claims, and White would go on.
        {"repetition", {"g1f3", "f3g1", "g1f3", "f3g1", "g1f3"}, {"g8f6", "f6g8", "g8f6", "f6g8"},
         "1/2-1/2  Draw by repetition", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ArenaRun run = runArena({"-games", "1", "-tc", "1", "-engine", scripted(c.white), "-name", "w",
                                       "-engine", scripted(c.black), "-name", "b"});
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_NE(run.out.find(c.outcome), std::string::npos) << run.out;
        const bool whiteLost = std::string(c.outcome).compare(0, 3, "0-1") == 0;
        if (c.column) {
            EXPECT_EQ(tableRow(run.out, whiteLost ? "w" : "b").at(size_t(c.column)), "1") << run.out;
        }
        if (std::string(c.what) == "abort") {
            EXPECT_NE(run.out.find("Aborted games (not scored): 1"), std::string::npos) << run.out;
            std::string end;
            int status = 0;
            EXPECT_EQ(recordMoves(run.directory + "/game-0001.bpgn", 'A', end, status), "e4");
        }
        if (std::string(c.what) == "flag") {
            EXPECT_NE(fileText(run.directory + "/game-0001/white-w/transcript.txt").find("flag claim refused"),
                      std::string::npos);
        }
    }
}

// The openings of a file name, a line per opening.
std::string openingsFile(const std::string& text) {
    const std::string path = makeTempDirectory() + "/openings.txt";
    FILE* f = std::fopen(path.c_str(), "w");
    std::fputs(text.c_str(), f);
    std::fclose(f);
    return path;
}

TEST(Arena, HelpAndVersionAreAnsweredWithoutAMatch) {
    struct Case {
        const char* argument;
        const char* out;  // the start of the answer on standard output
    };
    const Case cases[] = {{"-h", "Usage: korvalein-arena "},
                          {"-help", "Usage: korvalein-arena "},
                          {"--help", "Usage: korvalein-arena "},
                          {"--version", "korvalein-arena (Korvalein 4b.Brisk08)\n"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argument);
        const std::string directory = makeTempDirectory();
        const std::string command = "cd " + directory + " && " + KV_ARENA_BIN + " " + c.argument + " 2>&1";
        FILE* pipe = popen(command.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        std::string out;
        char chunk[4096];
        for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;) out.append(chunk, n);
        const int status = pclose(pipe);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out;
        EXPECT_EQ(out.rfind(c.out, 0), 0u) << out;
        // Nothing was started, so nothing was made.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(directory), {}), 0);
    }
}

// Board A opens with a check that only a drop could block, and no piece
// comes: White there runs out of time with no legal move, which the table
// counts apart from a loss on time with a move on the board. Board B's
// players shuffle their knights, so that neither of them stalls first
// (Black, set up in force mode, waits for its "go" before its first move).
TEST(Arena, BughouseCountsATimeLossWithNoLegalMoveApart) {
    std::vector<std::string> whiteB, blackB{"wait:go"};
    for (int i = 0; i < 60; ++i) {
        whiteB.push_back(i % 2 ? "g1f3" : "f3g1");
        blackB.push_back(i % 2 ? "g8f6" : "f6g8");
    }
    const ArenaRun run = runArena({"-games", "1", "-tc", "1", "-openings",
                                   openingsFile("A: f3 e5 g4 Qh4 | B: Nf3 Nf6\n"),
                                   "-engine", scripted({}), "-name", "wa", "-engine", scripted(blackB, true, true), "-name", "bb",
                                   "-engine", scripted({}), "-name", "ba", "-engine", scripted(whiteB, true, true),
                                   "-name", "wb"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("A 0-1, B 1-0  White loses on time on board A"), std::string::npos) << run.out;
    EXPECT_EQ(tableRow(run.out, "wa+bb").at(noMoveColumn), "1") << run.out;
    EXPECT_EQ(tableRow(run.out, "wa+bb").at(timeColumn), "0") << run.out;
}


TEST(Arena, BadArgumentsGetOneLineErrors) {
    const std::string engine = scripted({});
    const std::string used = makeTempDirectory();
    std::fclose(std::fopen((used + "/taken").c_str(), "w"));
    const std::string illegal = openingsFile("e4 e5\ne4 e4\n");
    const std::vector<std::vector<std::string>> cases = {
        {"-bogus"},
        {"-games", "0", "-engine", engine, "-engine", engine},
        {"-tc", "fast", "-engine", engine, "-engine", engine},
        {"-tc", "-5", "-engine", engine, "-engine", engine},
        {"-engine", engine, "-engine", engine, "-engine", engine},
        {"-variant", "bughouse", "-engine", engine, "-engine", engine},
        {"-variant", "chess", "-engine", engine, "-engine", engine},
        {"-engine", "/no/such/engine", "-engine", engine},
        {"-engine", "no-such-engine-in-path", "-engine", engine},
        {"-engine", "sh 'open quote", "-engine", engine},
        {"-name", "first", "-engine", engine, "-engine", engine},
        {"-engine", engine, "-engine", engine, "-games"},
        {"-engine", engine, "-engine", engine, "-dir", used},
        {"-init", "sd 2", "-engine", engine, "-engine", engine},
        {"-openings", "/no/such/file", "-engine", engine, "-engine", engine},
        {"-openings", illegal, "-engine", engine, "-engine", engine},
        {"-openings", illegal, "-openings-order", "shuffled", "-engine", engine, "-engine", engine},
        {"-seed", "-3", "-engine", engine, "-engine", engine},
        {"-sprt", "10", "0", "-engine", engine, "-engine", engine},
        {"-sprt", "0", "10", "0.5", "0.05", "-engine", engine, "-engine", engine},
        {"-sprt", "0", "10", "0.05", "-engine", engine, "-engine", engine},
        {"-sprt", "0", "-engine", engine, "-engine", engine},
    };
    for (const auto& args : cases) {
        std::string shown;
        for (const auto& a : args) shown += a + " ";
        SCOPED_TRACE(shown);
        const ArenaRun run = runArena(args, 10000);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err.compare(0, 17, "korvalein-arena: "), 0) << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        struct stat info;
        EXPECT_NE(stat(run.directory.c_str(), &info), 0) << "a directory was left behind";
    }
    // The illegal move is named with the file and its line.
    const ArenaRun run = runArena({"-openings", illegal, "-engine", engine, "-engine", engine}, 10000);
    EXPECT_NE(run.err.find(illegal + ":2: illegal move e4"), std::string::npos) << run.err;
}

// Silent engines lose on time at once, so each game is the opening alone.
// A seed repeats the random order; the -init line comes after the clock
// settings and before the opening, which goes in force mode.
TEST(Arena, OpeningsStartTheGamesInTheSeedsOrder) {
    const std::string openings = openingsFile("e4 e5\nd4 d5\nc4 c5\nNf3 Nf6\nb3 b6\n");
    std::vector<std::string> firstMoves[2];
    for (auto& moves : firstMoves) {
        const ArenaRun run = runArena({"-games", "8", "-tc", "0.2", "-concurrency", "4", "-openings", openings,
                                       "-seed", "17", "-engine", scripted({}), "-name", "a", "-init", "sd 2",
                                       "-engine", scripted({}), "-name", "b"});
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_NE(run.out.find("Openings: 5 from " + openings + ", random order, seed 17"), std::string::npos)
            << run.out;
        for (int game = 1; game <= 8; ++game) {
            char name[32];
            std::snprintf(name, sizeof name, "/game-%04d.bpgn", game);
            std::string end;
            int status = 0;
            const std::string played = recordMoves(run.directory + name, 'A', end, status);
            moves.push_back(played);
            // Both games of a pair have the same opening, the colours swapped.
            if (game % 2 == 0) {
                EXPECT_EQ(played, moves[moves.size() - 2]);
            }
        }
        const auto lines = received(run, "white-a");
        const int init = indexOf(lines, "sd 2");
        EXPECT_LT(indexOf(lines, "easy"), init);
        EXPECT_EQ(lines.at(size_t(init) + 1), "force");
        EXPECT_EQ(lines.at(size_t(init) + 2).compare(0, 9, "usermove "), 0);
        EXPECT_FALSE(hasLine(received(run, "black-b"), "sd 2"));
    }
    EXPECT_EQ(firstMoves[0], firstMoves[1]);
    // Four pairs from five openings: four different ones.
    std::vector<std::string> distinct = firstMoves[0];
    std::sort(distinct.begin(), distinct.end());
    EXPECT_EQ(std::unique(distinct.begin(), distinct.end()) - distinct.begin(), 4);
}

// An engine with setboard gets the position after the opening; the other
// gets the moves. In bughouse the hands go by "holding" only when they are
// not empty: here board B's drop leaves them empty.
TEST(Arena, EnginesWithSetboardGetThePosition) {
    const std::string openings = openingsFile("A: e4 d5 exd5 | B: e4 P@d5\n");
    const std::string withSetboard = "sh " + scriptPath + " -v2 -setboard";
    const ArenaRun run = runArena({"-games", "1", "-tc", "0.3", "-openings", openings, "-engine", withSetboard, "-name",
                                   "wa", "-engine", withSetboard, "-name", "bb", "-engine", scripted({}), "-name", "ba",
                                   "-engine", withSetboard, "-name", "wb"});
    ASSERT_EQ(run.status, 0) << run.err;
    const auto wa = received(run, "A-white-wa");
    const int force = indexOf(wa, "force");
    ASSERT_LT(force + 1, int(wa.size()));
    EXPECT_EQ(wa[size_t(force) + 1], "setboard rnbqkbnr/ppp1pppp/8/3P4/8/8/PPPP1PPP/RNBQKBNR[] b KQkq - 0 2");
    EXPECT_EQ(received(run, "B-black-bb").at(size_t(indexOf(received(run, "B-black-bb"), "force")) + 1),
              "setboard rnbqkbnr/pppppppp/8/3p4/4P3/8/PPPP1PPP/RNBQKBNR[] w KQkq - 0 2");
    // Without setboard: the moves in force mode, the hands before the drop.
    const auto ba = received(run, "A-black-ba");
    EXPECT_EQ(std::vector<std::string>(ba.begin() + indexOf(ba, "force") + 1, ba.begin() + indexOf(ba, "force") + 4),
              (std::vector<std::string>{"usermove e2e4", "usermove d7d5", "usermove e4d5"}));
    for (const auto& seat : {"A-white-wa", "A-black-ba", "B-white-wb", "B-black-bb"})
        EXPECT_FALSE(anyLineContains(received(run, seat), "holding")) << seat;
    std::string end;
    int status = 0;
    EXPECT_EQ(recordMoves(run.directory + "/game-0001.bpgn", 'B', end, status), "e4 P@d5");
}

// The scripted engine has no setboard feature, so a FEN cannot reach it.
TEST(Arena, FenOpeningsNeedSetboard) {
    const std::string openings =
        openingsFile("rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR[] w KQkq - 0 2\n");
    const ArenaRun run = runArena({"-games", "2", "-tc", "1", "-openings", openings, "-engine", scripted({}),
                                   "-engine", scripted({})});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("cannot take setboard, which the FEN openings of " + openings + " need"), std::string::npos)
        << run.err;
}
