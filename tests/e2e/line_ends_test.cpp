// Every reply of the engine ends its line, so the next one never runs into
// it: one session that draws each kind of reply, then a check that each
// reply's text starts a line.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "support/engine_process.h"

namespace {

TEST(LineEnds, EveryReplyStartsItsOwnLine) {
    const std::vector<std::string> input = {
        "xboard", "protover 2", "variant bughouse", "force", "ping", "ping 3", "usermove", "st x", "option x",
        "option learn=5", "undo", "remove", "e2e5", "ptell thanks", "ptell help", "ptell help q", "ptell hi",
        "ptell sit", "ptell flag", "ptell abort", "partner bob", "partner", "tellics foo", "resign", "e2e4",
        "variant crazyhouse", "st 1", "go", "usermove e2e4", "?", "resultx 1-0", "setboard xx", "e2e4",
        "variant crazyhouse", "force", "f2f3", "e7e5", "go", "g2g4", "d8h4", "new", "analyze", ".", "exit",
        "variant crazyhouse", "sd 1", "go", "quit"};
    // The engine's own moves and thinking come in between; the last "go" is
    // answered before the session ends.
    EngineSession engine;
    for (const std::string& line : input) {
        if (line == "quit") {
            std::string move;
            EXPECT_TRUE(engine.waitForPrefix("move ", move, 20000)) << engine.transcript;
        }
        engine.send(line);
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    EXPECT_EQ(engine.finish(), 0);
    const std::string& out = engine.transcript;
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out.back(), '\n');
    const char* replies[] = {"Illegal move:", "It is not your move", "Error (", "pong ", "Cannot ", "tellusererror",
                             "feature ", "stat01:", "Found move:", "tellics ", "move ", "0-1 {"};
    for (const char* reply : replies) {
        SCOPED_TRACE(reply);
        int seen = 0;
        for (size_t at = out.find(reply); at != std::string::npos; at = out.find(reply, at + 1)) {
            // "move " inside another reply ("Illegal move: ") is no reply of its own.
            if (std::string(reply) == "move " && at > 0 && out[at - 1] != '\n') continue;
            ++seen;
            // Today's protocol sends reports as comments, behind "# ".
            const size_t start = at >= 2 && out.compare(at - 2, 2, "# ") == 0 ? at - 2 : at;
            EXPECT_TRUE(start == 0 || out[start - 1] == '\n') << out.substr(at > 40 ? at - 40 : 0, 80);
        }
        // The search's report depends on how far it got before the next line.
        if (std::string(reply) != "Found move:") {
            EXPECT_GT(seen, 0) << out;
        }
    }
}

TEST(LineEnds, APersonalitysRepliesComeBeforeTheGreeting) {
    // "xboard" comes after "personality", so no gameend lines slip in.
    EngineOptions options;
    options.files = {{"p.txt", "sd 4\nxyz\n"}};
    const EngineRun run = runEngine({"personality p.txt", "xboard", "variant crazyhouse", "quit"}, options);
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.afterStartUp(),
              "found personality\nIllegal move: xyz\n\ntellics kibitz Hello from Korvalein 4b.Brisk08 Personality: p.txt \n");
}

}  // namespace
