// The perft mode from a FEN position against the same position reached by
// moves from the start.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "support/engine_process.h"

namespace {

using Args = std::vector<std::string>;

// The per-move lines and the total, in a fixed order.
std::vector<std::string> perftLines(const Args& args, std::string* err = nullptr) {
    EngineOptions options;
    options.args = args;
    const EngineRun run = runEngine({}, options);
    if (err) *err = run.err;
    std::vector<std::string> lines;
    // A line containing ": " cannot be empty, so line[0] may be read; indented lines are dropped.
    for (const auto& line : run.outLines())
        if (line.find(": ") != std::string::npos && line[0] != ' ') lines.push_back(line);
    std::sort(lines.begin(), lines.end());
    // Added after the sort so that it stays last, where the refusal test looks for it. It also
    // keeps a failed run from comparing equal to a successful one.
    if (run.exitStatus != 0) lines.push_back("exit status " + std::to_string(run.exitStatus));
    return lines;
}

// An empty text gives no words, so a case with an empty after adds no arguments.
Args split(const std::string& text) {
    std::istringstream in(text);
    Args words;
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

struct PerftCase {
    const char* variant;
    const char* moves;   // from the start
    const char* fen;     // the position they reach
    const char* after;   // moves played from both
};

TEST(PerftFromFen, AgreesWithThePositionTheMovesReach) {
    // In the first two cases White takes two pawns, a bishop and a rook on the way to a8, hence
    // the hand [RBPP], and Q~ marks the queen as a promoted pawn. Playing d8a8 must then give
    // Black a pawn to drop, not a queen. The third case needs the en passant square d6, and the
    // fourth writes its hand after a slash instead of in brackets.
    const PerftCase cases[] = {
        {"crazyhouse", "a2a4 b7b5 a4b5 a7a6 b5a6 c8b7 a6b7 b8c6 b7a8q",
         "Q~2qkbnr/2pppppp/2n5/8/8/8/1PPPPPPP/RNBQKBNR[RBPP] b KQk - 0 5", ""},
        {"crazyhouse", "a2a4 b7b5 a4b5 a7a6 b5a6 c8b7 a6b7 b8c6 b7a8q",
         "Q~2qkbnr/2pppppp/2n5/8/8/8/1PPPPPPP/RNBQKBNR[RBPP] b KQk - 0 5", "d8a8 e2e4"},
        {"crazyhouse", "e2e4 a7a6 e4e5 d7d5", "rnbqkbnr/1pp1pppp/p7/3pP3/8/8/PPPP1PPP/RNBQKBNR[] w KQkq d6 0 3", ""},
        {"crazyhouse", "e2e4 e7e5 g1f3 b8c6 f1c4 g8f6 e1g1 f6e4 d2d3 e4f2 f1f2 P@e4 N@g5",
         "r1bqkb1r/pppp1ppp/2n5/4p1N1/2B1p3/3P1N2/PPP2RPP/RNBQ2K1/p b kq - 1 7", ""},
        {"bughouse", "e2e4 d7d5 e4d5 d8d5 b1c3", "rnb1kbnr/ppp1pppp/8/3q4/8/2N5/PPPP1PPP/R1BQKBNR b KQkq - 1 3",
         "d5a5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.fen) + " then " + c.after);
        Args byMoves = {"perft", "3", c.variant};
        for (const auto& m : split(std::string(c.moves) + " " + c.after)) byMoves.push_back(m);
        Args fromFen = {"perft", "3", c.variant, "fen"};
        for (const auto& f : split(c.fen)) fromFen.push_back(f);
        if (c.after[0]) fromFen.push_back("moves");
        for (const auto& m : split(c.after)) fromFen.push_back(m);
        const auto expected = perftLines(byMoves);
        // Two failed runs could each give only the exit status line and compare equal; asking for
        // more than ten lines rules that out.
        ASSERT_GT(expected.size(), 10u);
        EXPECT_EQ(perftLines(fromFen), expected);
        // A FEN quoted as one argument reads the same.
        Args quoted = {"perft", "3", c.variant, "fen", c.fen};
        if (c.after[0]) quoted.push_back("moves");
        for (const auto& m : split(c.after)) quoted.push_back(m);
        EXPECT_EQ(perftLines(quoted), expected);
    }
}

TEST(PerftFromFen, RefusesBadPositionsWithOneLine) {
    // In order: no position at all, a board without kings, one field too many, a move from an
    // empty square, and a hand crammed with queens.
    const Args cases[] = {
        {"perft", "2", "crazyhouse", "fen"},
        {"perft", "2", "crazyhouse", "fen", "8/8/8/8/8/8/8/8", "w", "-", "-"},
        {"perft", "2", "crazyhouse", "fen", "4k3/8/8/8/8/8/8/4K3", "w", "-", "-", "0", "1", "7"},
        {"perft", "2", "crazyhouse", "fen", "4k3/8/8/8/8/8/8/4K3", "w", "-", "-", "moves", "e2e4"},
        {"perft", "2", "bughouse", "fen", "4k3/8/8/8/8/8/8/4K3[QQQQQQQQQQQQQQQQQ]", "w", "-", "-"},
    };
    for (const auto& args : cases) {
        SCOPED_TRACE(args.back());
        std::string err;
        const auto lines = perftLines(args, &err);
        EXPECT_EQ(lines.back(), "exit status 2");
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        // With position 0, rfind can match only at the start, so the message must begin with the
        // mode's name.
        EXPECT_EQ(err.rfind("perft: ", 0), 0u) << err;
    }
}

}  // namespace
