// Thinking lines and depth limits as each protocol reads them, end to end:
// today's interfaces get the depth they asked for, the time since the search
// began, mates as 100000 + N and always the search's last line; the old
// protocol keeps its own conventions.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/engine_process.h"

namespace {

using Lines = std::vector<std::string>;

constexpr int moveTimeoutMs = 20000;

const Lines todaysProtocol = {"xboard", "protover 2", "accepted done", "new", "variant crazyhouse", "force"};
const Lines oldProtocol = {"xboard", "new", "variant crazyhouse", "force"};

struct Thinking {
    int depth;
    int score;
    long long centiseconds;
    long long nodes;
    std::string moves;
};

// "depth score time nodes moves": four numbers, then the moves.
bool parseThinking(const std::string& line, Thinking& t) {
    static const std::regex thinking(R"(^\s*(\d+)\s+(-?\d+)\s+(\d+)\s+(\d+)(.*)$)");
    std::smatch m;
    if (!std::regex_match(line, m, thinking)) return false;
    t = {std::stoi(m[1]), std::stoi(m[2]), std::stoll(m[3]), std::stoll(m[4]), m[5]};
    return true;
}

struct Search {
    std::vector<Thinking> lines;
    std::string report;  // the "Found move" line
    long long ticks = -1;  // the report's milliseconds used
    std::string move;
};

// Sends the lines and "go", and reads everything up to the engine's move.
Search searchAfter(EngineSession& engine, const Lines& setup, const Lines& more) {
    for (const auto& line : setup) engine.send(line);
    for (const auto& line : more) engine.send(line);
    engine.send("go");
    Search s;
    for (std::string line; engine.readLine(line, moveTimeoutMs);) {
        Thinking t;
        if (line.rfind("move ", 0) == 0) {
            s.move = line.substr(5);
            break;
        }
        // Under today's protocol the report comes as comments.
        if (line.find("Found move: ") != std::string::npos) s.report = line;
        const size_t used = line.find("Clock Ticks Used (in Thousands): ");
        if (used != std::string::npos) s.ticks = std::stoll(line.substr(used + 33));
        if (parseThinking(line, t)) s.lines.push_back(t);
    }
    return s;
}

void finish(EngineSession& engine) {
    engine.send("quit");
    EXPECT_EQ(engine.finish(), 0);
}

}  // namespace

TEST(ThinkingLines, TodaysDepthLimitIsTheDepthSearchedAndReported) {
    // Even the shortest search, over in a few milliseconds, posts its line.
    for (const int depth : {1, 2, 5}) {
        SCOPED_TRACE(depth);
        EngineSession engine;
        const Search s = searchAfter(engine, todaysProtocol, {"sd " + std::to_string(depth), "e2e4"});
        ASSERT_FALSE(s.lines.empty()) << engine.transcript;
        for (const Thinking& t : s.lines) EXPECT_LE(t.depth, depth) << engine.transcript;
        const Thinking& last = s.lines.back();
        EXPECT_EQ(last.depth, depth) << engine.transcript;
        EXPECT_GT(last.score, -1000) << engine.transcript;
        EXPECT_GT(last.nodes, 0);
        EXPECT_EQ(last.moves.substr(1, 4), s.move) << engine.transcript;
        EXPECT_NE(s.report.find(" fply: " + std::to_string(depth) + " "), std::string::npos) << s.report;
        finish(engine);
    }
}

TEST(ThinkingLines, TheOldProtocolStopsTheClassicSearchBeforeTheLimitsIteration) {
    // "sd 1" there ends the search before it starts, and quick lines stay
    // unshown.
    EngineSession engine;
    const Search s = searchAfter(engine, oldProtocol, {"search classic", "sd 1", "e2e4"});
    EXPECT_TRUE(s.lines.empty()) << engine.transcript;
    EXPECT_NE(s.report.find(" -32000 fply: 0 "), std::string::npos) << s.report;
    finish(engine);
}

TEST(ThinkingLines, MatesReadAsMovesToMateUnderTodaysProtocol) {
    // Above this a line's score is a mate on either protocol's scale.
    constexpr int mateScoreFloor = 20000;
    struct MateCase {
        const char* fen;
        const char* move;  // nullptr: more than one mates as fast
        int today;   // the last line's score under today's protocol
        int engine;  // the engine's own score, which the old protocol shows
    };
    const MateCase cases[] = {
        {"7k/8/6K1/8/8/8/8/R7[] w - - 0 1", "a1a8", 100001, 29990},
        {"7k/8/5K2/8/8/8/8/R7[] w - - 0 1", nullptr, 100002, 29980},
        // Whatever Black plays, Ra8 mates.
        {"7k/8/6K1/1p6/8/8/8/R7[] b - - 0 1", nullptr, -100001, -29990},
    };
    for (const MateCase& c : cases) {
        SCOPED_TRACE(c.fen);
        for (const bool today : {true, false}) {
            EngineSession engine;
            const Search s = searchAfter(engine, today ? todaysProtocol : oldProtocol,
                                         {std::string("setboard ") + c.fen});
            if (c.move) {
                EXPECT_EQ(s.move, c.move) << engine.transcript;
            }
            char score[16];
            std::snprintf(score, sizeof score, " %+d ", c.engine);
            EXPECT_NE(s.report.find(score), std::string::npos) << s.report;
            // On a slow build an iteration from before the mate was seen
            // can take long enough to be shown too; every line that shows
            // a mate shows it on the protocol's scale. Today's protocol
            // always shows the last iteration's line, the old one only
            // when time has passed since the line before.
            for (const Thinking& t : s.lines) {
                if (std::abs(t.score) > mateScoreFloor) {
                    EXPECT_EQ(t.score, today ? c.today : c.engine) << engine.transcript;
                }
            }
            if (today) {
                ASSERT_FALSE(s.lines.empty()) << engine.transcript;
                EXPECT_EQ(s.lines.back().score, c.today) << engine.transcript;
            }
            finish(engine);
        }
    }
}

TEST(ThinkingLines, TodaysTimeCountsFromTheSearchsStart) {
    EngineSession engine;
    const Search s = searchAfter(engine, todaysProtocol, {"st 1", "e2e4"});
    ASSERT_FALSE(s.lines.empty()) << engine.transcript;
    ASSERT_GE(s.ticks, 0) << engine.transcript;
    for (size_t i = 1; i < s.lines.size(); ++i) {
        EXPECT_GE(s.lines[i].centiseconds, s.lines[i - 1].centiseconds) << engine.transcript;
        EXPECT_GE(s.lines[i].nodes, s.lines[i - 1].nodes) << engine.transcript;
    }
    // The last line comes as the search ends, with its whole time.
    const long long last = s.lines.back().centiseconds * 10;
    EXPECT_LE(last, s.ticks) << engine.transcript;
    EXPECT_GE(last + 200, s.ticks) << engine.transcript;
    finish(engine);
}

TEST(ThinkingLines, AnalysisAtItsDepthLimitWaitsForTheNextCommand) {
    // Restarted every few milliseconds, it filled the output with thousands
    // of lines a second.
    for (const bool today : {true, false}) {
        SCOPED_TRACE(today ? "today's protocol" : "old protocol");
        Lines lines = today ? todaysProtocol : oldProtocol;
        for (const char* line : {"sd 3", "analyze", today ? "usermove e2e4" : "e2e4", "exit", "quit"})
            lines.push_back(line);
        EngineOptions options;
        options.lineDelayMs = 300;
        const EngineRun run = runEngine(lines, options);
        EXPECT_EQ(run.exitStatus, 0);
        // Each search posts a line or two per iteration, old lines ending
        // in carriage returns; two searches make a few dozen at most.
        int pieces = 0;
        for (const char c : run.out) pieces += c == '\n' || c == '\r';
        EXPECT_LT(pieces, 120) << run.out;
        // The move started a new search, of the new position: Black's moves.
        static const std::regex blackLine(R"((^|[\r\n])\s*\d+\s+-?\d+\s+\d+\s+\d+\s+[a-h][78])");
        EXPECT_TRUE(std::regex_search(run.out, blackLine)) << run.out;
    }
}

TEST(ThinkingLines, TheLastLineComesOnce) {
    // A search the clock ends between iterations used to post its last line
    // again as its final one: two identical rows in the interface.
    for (const bool today : {true, false}) {
        for (const char* search : {"search modern", "search classic"}) {
            SCOPED_TRACE(std::string(today ? "today's protocol, " : "old protocol, ") + search);
            EngineSession engine;
            Lines setup = today ? todaysProtocol : oldProtocol;
            setup.insert(setup.end(), {search, "post", "level 0 0:02 0", "time 200", "otim 200"});
            for (const char* reply : {"e2e4", "d2d4", "g1f3"}) {
                const Search s = searchAfter(engine, setup, {today ? std::string("usermove ") + reply : reply});
                ASSERT_FALSE(s.move.empty()) << engine.transcript;
                for (size_t i = 1; i < s.lines.size(); ++i) {
                    const Thinking& a = s.lines[i - 1];
                    const Thinking& b = s.lines[i];
                    EXPECT_FALSE(a.depth == b.depth && a.score == b.score && a.nodes == b.nodes && a.moves == b.moves)
                        << engine.transcript;
                }
                setup = {"force", today ? "usermove " + s.move : s.move};
            }
            finish(engine);
        }
    }
}

TEST(ThinkingLines, ALineShowsEveryMoveTheSearchHas) {
    // Cut after nine moves, a mate in six could not be shown. (The modern
    // search keeps long lines; the classic one's end at table hits.)
    for (const bool today : {true, false}) {
        SCOPED_TRACE(today ? "today's protocol" : "old protocol");
        EngineSession engine;
        const Search s = searchAfter(engine, today ? todaysProtocol : oldProtocol,
                                     {"post", "st 1", today ? "usermove e2e4" : "e2e4"});
        ASSERT_FALSE(s.lines.empty()) << engine.transcript;
        size_t longest = 0;
        for (const Thinking& t : s.lines) {
            EXPECT_EQ(t.moves.find(".."), std::string::npos) << t.moves;
            std::istringstream words(t.moves);
            size_t count = 0;
            for (std::string word; words >> word;) ++count;
            longest = std::max(longest, count);
        }
        EXPECT_GT(longest, 9u) << engine.transcript;
        std::istringstream out(engine.transcript);
        for (std::string line; std::getline(out, line);) EXPECT_LT(line.size(), 512u);
        finish(engine);
    }
}

// While it thinks on the opponent's time, today's protocol gets ordinary
// thinking lines (the reply it expects and its score from the engine's
// side), which interfaces show as the engine's pondering; none is a
// "pondering" comment. With "nopost" none comes.
TEST(ThinkingLines, PonderingIsPostedAsThinkingLines) {
    for (const bool post : {true, false}) {
        SCOPED_TRACE(post ? "post" : "nopost");
        EngineSession engine;
        for (const auto& line : todaysProtocol) engine.send(line);
        for (const char* line : {"hard", post ? "post" : "nopost", "st 0.2", "usermove e2e4", "go"}) engine.send(line);
        std::string line;
        ASSERT_TRUE(engine.waitForPrefix("move ", line, moveTimeoutMs)) << engine.transcript;
        const size_t moved = engine.transcript.size();
        // Deep enough iterations of the pondering come within a second or two.
        for (auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
             std::chrono::steady_clock::now() < end;)
            engine.readLine(line, 200);
        engine.send("quit");
        EXPECT_EQ(engine.finish(), 0);
        const std::string pondering = engine.transcript.substr(moved);
        EXPECT_EQ(pondering.find("pondering"), std::string::npos) << pondering;
        std::stringstream lines(pondering);
        int thinking = 0;
        Thinking t;
        for (std::string l; std::getline(lines, l);) thinking += parseThinking(l, t) && t.depth > 5;
        if (post) EXPECT_GT(thinking, 0) << pondering;
        else EXPECT_EQ(thinking, 0) << pondering;
    }
}
