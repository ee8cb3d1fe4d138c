// Deep perft figures, and a comparison with the reference engine on
// positions reached by move lists (skipped when it is not installed).
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "support/engine_process.h"
#include "support/positions.h"
#include "testmodes/perft.h"

// The two games part at the fifth ply: a piece White takes on the third can be dropped there in
// crazyhouse, which accounts for the 23223 extra leaves.
TEST(SlowPerft, DepthFiveFromTheStart) {
    startGame(gameBoard, false);
    EXPECT_EQ(perft(gameBoard, 5), 4888832u);
    startGame(gameBoard, true);
    EXPECT_EQ(perft(gameBoard, 5), 4865609u);
}

namespace {

// Gives the first path this process may execute, or null, on which the comparison skips itself.
const char* referenceEngine() {
    for (const char* path : {"/usr/games/fairy-stockfish", "/usr/bin/fairy-stockfish"})
        if (access(path, X_OK) == 0) return path;
    return nullptr;
}

// The reference engine's leaf count, through its UCI perft command.
long long referencePerft(const char* engine, const std::string& variant, const std::string& moves, int depth) {
    std::string dir = makeTempDirectory();
    std::string input = dir + "/uci.txt";
    {
        // The inner block closes the stream, so the whole script is written out before the shell
        // opens it.
        std::ofstream f(input);
        f << "uci\nsetoption name UCI_Variant value " << variant << "\nposition startpos"
          << (moves.empty() ? "" : " moves " + moves) << "\ngo perft " << depth << "\nquit\n";
    }
    std::string command = std::string(engine) + " < " + input + " 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return -1;
    char line[512];
    // Stays -1 when the engine cannot run or prints no total. That is distinct from a true 0,
    // which the mate after h5f7 gives.
    long long nodes = -1;
    while (fgets(line, sizeof line, pipe))
        if (sscanf(line, "Nodes searched: %lld", &nodes) == 1) break;
    pclose(pipe);
    return nodes;
}

}  // namespace

TEST(SlowPerft, AgreesWithTheReferenceEngine) {
    const char* engine = referenceEngine();
    if (!engine) GTEST_SKIP() << "fairy-stockfish is not installed; the comparison is skipped";
    struct Case {
        const char* variant;
        const char* moves;
        int depth;
    };
    // Among these are an en passant chance after d7d5, a pawn dropped on g7 and ready to promote,
    // and a king that has lost its castling rights.
    const Case cases[] = {
        {"crazyhouse", "", 4},
        {"crazyhouse", "e2e4 d7d5 e4d5 d8d5 b1c3 d5a5", 3},
        {"crazyhouse", "e2e4 e7e5 g1f3 b8c6 f1c4 g8f6 f3g5 d7d5 e4d5 f6d5 g5f7 e8f7", 3},
        {"crazyhouse", "e2e4 d7d5 e4d5 g8f6 a2a3 g7g5 P@g7 h7h6", 3},
        {"crazyhouse", "e2e4 e7e5 d1h5 b8c6 f1c4 g8f6 h5f7", 3},
        {"crazyhouse", "e2e4 h7h6 e4e5 d7d5", 3},
        {"crazyhouse", "d2d4 e7e5 d4e5 d7d6 e5d6 c7d6 P@e6 f7e6 c1g5 P@e7", 3},
        {"bughouse", "", 4},
        {"bughouse", "e2e4 d7d5 e4d5 d8d5 b1c3 d5a5", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.variant) + ": " + c.moves);
        // The board is shared, so each case starts it afresh with its own capture rule before
        // playing its moves.
        startGame(gameBoard, std::string(c.variant) == "bughouse");
        ASSERT_EQ(playLegalMoves(gameBoard, c.moves), "");
        EXPECT_EQ((long long)perft(gameBoard, c.depth), referencePerft(engine, c.variant, c.moves, c.depth));
    }
}
