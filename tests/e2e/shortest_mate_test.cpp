// The fastest mate, end to end: the default search does not settle for the
// first mate it finds but searches on until no shorter one can exist.
// Positions from the mate suite (tests/search/mates.txt), each with a
// slower mate by another first move; a depth limit keeps the search the
// same on every machine.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/engine_process.h"

namespace {

constexpr int moveTimeoutMs = 60000;

struct MateCase {
    const char* fen;
    int mate;                          // in moves, for the side to move
    int slower;                        // the mate another first move gives
    std::vector<std::string> fastest;  // every first move of a mate in `mate`
};

// The fastest first moves as Fairy-Stockfish's analysis ranks the moves; a
// search that stops at its first mate plays the slower one in each.
const MateCase cases[] = {
    {"r1b2k2/ppp1q1Rp/5p2/3p1N2/5BpN/6K1/PPP3P1/1R5Q[BNPPrbnppp] w - - 0 38", 3, 4, {"h4g6"}},
    {"2r1k1r1/1ppq1p1B/p1n1np2/3p4/3P4/4PPP1/PnPbKPPp/R4B1R[Bqnp] b - - 1 33", 3, 4, {"P@c3", "Q@c3"}},
    {"r3kb1r/pQPbpppp/5n2/3N3b/3Pn3/3PP3/PP3PPP/n1B2K1R[RPPq] w - - 1 18", 3, 4, {"b7a8"}},
};

}  // namespace

TEST(ShortestMate, TheDefaultSearchPlaysTheFastestMate) {
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fen);
        EngineSession engine;
        for (const char* line : {"xboard", "protover 2", "accepted done", "new", "variant crazyhouse"})
            engine.send(line);
        engine.send(std::string("setboard ") + c.fen);
        engine.send("sd 12");
        engine.send("go");
        std::string line;
        ASSERT_TRUE(engine.waitForPrefix("move ", line, moveTimeoutMs)) << engine.transcript;
        const std::string move = line.substr(5);
        EXPECT_NE(std::find(c.fastest.begin(), c.fastest.end(), move), c.fastest.end())
            << move << " is not a mate in " << c.mate << " (a mate in " << c.slower << " is no answer)\n"
            << engine.transcript;
        engine.send("quit");
        EXPECT_EQ(engine.finish(), 0);
    }
}
