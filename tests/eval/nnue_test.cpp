// The neural evaluation against the net file's reference positions: the
// engine's score must equal every SCORE exactly. Without a shipped net a
// random one is made, and its reference written by a plain from-scratch
// version of the forward pass here; shipped nets/*.nnue with their .ref
// files are checked as well. And the reader's refusals.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "eval/eval.h"
#include "eval/fixture.h"
#include "eval/nnue.h"
#include "movegen/movegen.h"
#include "notation/notation.h"
#include "support/engine_process.h"
#include "support/nets.h"

namespace {

// Gives null when setFen refuses the text, so callers test the pointer before using it. The move
// is needed because both arms of the conditional make a new unique_ptr, which cannot be copied
// from b.
std::unique_ptr<Board> boardFromFen(const std::string& fen) {
    auto b = std::make_unique<Board>();
    return setFen(*b, fen) ? std::move(b) : nullptr;
}

// ---- The forward pass from its description, one step at a time ----------

int floorDivide(long long a, long long b) { return int(a >= 0 ? a / b : -((-a + b - 1) / b)); }
// Holds a value to 0..127, for the accumulator sums as well as for the output of each hidden
// layer: -5 gives 0, 90 stays, 300 gives 127.
int clipped(long long v) { return v < 0 ? 0 : v > 127 ? 127 : int(v); }

// The features of one side: its pieces' ranks flipped for Black, the files
// mirrored with its king on files e to h; the bucket of that king square.
std::vector<int> referenceFeatures(const Board& b, Color side) {
    // Squares count up the files, file * 8 + rank, so e1 is 4 * 8 + 0 = 32 and dividing by 8 gives
    // the file.
    const int kingFile = b.kingSquare[side] / 8;
    // Both flips depend on the side whose view is built, not on the owner of the piece. White's
    // king on e1 (32) becomes file 3, rank 0, so 24; Black's on e8 (39) becomes 24 too, which lets
    // both sides share the same weights.
    auto orient = [&](Square s) {
        int file = s / 8, rank = s % 8;
        if (side == black) rank = 7 - rank;
        if (kingFile >= 4) file = 7 - file;
        return file * 8 + rank;
    };
    // The king passes through its own mirroring, so kf is always 0 to 3 and kf >= 2 means the two
    // files nearest the centre. A king on e1 has kf 3 and kr 0 and falls in bucket 1; one on g1
    // has kf 1 and falls in bucket 0.
    const int king = orient(b.kingSquare[side]);
    const int kf = king / 8, kr = king % 8;
    // Home rank and the next: corner or centre; then by rank, 5 and 6 together, 7 and 8 together.
    const int bucket = kr <= 1 ? 2 * kr + (kf >= 2) : kr == 2 ? 4 : kr == 3 ? 5 : kr <= 5 ? 6 : 7;
    std::vector<int> features;
    for (Square s = 0; s < 64; ++s) {
        if (!b.mailbox[s]) continue;
        const bool own = ((b.colorBits[side] >> s) & 1) != 0;
        // A bucket is 12 planes of 64 squares, six for the side's own pieces and then six for the
        // enemy's. In bucket 1 an own piece of type 1 on oriented square 25 is 768 + 0 + 25 = 793;
        // the same piece of the enemy is 768 + 384 + 25 = 1177.
        features.push_back(bucket * 768 + ((own ? 0 : 6) + b.mailbox[s] - 1) * 64 + orient(s));
    }
    // Hands follow the eight buckets, from 8 * 768 = 6144 on, 24 features for the side's own hand
    // and 24 for the other. Each piece held turns on one more step: two of type 2 in the side's
    // own hand give 6152 and 6153. Pieces beyond handLength add nothing, so ten of type 1 count as
    // eight. Entry 0 of both tables is never read, as types start at 1.
    const int handStart[6] = {0, 0, 8, 12, 16, 20}, handLength[6] = {0, 8, 4, 4, 4, 4};
    for (Color c : {white, black})
        for (PieceType t = 1; t <= 5; ++t)
            for (int k = 1; k <= b.holdings[c][t] && k <= handLength[t]; ++k)
                features.push_back(8 * 768 + (c == side ? 0 : 24) + handStart[t] + k - 1);
    return features;
}

// Scores from the view of the side to move. It reads the TestNet's own arrays and not the engine's
// loaded net, so the two results come from separate code.
int referenceScore(const TestNet& net, const Board& b) {
    const int width = 256;
    std::vector<int> input;
    // The side to move fills the first 256 inputs and its opponent the last 256. Swapping them
    // would pair every input with the wrong weights of the first layer.
    for (Color side : {b.sideToMove, otherColor(b.sideToMove)}) {
        std::vector<int> sums(net.featureBiases.begin(), net.featureBiases.end());
        for (int f : referenceFeatures(b, side))
            for (int i = 0; i < width; ++i) sums[i] += net.featureWeights[size_t(f) * width + i];
        // The sums are gathered as int but cut to 16 bits before clipping, so they wrap as an
        // int16 accumulator does: 40000 becomes -25536 and then 0, not 127.
        for (int s : sums) input.push_back(clipped(int16_t(s)));
    }
    // The number of outputs is the number of biases, and the weights lie output by output: those
    // of output j start at j * in.size().
    auto layer = [](const std::vector<int>& in, const std::vector<int32_t>& biases,
                    const std::vector<int8_t>& weights) {
        std::vector<int> out;
        for (size_t j = 0; j < biases.size(); ++j) {
            long long sum = biases[j];
            for (size_t i = 0; i < in.size(); ++i) sum += (long long)weights[j * in.size() + i] * in[i];
            // A sum of 64 gives 1 and one of 63 gives 0. From 8128 up the result is 127, and any
            // negative sum ends as 0 after the clip.
            out.push_back(clipped(floorDivide(sum, 64)));
        }
        return out;
    };
    const std::vector<int> second = layer(layer(input, net.hidden1Biases, net.hidden1Weights), net.hidden2Biases,
                                          net.hidden2Weights);
    // The output is a plain weighted sum with no clipping, so it can take either sign.
    long long sum = net.outputBias;
    for (size_t i = 0; i < second.size(); ++i) sum += (long long)net.outputWeights[i] * second[i];
    // Multiplying first keeps the fraction until the one division: a sum of 14 gives 8400 / 8128 =
    // 1, while sums from -13 to 13 all give 0.
    return int(sum * 600 / 8128);  // C++ division rounds toward zero
}

// ---- Reference files ------------------------------------------------------

// Positions of random crazyhouse games, and a few that games seldom reach:
// full hands, counts past the last hand step, promoted pieces, kings far
// out on either wing.
std::vector<std::string> referencePositions() {
    std::vector<std::string> fens = {
        "4k3/8/8/8/8/8/8/4K3[QRRBBNNPPPPPPPPPPqbbnnpppppp] w - - 0 1",
        "4k3/8/8/8/8/8/8/4K3[NNNNBBBBRRRR] b - - 0 1",
        "7k/8/8/8/8/8/8/K7[RNPp] b - - 0 1",
        "k7/6P1/8/8/8/8/1p6/5KQ~1[rn] w - - 0 1",
        "8/8/3K4/8/8/4k3/8/8[QNPPqn] w - - 0 1",
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR[] w KQkq - 0 1",
    };
    // The fixed seed makes the games repeat from run to run, so a failing position can be found
    // again.
    std::mt19937 random(20270103);
    for (int game = 0; game < 12; ++game) {
        auto b = std::make_unique<Board>();
        startGame(*b);
        for (int ply = 0; ply < 90; ++ply) {
            Move moves[moveListSize];
            const int n = legalMoves(*b, moves);
            if (n == 0) break;
            b->makeMove(moves[random() % n]);
            // Every fifth ply is kept, at most 18 positions a game. As five is odd, Black and
            // White are to move in turn in the positions kept.
            if (ply % 5 == 4) fens.push_back(fenText(*b, 1 + ply / 2));
        }
    }
    return fens;
}

// Checks every "FEN | SCORE" line of the file against the loaded net,
// evaluated from scratch and through an accumulator stack; "" when all agree.
std::string checkReferenceFile(const std::string& path, int& checked) {
    std::ifstream in(path);
    if (!in) return "cannot read " + path;
    std::string line, errors;
    auto stack = std::make_unique<nnue::AccumulatorStack>();
    // The count lets callers tell a file that agreed from one that held no positions, since both
    // return "". Wrong scores are gathered so that one run shows them all, but a line that cannot
    // be read ends the check at once.
    checked = 0;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        const size_t bar = line.find('|');
        if (bar == std::string::npos) return "no score: " + line;
        const std::string fen = line.substr(0, bar);
        const int expected = std::stoi(line.substr(bar + 1));
        auto b = boardFromFen(fen);
        if (!b) return "unreadable position: " + line;
        // One stack serves the whole file, and each line is a new position unrelated to the last,
        // so it must be reset before evaluating.
        stack->reset(*b);
        const int fromScratch = nnue::evaluateFromScratch(*b), stacked = stack->evaluate(*b, noPartnerNews);
        if (fromScratch != expected || stacked != expected)
            errors += fen + ": " + std::to_string(fromScratch) + " and " + std::to_string(stacked) + ", not " +
                      std::to_string(expected) + "\n";
        ++checked;
    }
    return errors;
}

class NnueReference : public EvalFixture {};

}  // namespace

// Each seed goes round the whole path: a random net is written to a file, its scores are worked
// out by referenceScore, and the engine then loads the file and must reproduce them.
TEST_F(NnueReference, RandomNetScoresEqualTheStepByStepForwardPass) {
    const std::string directory = makeTempDirectory();
    for (uint32_t seed : {1u, 77u}) {
        SCOPED_TRACE(seed);
        const TestNet net = randomTestNet(seed);
        const std::string netPath = directory + "/random.nnue", refPath = directory + "/random.ref";
        ASSERT_TRUE(writeFile(netPath, netFileBytes(net)));
        std::string reference = "# a random net's scores, from the tests' own forward pass\n";
        int positive = 0, negative = 0;
        for (const std::string& fen : referencePositions()) {
            auto b = boardFromFen(fen);
            ASSERT_TRUE(b) << fen;
            const int score = referenceScore(net, *b);
            (score > 0 ? positive : negative) += 1;
            reference += fen + " | " + std::to_string(score) + "\n";
        }
        // A net whose scores all had one sign would hide a sign slip.
        EXPECT_GT(positive, 5);
        EXPECT_GT(negative, 5);
        ASSERT_TRUE(writeFile(refPath, reference));
        // loadNetFile returns null on success and otherwise the reason as text.
        ASSERT_EQ(nnue::loadNetFile(netPath.c_str()), nullptr);
        int checked = 0;
        EXPECT_EQ(checkReferenceFile(refPath, checked), "");
        EXPECT_GT(checked, 100);
    }
    std::filesystem::remove_all(directory);
}

// Needs both files of a pair: a net without its .ref is passed over. With no pair at all the test
// reports itself skipped, so that it does not look as if something had been checked.
TEST_F(NnueReference, ShippedNetsScoreTheirReferencePositions) {
    const std::filesystem::path nets = std::filesystem::path(KV_TEST_DATA_DIR) / ".." / ".." / "nets";
    int pairs = 0;
    // directory_iterator throws when the directory is missing, hence the test before it.
    if (std::filesystem::is_directory(nets))
        for (const auto& entry : std::filesystem::directory_iterator(nets)) {
            if (entry.path().extension() != ".nnue") continue;
            std::filesystem::path ref = entry.path();
            ref.replace_extension(".ref");
            if (!std::filesystem::exists(ref)) continue;
            SCOPED_TRACE(entry.path().string());
            ASSERT_EQ(nnue::loadNetFile(entry.path().c_str()), nullptr);
            int checked = 0;
            EXPECT_EQ(checkReferenceFile(ref.string(), checked), "");
            // A .ref file of nothing but comments would return "" as well, so at least one
            // position is required.
            EXPECT_GT(checked, 0);
            ++pairs;
        }
    if (pairs == 0) GTEST_SKIP() << "no net with its reference file in " << nets.string();
}

TEST_F(NnueReference, DamagedFilesAreRefusedAndTheNetInUseStays) {
    const std::string directory = makeTempDirectory();
    const std::string good = netFileBytes(randomTestNet(5));
    ASSERT_TRUE(writeFile(directory + "/good.nnue", good));
    ASSERT_EQ(nnue::loadNetFile((directory + "/good.nnue").c_str()), nullptr);
    auto b = boardFromFen("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R[] w KQkq - 2 3");
    ASSERT_TRUE(b);
    // The good net's score is the yardstick: had a refused file altered any weights in use, this
    // number would be likely to change.
    const int before = nnue::evaluateFromScratch(*b);

    std::string badChecksum = good;
    // One bit flipped beyond the header leaves length, version and architecture as they were, so
    // the checksum alone can notice.
    badChecksum[5000] ^= 1;
    std::string otherVersion = good;
    otherVersion[4] = 2;
    struct Case {
        const char* name;
        std::string bytes;
        const char* reason;
    };
    // Each entry spoils the good file in one way and names the exact message expected, so the
    // cases also fix which check answers first: twelve bytes count as cut short, not as too short.
    const Case cases[] = {
        {"empty", "", "too short to be a net file"},
        {"header only", good.substr(0, 12), "the file is cut short"},
        {"truncated", good.substr(0, good.size() - 1), "the file is cut short"},
        {"longer", good + "x", "the file runs past the net"},
        {"not a net", std::string(good.size(), 'x'), "not a net file"},
        {"other version", otherVersion, "a net file of another version"},
        {"other architecture", netFileBytes(randomTestNet(5), nnue::architecture ^ 1), "a net of another architecture"},
        {"bad checksum", badChecksum, "bad checksum"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = directory + "/bad.nnue";
        ASSERT_TRUE(writeFile(path, c.bytes));
        const char* why = nnue::loadNetFile(path.c_str());
        EXPECT_STREQ(why ? why : "loaded", c.reason);
        EXPECT_EQ(nnue::evaluateFromScratch(*b), before);
        EXPECT_EQ(std::string(nnue::netSource()), directory + "/good.nnue");
    }
    EXPECT_STREQ(nnue::loadNetFile((directory + "/missing.nnue").c_str()), "cannot open the file");
    // A directory can be opened on POSIX systems but not read, which reaches a different refusal
    // than the missing file above.
    EXPECT_STREQ(nnue::loadNetFile(directory.c_str()), "cannot read the file");
    EXPECT_EQ(nnue::evaluateFromScratch(*b), before);
    std::filesystem::remove_all(directory);
}

// The net knows crazyhouse only; in bughouse its score gets what the linear
// evaluation adds for bughouse alone, whatever the partner said.
TEST_F(NnueReference, BughouseAddsWhatTheLinearEvaluationAddsForBughouse) {
    std::mt19937 random(9);
    int nonZero = 0;
    // The three rounds are a silent partner, one who is sitting and one who has said go.
    for (int said = 0; said < 3; ++said) {
        SCOPED_TRACE(said);
        for (int game = 0; game < 4; ++game) {
            auto b = std::make_unique<Board>();
            ASSERT_TRUE(setFen(*b, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR[RNPPbnp] w KQkq - 0 1", true));
            const PartnerContext partner{said == 1, said == 2};
            for (int ply = 0; ply < 40; ++ply) {
                Move moves[moveListSize];
                const int n = legalMoves(*b, moves);
                if (n == 0) break;
                b->makeMove(moves[random() % n]);
                const int bughouse = evaluateModern(*b, partner);
                // The same position is scored under both rules by switching the variant. It must
                // be set back before the next legalMoves, or the game would go on as crazyhouse.
                b->setVariant(Variant::crazyhouse);
                const int crazyhouse = evaluateModern(*b, partner);
                b->setVariant(Variant::bughouse);
                // Each score rounds its own sum toward zero.
                EXPECT_NEAR(bughouseOnlyTerms(*b, partner), bughouse - crazyhouse, 1) << fenText(*b, 1);
                // Terms that were always zero would pass the comparison without proving anything,
                // so more than 100 of the at most 480 positions must have some.
                nonZero += bughouseOnlyTerms(*b, partner) != 0;
            }
        }
    }
    EXPECT_GT(nonZero, 100);
    // Without the last argument setFen makes a crazyhouse board, where the same hands must earn no
    // bughouse terms.
    auto b = std::make_unique<Board>();
    ASSERT_TRUE(setFen(*b, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR[RNPPbnp] w KQkq - 0 1"));
    EXPECT_EQ(bughouseOnlyTerms(*b, noPartnerNews), 0);
}
