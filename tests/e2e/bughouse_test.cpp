// Bughouse as a server plays it: the hands reported before or after the
// move that changed them, and a sitting engine that wakes for pieces.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "e2e/log_lines.h"
#include "support/engine_process.h"

namespace {

using Lines = std::vector<std::string>;

struct OrderCase {
    const char* name;
    Lines moves;             // after "variant bughouse" and "force"
    std::string expected;    // the replies after the new game's line
};

void expectReplies(const char* variant, const std::vector<OrderCase>& cases) {
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Lines input = {std::string("variant ") + variant, "force"};
        input.insert(input.end(), c.moves.begin(), c.moves.end());
        input.push_back("quit");
        const EngineRun run = runEngine(input);
        EXPECT_FALSE(run.timedOut);
        EXPECT_EQ(run.exitStatus, 0);
        EXPECT_EQ(run.afterStartUp(), " \n" + c.expected);
    }
}

// Each case ends with drops that only the hands the last report gave allow
// (or refuse), so a wrong hand shows as a reply.
TEST(BughouseHands, EveryOrderOfReportAndMoveIsAccepted) {
    expectReplies("bughouse", {
        {"white drop, report first",
         {"holding [B] []", "e2e4", "e7e5", "holding [] []", "B@d3", "g8f6", "B@c4"},
         "Illegal move: B@c4\n"},
        {"white drop, report after",
         {"holding [B] []", "e2e4", "e7e5", "B@d3", "holding [] []", "g8f6", "B@c4"},
         "Illegal move: B@c4\n"},
        {"white drop, the same report twice first",
         {"holding [B] []", "e2e4", "e7e5", "holding [] []", "holding [] []", "B@d3", "g8f6", "B@c4"},
         "Illegal move: B@c4\n"},
        {"white drop, the report also brings the partner's capture",
         {"holding [B] []", "e2e4", "e7e5", "holding [N] [p]", "B@d3", "g8f6", "B@c4", "N@c3", "P@e6"},
         "Illegal move: B@c4\n"},
        {"white drop, the partner's capture and then the drop reported first",
         {"e2e4", "e7e5", "holding [B] [] WB", "holding [] []", "B@d3", "g8f6", "B@c4"},
         "Illegal move: B@c4\n"},
        {"black drop, two partner captures and then the drop reported first",
         {"e2e4", "holding [] [n] BN", "holding [B] [n] WB", "holding [B] []", "N@f6", "d2d4", "N@c6", "b8c6", "B@d3"},
         "Illegal move: N@c6\n"},
        {"white drop of one of two, report first",
         {"holding [BB] []", "e2e4", "e7e5", "holding [B] []", "B@d3", "g8f6", "B@c4", "d7d6", "B@b5"},
         "Illegal move: B@b5\n"},
        {"black drop, report first",
         {"holding [] [n]", "e2e4", "holding [] []", "N@f6", "d2d4", "N@c6"},
         "Illegal move: N@c6\n"},
        {"black drop, report after",
         {"holding [] [n]", "e2e4", "N@f6", "holding [] []", "d2d4", "N@c6"},
         "Illegal move: N@c6\n"},
        {"black drop, the partner's capture reported in between",
         {"holding [] [n]", "e2e4", "holding [] [nq]", "holding [] [q]", "N@f6", "d2d4", "N@c6", "Q@c6"},
         "Illegal move: N@c6\n"},
        {"a capture, report first with the partner's capture",
         {"e2e4", "d7d5", "holding [] [r]", "e4d5", "R@d6", "d2d4", "R@d7"},
         "Illegal move: R@d7\n"},
        {"a capture, report after",
         {"e2e4", "d7d5", "e4d5", "holding [] [r]", "R@d6", "d2d4", "R@d7"},
         "Illegal move: R@d7\n"},
    });
}

TEST(BughouseHands, WhatNoReportExplainsIsStillRefused) {
    expectReplies("bughouse", {
        {"a drop from an empty hand, no report since the last move",
         {"holding [] []", "e2e4", "N@f6"},
         "Illegal move: N@f6\n"},
        {"a piece never held",
         {"e2e4", "holding [] []", "Q@f6"},
         "Illegal move: Q@f6\n"},
        {"a drop onto an occupied square",
         {"holding [B] []", "e2e4", "e7e5", "holding [] []", "B@e5", "B@d3", "g8f6", "B@c4"},
         "Illegal move: B@e5\nIllegal move: B@c4\n"},
        {"a board move that is no move",
         {"holding [] [n]", "e2e4", "holding [] []", "e7e4"},
         "Illegal move: e7e4\n"},
    });
}

TEST(BughouseHands, CrazyhouseKeepsItsOwnHandsWhateverTheReports) {
    expectReplies("crazyhouse", {
        {"report first", {"e2e4", "d7d5", "holding [P] []", "e4d5", "g8f6", "P@e6", "b8c6", "P@e3"},
         "Illegal move: P@e3\n"},
        {"report after", {"e2e4", "d7d5", "e4d5", "holding [P] []", "g8f6", "P@e6", "b8c6", "P@e3"},
         "Illegal move: P@e3\n"},
    });
}

// Black is to move with no move at all: 1. e4 f6 2. d4 g5 3. Qh5, a check
// that only a dropped piece can block.
const Lines blockableMate = {"variant bughouse", "force", "e2e4", "f7f6", "d2d4", "g7g5", "d1h5"};
// White to move with pawn moves only, each met by Qg2 mate; a rook dropped
// on h2 saves the game.
const char* matedWithMoves = "setboard 6rk/8/8/8/8/8/PPP2q2/7K w - - 0 1";

// Generous waits: only an engine that never moves misses them.
constexpr int tellWaitMs = 10000;
constexpr int moveWaitMs = 10000;

struct Sitting {
    EngineSession engine;
    std::string line;

    // Starts the engine on its move and reads up to the tell that it sits.
    Sitting(const Lines& setUp, const std::string& clocks, const std::string& tell) {
        for (const auto& l : setUp) engine.send(l);
        engine.send("time " + clocks);
        engine.send("otim " + clocks);
        engine.send("go");
        EXPECT_TRUE(engine.waitForPrefix(tell, line, tellWaitMs)) << engine.transcript;
    }
    // Sends the event and expects the engine's move after it.
    void expectMoveAfter(const std::string& event) {
        EXPECT_EQ(engine.transcript.find("\nmove "), std::string::npos) << engine.transcript;
        engine.send(event);
        EXPECT_TRUE(engine.waitForPrefix("move ", line, moveWaitMs)) << engine.transcript;
        engine.send("quit");
        EXPECT_EQ(engine.finish(), 0);
    }
};

constexpr const char* longClock = "100000";  // 1000 s: the floor is far away

TEST(BughouseSitting, WithNoMoveAPieceInTheHandWakesTheEngine) {
    Sitting s(blockableMate, longClock, "tellics ptell sitting (I am mated)");
    s.expectMoveAfter("holding [] [n] Bn");
    EXPECT_TRUE(s.line == "move N@g6" || s.line == "move N@f7") << s.line;
}

TEST(BughouseSitting, AMatedEngineWakesForAPieceAndForItsPartner) {
    struct Case {
        const char* event;
    };
    const Case cases[] = {{"holding [R] [] WR"}, {"ptell go"}, {"ptell sitting"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.event);
        Sitting s({"variant bughouse", matedWithMoves}, longClock, "tellics ptell sitting (I am mated)");
        s.expectMoveAfter(c.event);
    }
}

TEST(BughouseSitting, AMatedEngineDoesNotSitToItsFlag) {
    // Three seconds on the clock: the floor of two comes after one.
    Sitting s({"variant bughouse", matedWithMoves}, "300", "tellics ptell sitting (I am mated)");
    EXPECT_TRUE(s.engine.waitForPrefix("move ", s.line, moveWaitMs)) << s.engine.transcript;
    EXPECT_EQ(s.engine.finish(), 0);
}

TEST(BughouseSitting, AnEngineToldToSitThinksQuietlyUntilGo) {
    Sitting s({"variant bughouse", matedWithMoves, "ptell sit"}, longClock, "tellics ptell sitting");
    // Two seconds of sitting: a few thinking lines a second at most.
    const size_t before = s.engine.transcript.size();
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    std::string ignored;
    for (auto now = std::chrono::steady_clock::now(); now < end; now = std::chrono::steady_clock::now())
        s.engine.readLine(ignored, int(std::chrono::duration_cast<std::chrono::milliseconds>(end - now).count()));
    const std::string sat = s.engine.transcript.substr(before);
    EXPECT_LE(std::count(sat.begin(), sat.end(), '\n'), 12) << sat;
    s.expectMoveAfter("ptell go");
}

// White to move with f4 and the like on empty hands; with a queen, Q@h7
// mates at once (the knight on g5 covers h7).
const char* queenMatesAtOnce = "setboard 7k/6p1/8/6Np/8/8/PPP2PPP/6K1 w - - 0 1";

TEST(BughouseHands, APieceThatArrivesWhileTheEngineThinksIsSearchedWith) {
    EngineSession engine;
    for (const char* l : {"variant bughouse", "force", queenMatesAtOnce, "time 100000", "otim 100000", "go"})
        engine.send(l);
    // A thinking line: the search on the empty hands is running.
    std::string line;
    bool thinking = false;
    while (!thinking && engine.readLine(line, moveWaitMs)) thinking = isThinkingLine(line);
    ASSERT_TRUE(thinking) << engine.transcript;
    ASSERT_EQ(engine.transcript.find("\nmove "), std::string::npos) << engine.transcript;
    engine.send("holding [Q] [] WQ");
    EXPECT_TRUE(engine.waitForPrefix("move ", line, moveWaitMs)) << engine.transcript;
    EXPECT_EQ(line, "move Q@h7") << engine.transcript;
    engine.send("quit");
    EXPECT_EQ(engine.finish(), 0);
}

// White is in check with no legal move and an empty hand (a drop on g3
// would block): it posts the mate score today's protocol documents and
// tells its partner once, in one line, that it is mated.
TEST(BughouseTells, AnEngineWithNoMoveSaysOnceThatItIsMated) {
    EngineSession engine;
    for (const char* l : {"xboard", "protover 2", "variant bughouse", "partner bob", "post", "force", "f2f3", "e7e5",
                          "g2g4", "d8h4", "white", "time 100000", "otim 100000", "go"})
        engine.send(l);
    std::string line;
    ASSERT_TRUE(engine.waitForPrefix("tellics ptell sitting", line, moveWaitMs)) << engine.transcript;
    EXPECT_EQ(line, "tellics ptell sitting (I am mated)");
    // It sits now, waiting for a piece; whatever else it says comes at once.
    while (engine.readLine(line, 1000)) {
    }
    const std::string& t = engine.transcript;
    const size_t greeted = t.find("tellics unseek");
    ASSERT_NE(greeted, std::string::npos) << t;
    const std::string after = t.substr(greeted);
    EXPECT_NE(after.find("\n  0  -100000      0        0"), std::string::npos) << t;
    size_t tells = 0;
    for (size_t at = after.find("tellics ptell"); at != std::string::npos; at = after.find("tellics ptell", at + 1))
        ++tells;
    EXPECT_EQ(tells, 1u) << after;
    engine.send("quit");
    EXPECT_EQ(engine.finish(), 0);
}

}  // namespace
