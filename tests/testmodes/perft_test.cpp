#include <gtest/gtest.h>

#include "support/engine_process.h"
#include "support/positions.h"
#include "testmodes/perft.h"

TEST(Perft, StartPositionFigures) {
    // Crazyhouse and bughouse agree while no piece has been captured.
    const uint64_t expected[] = {20, 400, 8902, 197281};
    for (bool bughouse : {false, true}) {
        startGame(gameBoard, bughouse);
        for (int depth = 1; depth <= 4; ++depth) {
            SCOPED_TRACE(depth);
            EXPECT_EQ(perft(gameBoard, depth), expected[depth - 1]);
        }
    }
}

TEST(Perft, CapturesFeedTheHandOnlyInCrazyhouse) {
    // Figures checked against a reference engine. After the exchange on d5
    // both crazyhouse hands hold a pawn; in bughouse the pawns are gone.
    startGame(gameBoard, false);
    ASSERT_EQ(playLegalMoves(gameBoard, "e2e4 d7d5 e4d5 d8d5 b1c3"), "");
    EXPECT_EQ(perft(gameBoard, 2), 4739u);
    startGame(gameBoard, true);
    ASSERT_EQ(playLegalMoves(gameBoard, "e2e4 d7d5 e4d5 d8d5"), "");
    EXPECT_EQ(perft(gameBoard, 3), 36145u);
}

TEST(PerftMode, PrintsOneLinePerRootMoveAndTheTotal) {
    EngineOptions options;
    options.args = {"perft", "2", "crazyhouse", "e2e4", "e7e5"};
    EngineRun run = runEngine({}, options);
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    auto lines = run.outLines();
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines.back(), "Nodes searched: " + std::to_string([] {
        startGame(gameBoard);
        playLegalMoves(gameBoard, "e2e4 e7e5");
        return perft(gameBoard, 2);
    }()));
    EXPECT_EQ(lines[lines.size() - 2], "");
    // The root moves come in legal-list order: captures first (none here), then
    // the quiet moves with the preferred centre squares first.
    size_t first = 0;
    while (first < lines.size() && !(lines[first].size() > 5 && lines[first][4] == ':')) ++first;
    ASSERT_LT(first, lines.size());
    EXPECT_EQ(lines[first].substr(0, 6), "f1d3: ");  // bishops lead the first pass
}

TEST(PerftMode, RefusesBadArguments) {
    struct Case {
        std::vector<std::string> args;
        const char* fault;  // a word the message must name
    };
    const Case cases[] = {
        {{"perft"}, "depth"},
        {{"perft", "0"}, "depth"},
        {{"perft", "11"}, "depth"},
        {{"perft", "2x"}, "depth"},
        {{"perft", "-3"}, "depth"},
        {{"perft", "2", "chess"}, "chess"},
        {{"perft", "2", "crazyhouse", "e2e5"}, "e2e5"},
        {{"perft", "2", "bughouse", "e2e4", "e2e4"}, "e2e4"},
        {{"perft", "2", "crazyhouse", "e2e4", "d7d5", "e4d5", "Q@d4"}, "Q@d4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.size() > 1 ? c.args[1] + " ..." : "no depth");
        EngineOptions options;
        options.args = c.args;
        EngineRun run = runEngine({}, options);
        EXPECT_EQ(run.exitStatus, 2);
        EXPECT_NE(run.err.find(c.fault), std::string::npos) << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_EQ(run.out.find("Nodes searched"), std::string::npos);
    }
}
