#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "common/flags.h"
#include "movegen/movegen.h"
#include "support/engine_process.h"
#include "support/positions.h"
#include "testmodes/tune.h"

namespace {

std::string gamePath(const std::string& name) { return std::string(KV_TEST_DATA_DIR) + "/games/" + name; }

// Terms of positions from random crazyhouse games, with the result the
// given weights predict: data whose best fit is known.
std::vector<TuneSample> syntheticSamples(const TuneWeights& truth, double k) {
    std::vector<TuneSample> samples;
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        startGame(gameBoard);
        seedRandom(seed);
        for (int ply = 0; ply < 120; ++ply) {
            Move moves[moveListSize];
            const int n = legalMoves(gameBoard, moves);
            if (n == 0) break;
            gameBoard.makeMove(moves[drawRandom() % n]);
            int32_t terms[dropTermCount];
            dropTerms(gameBoard, PartnerContext{}, terms);
            TuneSample s{};
            for (int t = 0; t < dropTermCount; ++t) s.terms[t] = int16_t(terms[t]);
            s.result = float(winProbability(whiteScore(s, truth), k));
            samples.push_back(s);
        }
    }
    return samples;
}

}  // namespace

// Weights set wrong on purpose come back toward the ones that made the
// data, and the error falls.
TEST(Tune, FitMovesWrongWeightsTowardTheTruth) {
    initEngineTables();
    TuneWeights truth;
    for (int t = 0; t < dropTermCount; ++t) truth[t] = dropInitialWeights[t];
    truth[mobilityBishop] = 3 * dropWeightScale;
    truth[knightDropChecks] = 150 * dropWeightScale;
    const double k = 0.5;
    const std::vector<TuneSample> samples = syntheticSamples(truth, k);
    ASSERT_GT(samples.size(), 1000u);

    struct Case {
        DropTerm term;
        double wrong;
    };
    const Case cases[] = {{mobilityBishop, 30 * dropWeightScale}, {knightDropChecks, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(dropTermName(c.term));
        TuneWeights w = truth;
        w[c.term] = c.wrong;
        const double before = tuneLoss(samples, w, k);
        const double after = fitWeights(samples, w, k, 400);
        EXPECT_LT(after, before / 4);
        EXPECT_LT(std::fabs(w[c.term] - truth[c.term]), std::fabs(c.wrong - truth[c.term]) / 4);
    }
    // The slope that made the data is the one found for the true weights.
    EXPECT_NEAR(fitSlope(samples, truth), k, 0.01);
}

// Crazyhouse games only, each position labelled with its game's result.
TEST(Tune, ReadsTheSelfPlayRecords) {
    initEngineTables();
    FILE* file = std::fopen(gamePath("selfplay.bpgn").c_str(), "r");
    ASSERT_NE(file, nullptr);
    std::vector<TuneSample> samples;
    EXPECT_EQ(readTuneGames(file, samples), 2);  // the bughouse game between them is left out
    std::fclose(file);
    ASSERT_GT(samples.size(), 40u);
    // The first game White won, the second Black; a position in check or
    // the opening's first plies give no sample, so the games join at a
    // change of result.
    EXPECT_EQ(samples.front().result, 1.0f);
    EXPECT_EQ(samples.back().result, 0.0f);
    size_t changes = 0;
    for (size_t i = 1; i < samples.size(); ++i) changes += samples[i].result != samples[i - 1].result;
    EXPECT_EQ(changes, 1u);
}

TEST(Tune, WritesTheWeightsTable) {
    EngineOptions options;
    options.args = {"tune", "-epochs", "20", "-write", "weights.cpp", gamePath("selfplay.bpgn")};
    options.timeoutMs = 120000;
    const EngineRun run = runEngine({}, options);
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    const std::string table = run.file("weights.cpp");
    EXPECT_NE(table.find("const std::array<int32_t, dropTermCount> dropWeights = {"), std::string::npos);
    for (int t = 0; t < dropTermCount; ++t) EXPECT_NE(table.find(std::string("  // ") + dropTermName(t) + "\n"), std::string::npos);
    EXPECT_NE(table.find("quiet positions of 2 games"), std::string::npos);
    // A table left behind by a change of the terms stops the build.
    EXPECT_NE(table.find("static_assert(dropTermCount == " + std::to_string(dropTermCount) + ","), std::string::npos);
}

// The quiet positions go out as FENs with their results, and come back with
// a teacher's scores as the labels: its win chance, blended with the result.
TEST(Tune, WritesPositionsAndFitsTheirScores) {
    initEngineTables();
    EngineOptions options;
    options.args = {"tune", "-positions", "positions.txt", gamePath("selfplay.bpgn")};
    const EngineRun written = runEngine({}, options);
    ASSERT_EQ(written.exitStatus, 0) << written.err;
    const std::string positions = written.file("positions.txt");
    std::vector<TuneSample> fromRecords;
    FILE* records = std::fopen(gamePath("selfplay.bpgn").c_str(), "r");
    ASSERT_NE(records, nullptr);
    readTuneGames(records, fromRecords);
    std::fclose(records);

    // Scored as even, every label is half the result and a half's half.
    std::string labelled;
    for (size_t start = 0, end; (end = positions.find('\n', start)) != std::string::npos; start = end + 1)
        labelled += positions.substr(start, end - start) + ";0\n";
    FILE* file = fmemopen(labelled.data(), labelled.size(), "r");
    ASSERT_NE(file, nullptr);
    std::vector<TuneSample> samples;
    int badLine = 0;
    EXPECT_EQ(readLabelledPositions(file, 0.5, samples, badLine), int(fromRecords.size()));
    std::fclose(file);
    ASSERT_EQ(samples.size(), fromRecords.size());
    for (size_t i = 0; i < samples.size(); ++i) {
        EXPECT_FLOAT_EQ(samples[i].result, 0.25f + fromRecords[i].result / 2);
        // The FEN keeps everything the terms see: board, hands, side to move.
        for (int t = 0; t < dropTermCount; ++t) ASSERT_EQ(samples[i].terms[t], fromRecords[i].terms[t]) << i;
    }

    options.args = {"tune", "-epochs", "20", "-share", "1", "-labelled", "labelled.txt", "-write", "weights.cpp"};
    options.files = {{"labelled.txt", labelled}};
    const EngineRun fitted = runEngine({}, options);
    EXPECT_EQ(fitted.exitStatus, 0) << fitted.err;
    EXPECT_NE(fitted.out.find("scored positions, the teacher's share 1.00"), std::string::npos) << fitted.out;
    EXPECT_NE(fitted.file("weights.cpp").find("dropWeights = {"), std::string::npos);
}

TEST(Tune, RefusesMalformedScoredPositions) {
    initEngineTables();
    struct Case {
        const char* text;
        int badLine;
    };
    const Case cases[] = {
        {"8/8/8/8/8/8/8/8[] w - - 0 1;1;0\n", 1},                                             // no kings
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR[] w KQkq - 0 1;1\n", 1},               // no score
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR[] w KQkq - 0 1;2;5\n", 1},             // a result past 1
        {"# comment\nrnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR[] w KQkq - 0 1;1;x\n", 2},  // no number
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR[] w KQkq - 0 1;1;nan\n", 1},           // not a finite number
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string text = c.text;
        FILE* file = fmemopen(text.data(), text.size(), "r");
        ASSERT_NE(file, nullptr);
        std::vector<TuneSample> samples;
        int badLine = 0;
        EXPECT_EQ(readLabelledPositions(file, 0.5, samples, badLine), -1);
        EXPECT_EQ(badLine, c.badLine);
        std::fclose(file);
    }
}

TEST(Tune, RefusesWrongArguments) {
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* error;
    };
    const Case cases[] = {
        {{"tune"}, 2, "Usage: korvalein tune"},
        {{"tune", "-epochs", "0", "x.bpgn"}, 2, "-epochs needs a count"},
        {{"tune", "-fast", "1", "x.bpgn"}, 2, "unknown option \"-fast\""},
        {{"tune", "missing.bpgn"}, 1, "cannot open game file \"missing.bpgn\""},
        {{"tune", gamePath("unterminated.bpgn")}, 1, "no crazyhouse game"},
        {{"tune", "-share", "1.5", "x.bpgn"}, 2, "-share needs a number from 0 to 1"},
        {{"tune", "-labelled", "missing.txt"}, 1, "cannot open game file \"missing.txt\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.back());
        EngineOptions options;
        options.args = c.args;
        const EngineRun run = runEngine({}, options);
        EXPECT_EQ(run.exitStatus, c.status);
        EXPECT_NE(run.err.find(c.error), std::string::npos) << run.err;
    }
}
