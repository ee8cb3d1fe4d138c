// Replies under today's protocol, end to end: unknown commands told from
// bad moves, the features that say what the engine does not do, "playother",
// and reports that interfaces read as comments; the old protocol's replies
// beside them.
#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/engine_process.h"

namespace {

using Lines = std::vector<std::string>;

constexpr int moveTimeoutMs = 20000;
const Lines todaysProtocol = {"xboard", "protover 2", "accepted done", "new", "variant crazyhouse"};
const Lines oldProtocol = {"xboard", "new", "variant crazyhouse"};

// The output from the first line starting with `from` on.
std::string outputFrom(const EngineRun& run, const std::string& from) {
    const size_t at = run.out.find("\n" + from);
    return at == std::string::npos ? "<no " + from + ">\n" + run.out : run.out.substr(at + 1);
}

bool isProtocolLine(const std::string& line) {
    for (const char* prefix : {"#", "move ", "pong ", "feature ", "tellics ", "Error (", "Illegal move: ", "1-0 ",
                               "0-1 ", "1/2-1/2 "})
        if (line.rfind(prefix, 0) == 0) return true;
    // A thinking line: depth, score, time, nodes, then the moves.
    int numbers = 0;
    size_t i = 0;
    while (numbers < 4) {
        while (i < line.size() && line[i] == ' ') ++i;
        const size_t start = i;
        if (i < line.size() && line[i] == '-') ++i;
        while (i < line.size() && std::isdigit((unsigned char)line[i])) ++i;
        if (i == start || (i < line.size() && line[i] != ' ')) return false;
        ++numbers;
    }
    return true;
}

}  // namespace

TEST(TodaysReplies, UnknownCommandsAreToldFromBadMoves) {
    struct Case {
        const char* line;
        const char* today;
        const char* old;
    };
    const Case cases[] = {
        {"frobnicate 3", "Error (unknown command): frobnicate", "Illegal move: frobnicate 3"},
        {"e2e5", "Illegal move: e2e5", "Illegal move: e2e5"},
        {"Nf6", "Illegal move: Nf6", "Illegal move: Nf6"},
        {"O-O", "Illegal move: O-O", "Illegal move: O-O"},
        {"Q@e9", "Error (unknown command): Q@e9", "Illegal move: Q@e9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        for (const bool today : {true, false}) {
            Lines lines = today ? todaysProtocol : oldProtocol;
            lines.push_back(c.line);
            lines.push_back("quit");
            const EngineRun run = runEngine(lines);
            EXPECT_EQ(run.exitStatus, 0);
            EXPECT_NE(run.out.find(std::string("\n") + (today ? c.today : c.old) + "\n"), std::string::npos)
                << run.out;
        }
    }
    // A move word after "usermove" is a move, good or bad.
    Lines lines = todaysProtocol;
    lines.insert(lines.end(), {"usermove frobnicate", "quit"});
    EXPECT_NE(runEngine(lines).out.find("\nIllegal move: frobnicate\n"), std::string::npos);
}

TEST(TodaysReplies, FeaturesSayWhatTheEngineDoesNotDo) {
    const EngineRun run = runEngine({"xboard", "protover 2", "quit"});
    const std::string features = outputFrom(run, "feature ");
    for (const char* wanted : {" playother=1", " pause=0", " nps=0", " draw=0", " exclude=1", " debug=1"})
        EXPECT_NE(features.find(wanted), std::string::npos) << wanted << "\n" << features;
}

TEST(TodaysReplies, PlayotherTakesTheSideNotToMove) {
    EngineSession engine;
    for (const auto& line : todaysProtocol) engine.send(line);
    for (const char* line : {"force", "usermove e2e4", "sd 2", "playother", "ping 1"}) engine.send(line);
    std::string line;
    // Black is to move, the engine plays White: it waits.
    ASSERT_TRUE(engine.waitForPrefix("pong 1", line, moveTimeoutMs)) << engine.transcript;
    EXPECT_EQ(engine.transcript.find("\nmove "), std::string::npos) << engine.transcript;
    engine.send("usermove e7e5");
    ASSERT_TRUE(engine.waitForPrefix("move ", line, moveTimeoutMs)) << engine.transcript;
    engine.send("quit");
    EXPECT_EQ(engine.finish(), 0);
}

TEST(TodaysReplies, EverythingButTheProtocolIsAComment) {
    // A short game with pondering, a move sent on the engine's turn and a
    // mate; python-chess warned of 53 unexpected lines in such a game.
    EngineSession engine;
    for (const auto& line : todaysProtocol) engine.send(line);
    for (const char* line : {"hard", "post", "st 0.3", "usermove e2e4"}) engine.send(line);
    std::string line;
    for (const char* reply : {"usermove d2d4", "usermove g1f3", "usermove b1c3"}) {
        ASSERT_TRUE(engine.waitForPrefix("move ", line, moveTimeoutMs)) << engine.transcript;
        std::this_thread::sleep_for(std::chrono::milliseconds(300));  // time to ponder
        engine.send(reply);
    }
    ASSERT_TRUE(engine.waitForPrefix("move ", line, moveTimeoutMs)) << engine.transcript;
    engine.send("force");
    engine.send("setboard 7k/8/6K1/8/8/8/8/R7[] w - - 0 1");
    engine.send("go");
    ASSERT_TRUE(engine.waitForPrefix("1-0 {White Mates}", line, moveTimeoutMs)) << engine.transcript;
    engine.send("quit");
    EXPECT_EQ(engine.finish(), 0);

    const size_t done = engine.transcript.find("feature done=1\n");
    ASSERT_NE(done, std::string::npos) << engine.transcript;
    std::stringstream after(engine.transcript.substr(done));
    int comments = 0;
    for (std::string l; std::getline(after, l);) {
        EXPECT_TRUE(isProtocolLine(l)) << l;
        comments += l.rfind("#", 0) == 0;
    }
    // The reports are there, as comments.
    EXPECT_GT(comments, 10) << engine.transcript;
    EXPECT_NE(engine.transcript.find("\n# Found move: "), std::string::npos) << engine.transcript;
}

TEST(TodaysReplies, TheOldProtocolKeepsItsPlainReports) {
    EngineOptions options;
    options.lineDelayMs = 200;  // the search and the pondering come in between
    Lines lines = oldProtocol;
    lines.insert(lines.end(), {"hard", "sd 6", "e2e4", "d2d4", "quit"});
    const EngineRun run = runEngine(lines, options);
    EXPECT_EQ(run.exitStatus, 0);
    const std::string out = outputFrom(run, "tellics kibitz Hello");
    EXPECT_NE(out.find("\n\nFound move: "), std::string::npos) << out;
    EXPECT_NE(out.find("\nTime      : Time Alloc: "), std::string::npos) << out;
    EXPECT_NE(out.find("\npondering "), std::string::npos) << out;
    EXPECT_EQ(out.find("\n#"), std::string::npos) << out;
    EXPECT_EQ(out.find("feature "), std::string::npos) << out;
}

TEST(TodaysReplies, AnalysisLeavesOutTheExcludedMoves) {
    Lines lines = todaysProtocol;
    lines.insert(lines.end(), {"force", "setboard 7k/8/6K1/8/8/8/8/R7[] w - - 0 1", "sd 3", "analyze",
                               "exclude a1a8", "exclude all", "include g6f6", "include all", "exclude a1a8",
                               "usermove a1a7", "exclude xyz", "exit", "quit"});
    EngineOptions options;
    options.lineDelayMs = 300;  // each analysis reaches its depth first
    const EngineRun run = runEngine(lines, options);
    EXPECT_EQ(run.exitStatus, 0);
    // The first move of each analysis's last line, in order.
    Lines firstMoves;
    std::stringstream out(outputFrom(run, "feature done=1"));
    for (std::string line; std::getline(out, line);) {
        std::stringstream words(line);
        std::string depth, score, time, nodes, move;
        words >> depth >> score >> time >> nodes >> move;
        if (depth == "3" || depth == "0") firstMoves.push_back(depth == "0" ? "none" : move);
        if (line.rfind("Illegal move: ", 0) == 0) firstMoves.push_back(line);
    }
    // "*" stands for any move but the mate a1a8. After the move of the game
    // the exclusions are gone: Black's reply.
    const Lines expected = {"a1a8", "*", "none", "g6f6", "a1a8", "*", "h8g8", "Illegal move: exclude xyz", "h8g8"};
    ASSERT_EQ(firstMoves.size(), expected.size()) << run.out;
    for (size_t i = 0; i < expected.size(); ++i) {
        if (expected[i] == "*") EXPECT_NE(firstMoves[i], "a1a8") << i << "\n" << run.out;
        else EXPECT_EQ(firstMoves[i], expected[i]) << i << "\n" << run.out;
    }
}
