// Conversations with a partner through the real binary.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/engine_process.h"

namespace {

// Must match the engine's start-up output byte for byte, blank line included, because every
// transcript below is cut at its end. Other table sizes or wording would make the exact
// comparisons fail.
constexpr const char* created = "Created 16777216 byte transposition table and 4194304 byte learn table.\n\n";

// Keeps only what follows the start-up text. When that text is absent, the marker plus the whole
// output comes back, so a failed comparison shows what was really printed.
std::string afterStartUp(const EngineRun& run) {
    const size_t at = run.out.find(created);
    if (at == std::string::npos) return "<no start-up>" + run.out;
    return run.out.substr(at + std::string(created).size());
}

TEST(PartnerTranscripts, ABughouseGameWithANewPartner) {
    // "partner" comes before "xboard", so no gameend lines can slip in.
    const EngineRun run = runEngine({"partner \asomebody", "xboard", "variant bughouse", "ptell help", "ptell sit",
                                     "ptell SIT", "ptell hello there", "ptell thanks", "ptell Sorry",
                                     "ptell help flag", "ptell help xyz", "ptell N@f7", "ptell flag",
                                     "partner somebody", "partner", "quit"});
    EXPECT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(afterStartUp(run),
              "tellics ptell Hi.  Thanks for being my partner.  Tell me \"help\" for the commands I understand.\n"
              "tellics set formula f4 && f1 \n"
              "tellics unseek\n"
              "tellics kibitz Hello from Korvalein 4b.Brisk08 \n"
              "tellics ptell I understand the following commands:  sitting/frozen, sit, go/move, flag and abort. Also "
              "If you tell me a move then I'll play it. Tell me help <the command> for help on that command.\n"
              "tellics ptell I also understand need/no, trade/don't trade, fast/slow and dead/x.\n"
              "tellics ptell sitting\n"
              "tellics ptell sitting\n"
              "tellics ptell hi!\n"
              "tellics ptell Sorry, I didn't understand thanks \n"
              "tellics ptell Use flag to tell me to flag my opponent (I usally have autoflag on, but sometimes I "
              "forget).\n"
              "tellics ptell Sorry I don't have help on xyz\n"
              "tellics flag\n"
              "tellics set formula f4 && f2\n");
}

TEST(PartnerTranscripts, ACrazyhouseGameHearsOnlyHelp) {
    const EngineRun run =
        runEngine({"variant crazyhouse", "ptell sit", "ptell thanks", "ptell help sit", "ptell flag", "quit"});
    EXPECT_EQ(run.exitStatus, 0);
    // Of the four tells only "help sit" is answered; sit, thanks and flag must leave no trace
    // here.
    EXPECT_EQ(afterStartUp(run), " \ntellics ptell sit means to sit, go means to stop sitting. \n");
}

TEST(PartnerTranscripts, ASittingEngineThinksPastItsDepthLimitUntilGo) {
    // With "sd 1" the engine would move at once; told to sit, it keeps
    // thinking, and still hears tells, until the partner says go.
    EngineOptions options;
    options.lineDelayMs = 500;
    options.timeoutMs = 30000;
    const EngineRun run = runEngine(
        {"partner somebody", "xboard", "variant bughouse", "sd 1", "ptell sit", "go", "ptell hi", "ptell go", "quit"},
        options);
    EXPECT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitStatus, 0);
    const std::string out = afterStartUp(run);
    const size_t sitting = out.find("tellics ptell sitting\n");
    const size_t hi = out.find("tellics ptell hi!\n");
    // The leading newline ties the match to the start of a line, so "move" inside a reply does not
    // count.
    const size_t move = out.find("\nmove ");
    // Must stop the test here: npos is the largest size_t, so a missing move would satisfy the
    // order check below.
    ASSERT_NE(move, std::string::npos) << out;
    EXPECT_LT(sitting, hi);
    EXPECT_LT(hi, move);
    // Searching from one past the first match proves that just one move was sent.
    EXPECT_EQ(out.find("\nmove ", move + 1), std::string::npos);
}

// The move the engine plays on a bughouse board after the partner's tells,
// at a fixed depth on one core.
std::string moveAfterTells(const char* fen, std::vector<std::string> tells) {
    std::vector<std::string> lines = {"partner somebody", "xboard", "variant bughouse", "cores 1",
                                      std::string("setboard ") + fen, "sd 6"};
    lines.insert(lines.end(), tells.begin(), tells.end());
    lines.insert(lines.end(), {"go", "quit"});
    EngineOptions options;
    options.lineDelayMs = 200;
    const EngineRun run = runEngine(lines, options);
    if (run.timedOut || run.exitStatus != 0) return "<failed run>";
    const size_t at = run.out.find("\nmove ");
    if (at == std::string::npos) return "<no move>";
    return run.out.substr(at + 6, run.out.find('\n', at + 1) - at - 6);
}

TEST(PartnerTranscripts, NeedAndNoChangeWhatTheEngineTakes) {
    // The pawn takes the knight (e4d5) or the bishop (e4f5). Which it takes
    // on its own is the evaluation's choice; a need decides it, and what
    // cancels a need leaves that choice.
    constexpr const char* twoPieces = "4k3/8/8/3n1b2/4P3/8/8/4K3[] w - - 0 1";
    const std::string own = moveAfterTells(twoPieces, {});
    ASSERT_TRUE(own == "e4d5" || own == "e4f5") << own;
    struct Case {
        std::vector<std::string> tells;
        std::string move;
    };
    const Case cases[] = {
        {{"ptell need b"}, "e4f5"},
        {{"ptell NEED a Bishop"}, "e4f5"},
        {{"ptell need n"}, "e4d5"},
        {{"ptell need knights"}, "e4d5"},
        // Needing both, it takes as it would alone.
        {{"ptell need bishops", "ptell need n"}, own},
        {{"ptell need b", "ptell no b"}, own},
        {{"ptell need n", "ptell no n"}, own},
        // "cancel" forgets the need; "sitting" keeps the engine from waiting.
        {{"ptell need b", "ptell cancel", "ptell sitting"}, own},
        {{"ptell need n", "ptell cancel", "ptell sitting"}, own},
    };
    for (const Case& c : cases) {
        std::string told;
        for (const std::string& t : c.tells) told += t + "; ";
        SCOPED_TRACE(told);
        EXPECT_EQ(moveAfterTells(twoPieces, c.tells), c.move);
    }
}

TEST(PartnerTranscripts, NoQueensKeepsTheQueenOffTheTrade) {
    // Queen against queen on the d-file, the black one guarded by its king:
    // a partner that needs a queen gets the trade, one whose opponent must
    // not get one does not.
    // The engine trades there on its own, so that "no q" and "don't trade"
    // change its move; a net that would not needs another position.
    constexpr const char* queens = "4k3/3q4/8/8/8/8/3Q4/4K3[] w - - 0 1";
    ASSERT_EQ(moveAfterTells(queens, {}), "d2d7");
    EXPECT_EQ(moveAfterTells(queens, {"ptell need q"}), "d2d7");
    const std::string kept = moveAfterTells(queens, {"ptell no q"});
    EXPECT_TRUE(kept.size() == 4 && kept.substr(0, 2) == "d2" && kept != "d2d7") << kept;
    const std::string untraded = moveAfterTells(queens, {"ptell don't trade"});
    EXPECT_TRUE(untraded.size() == 4 && untraded.substr(0, 2) == "d2" && untraded != "d2d7") << untraded;
}

}  // namespace

TEST(PartnerTranscripts, AnUnknownTellIsEchoedWithoutItsControlBytes) {
    // A terminal escape that retitles the window, ended by a bell.
    const EngineRun run =
        runEngine({"partner somebody", "xboard", "variant bughouse", "ptell zap \x1b]0;owned\a now", "quit"});
    EXPECT_EQ(run.exitStatus, 0);
    const std::string out = afterStartUp(run);
    EXPECT_NE(out.find("tellics ptell Sorry, I didn't understand zap \\x1B]0;owned\\x07\n"), std::string::npos) << out;
    for (const char c : out) EXPECT_TRUE(c == '\n' || (c >= ' ' && c < 127)) << int(c);
}
