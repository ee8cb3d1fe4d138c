// The training records and the data mode: positions of random crazyhouse
// games through a record and back, and the mode end to end through the real
// binary (the file, its records, the same seed's same games, a stop by
// signal, refusals).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "board/board.h"
#include "common/flags.h"
#include "movegen/movegen.h"
#include "search/search.h"
#include "support/engine_process.h"
#include "support/positions.h"
#include "testmodes/trainingdata.h"

namespace {

std::string repositoryFile(const std::string& path) { return std::string(KV_TEST_DATA_DIR) + "/../../" + path; }

std::string contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The repository's openings where the mode looks for them by default.
void placeOpenings(const std::string& directory) {
    ASSERT_EQ(mkdir((directory + "/openings").c_str(), 0755), 0);
    std::ofstream(directory + "/openings/crazyhouse.txt") << contents(repositoryFile("openings/crazyhouse.txt"));
}

EngineRun runDatagen(const std::vector<std::string>& args, int signalNumber = 0, int signalAfterMs = 0) {
    EngineOptions options;
    options.args = {"datagen"};
    options.args.insert(options.args.end(), args.begin(), args.end());
    options.prepare = placeOpenings;
    options.signalNumber = signalNumber;
    options.signalAfterMs = signalAfterMs;
    options.timeoutMs = 60000;  // sanitizer builds are slow
    return runEngine({}, options);
}

std::vector<PackedPosition> recordsOf(const std::string& bytes) {
    std::vector<PackedPosition> records(bytes.size() / sizeof(PackedPosition));
    std::memcpy(records.data(), bytes.data(), records.size() * sizeof(PackedPosition));
    return records;
}

// What every record the mode writes must be: a legal position out of
// check, a score short of a mate, a result, plies and hands a game can have.
void checkRecords(const std::vector<PackedPosition>& records) {
    auto b = std::make_unique<Board>();
    b->newGame();
    b->useCrazyhouseRules();
    for (size_t i = 0; i < records.size(); ++i) {
        SCOPED_TRACE("record " + std::to_string(i));
        const PackedPosition& p = records[i];
        ASSERT_TRUE(unpackPosition(p, *b));
        EXPECT_EQ(b->inCheck(b->sideToMove), 0);
        EXPECT_EQ(b->inCheck(b->notToMove()), 0);
        Move moves[moveListSize];
        EXPECT_GT(legalMoves(*b, moves), 0);
        EXPECT_LT(std::abs(p.score), mateBound);
        EXPECT_TRUE(p.result >= -1 && p.result <= 1);
        // At least an opening's four plies and the two random ones; the ply cap.
        EXPECT_GE(p.ply, 6);
        EXPECT_LT(p.ply, 400);
        int pieces = countBits(p.occupied);
        for (const auto& hand : p.hands)
            for (uint8_t n : hand) pieces += n;
        EXPECT_EQ(pieces, 32);  // crazyhouse keeps every piece but promotions' changes
        EXPECT_EQ(p.reserved, 0);
    }
}

}  // namespace

// Positions of random crazyhouse games, both sides to move, come back from
// their records as the same position with the same key, and pack again to
// the same bytes; the games reach hands, promoted pieces, en passant and
// partial castling rights.
TEST(TrainingData, PositionsOfRandomGamesSurviveTheRecord) {
    initEngineTables();
    auto played = std::make_unique<Board>();
    auto read = std::make_unique<Board>();
    read->newGame();
    read->useCrazyhouseRules();
    bool sawHand = false, sawPromoted = false, sawEp = false, sawSomeCastling = false, sawBlack = false;
    for (uint32_t seed = 1; seed <= 30; ++seed) {
        startGame(*played);
        seedRandom(seed);
        for (int ply = 0; ply < 200; ++ply) {
            Move moves[moveListSize];
            const int n = legalMoves(*played, moves);
            if (n == 0) break;
            played->makeMove(moves[drawRandom() % n]);
            SCOPED_TRACE("seed " + std::to_string(seed) + " ply " + std::to_string(ply));
            const PackedPosition p = packPosition(*played, -123, -1, played->ply - 1);
            ASSERT_TRUE(unpackPosition(p, *read));
            EXPECT_EQ(read->hashKey, played->hashKey);
            EXPECT_EQ(read->sideToMove, played->sideToMove);
            EXPECT_EQ(read->occupied(), played->occupied());
            EXPECT_EQ(read->colorBits[black], played->colorBits[black]);
            EXPECT_EQ(std::memcmp(read->mailbox, played->mailbox, sizeof read->mailbox), 0);
            EXPECT_EQ(std::memcmp(read->holdings, played->holdings, sizeof read->holdings), 0);
            EXPECT_EQ(read->promotedBits, played->promotedBits);
            EXPECT_EQ(read->epSquare, played->epSquare);
            EXPECT_EQ(std::memcmp(read->castleRights, played->castleRights, sizeof read->castleRights), 0);
            EXPECT_EQ(read->materialSum, played->materialSum);
            const PackedPosition again = packPosition(*read, -123, -1, played->ply - 1);
            ASSERT_EQ(std::memcmp(&again, &p, sizeof p), 0);
            EXPECT_EQ(p.score, -123);
            EXPECT_EQ(p.result, -1);
            EXPECT_EQ(p.ply, played->ply - 1);
            sawHand |= p.hands[white][0] + p.hands[black][knight - 1] > 0;
            sawPromoted |= p.promoted != 0;
            sawEp |= p.epSquare != noEpSquare;
            sawSomeCastling |= p.castling != 0 && p.castling != 15;
            sawBlack |= p.sideToMove == black;
        }
    }
    EXPECT_TRUE(sawHand && sawPromoted && sawEp && sawSomeCastling && sawBlack);
}

// Records no position fits are refused, and the board is left as it was.
TEST(TrainingData, RefusesRecordsNoPositionFits) {
    initEngineTables();
    auto b = std::make_unique<Board>();
    startGame(*b);
    const PackedPosition start = packPosition(*b, 0, 0, 0);
    struct Case {
        const char* name;
        void (*spoil)(PackedPosition&);
    };
    const Case cases[] = {
        {"a type past the king", [](PackedPosition& p) { p.pieces[0] = uint8_t((p.pieces[0] & 0xF0) | 7); }},
        {"an empty type", [](PackedPosition& p) { p.pieces[0] = uint8_t(p.pieces[0] & 0xF0); }},
        // e1 is the 17th occupied square: its king made a queen.
        {"no white king", [](PackedPosition& p) { p.pieces[8] = uint8_t((p.pieces[8] & 0xF0) | queen); }},
        {"a hand past the bound", [](PackedPosition& p) { p.hands[black][0] = 17; }},
        {"a third side", [](PackedPosition& p) { p.sideToMove = 2; }},
        {"an en-passant square off the board", [](PackedPosition& p) { p.epSquare = 64; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        playLegalMoves(*b, "e2e4");
        const uint64_t key = b->hashKey;
        PackedPosition p = start;
        c.spoil(p);
        EXPECT_FALSE(unpackPosition(p, *b));
        EXPECT_EQ(b->hashKey, key);
        startGame(*b);
    }
}

// Four games on two workers: whole records, each a quiet legal position
// with its score and result, and one summary line as the only output.
TEST(Datagen, WritesTheQuietPositionsOfItsGames) {
    const EngineRun run = runDatagen({"-out", "F.kvd", "-games", "4", "-jobs", "2", "-nodes", "300", "-seed", "3"});
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const std::string bytes = run.file("F.kvd");
    ASSERT_GT(bytes.size(), 0u);
    ASSERT_EQ(bytes.size() % sizeof(PackedPosition), 0u);
    const std::vector<PackedPosition> records = recordsOf(bytes);
    checkRecords(records);
    ASSERT_EQ(run.outLines().size(), 1u) << run.out;
    EXPECT_EQ(run.outLines()[0].rfind("datagen: 4 games, " + std::to_string(records.size()) + " positions in ", 0), 0u)
        << run.out;
}

// One worker's games follow from the seed alone: the same seed twice gives
// the same file, another seed another one. A position limit cuts the file
// at that many records.
TEST(Datagen, TheSeedDecidesTheGames) {
    const std::vector<std::string> args = {"-out", "F.kvd", "-games", "3", "-nodes", "300"};
    auto withSeed = [&](const char* seed, std::vector<std::string> more = {}) {
        std::vector<std::string> all = args;
        all.insert(all.end(), {"-seed", seed});
        all.insert(all.end(), more.begin(), more.end());
        const EngineRun run = runDatagen(all);
        EXPECT_EQ(run.exitStatus, 0) << run.err;
        return run.file("F.kvd");
    };
    const std::string first = withSeed("3");
    ASSERT_GT(first.size(), 0u);
    EXPECT_EQ(withSeed("3"), first);
    EXPECT_NE(withSeed("4"), first);
    const std::string cut = withSeed("3", {"-positions", "5"});
    EXPECT_EQ(cut, first.substr(0, 5 * sizeof(PackedPosition)));
}

// Interrupted or told to end, the mode drops the games in play, keeps the
// finished ones whole, reports and succeeds.
TEST(Datagen, StopsCleanlyOnASignal) {
    for (int signalNumber : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signalNumber);
        const EngineRun run = runDatagen({"-out", "F.kvd", "-jobs", "2", "-nodes", "300"}, signalNumber, 1500);
        EXPECT_FALSE(run.timedOut);
        EXPECT_EQ(run.exitStatus, 0) << run.err;
        const std::string bytes = run.file("F.kvd");
        EXPECT_GT(bytes.size(), 0u);
        EXPECT_EQ(bytes.size() % sizeof(PackedPosition), 0u);
        checkRecords(recordsOf(bytes));
        EXPECT_NE(run.out.find("datagen: "), std::string::npos) << run.out;
    }
}

// A file of whole records is appended to; one that is not, or no regular
// file, is refused and left alone.
TEST(Datagen, AppendsOnlyToWholeRecords) {
    const std::string record(sizeof(PackedPosition), '\0');
    struct Case {
        const char* name;
        std::string before;
        int status;
    };
    const Case cases[] = {{"whole records", record, 0}, {"a cut record", record + "x", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EngineOptions options;
        options.args = {"datagen", "-out", "F.kvd", "-games", "1", "-nodes", "200"};
        options.files = {{"F.kvd", c.before}};
        options.prepare = placeOpenings;
        const EngineRun run = runEngine({}, options);
        EXPECT_EQ(run.exitStatus, c.status) << run.err;
        const std::string after = run.file("F.kvd");
        EXPECT_EQ(after.compare(0, c.before.size(), c.before), 0);
        if (c.status) EXPECT_EQ(after, c.before);
        else EXPECT_GT(after.size(), c.before.size());
    }
}

TEST(Datagen, RefusesWrongArguments) {
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* error;
    };
    const Case cases[] = {
        {{}, 2, "-out FILE is needed"},
        {{"-out", "F", "-jobs", "0"}, 2, "-jobs needs a count from 1 to 256, not \"0\""},
        {{"-out", "F", "-nodes", "many"}, 2, "-nodes needs a count"},
        {{"-out", "F", "-games", "-3"}, 2, "-games and -positions need a count"},
        {{"-out", "F", "-hours", "0"}, 2, "-hours needs a number above 0"},
        {{"-out", "F", "-random-plies", "8", "2"}, 2, "-random-plies needs MIN MAX"},
        {{"-out", "F", "-random-plies", "2"}, 2, "-random-plies needs a value"},
        {{"-out", "F", "-fast"}, 2, "-fast needs a value"},
        {{"-out", "F", "-fast", "1"}, 2, "unknown option \"-fast\""},
        {{"-out", "F", "-openings", "missing.txt"}, 1, "cannot read the openings file \"missing.txt\""},
        {{"-out", "openings"}, 1, "\"openings\" is not a regular file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        const EngineRun run = runDatagen(c.args);
        EXPECT_EQ(run.exitStatus, c.status);
        EXPECT_NE(run.err.find(c.error), std::string::npos) << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_EQ(run.file("F"), "");
    }
}

// Without the openings file where it is looked for, the mode says so.
TEST(Datagen, NamesTheMissingOpeningsFile) {
    EngineOptions options;
    options.args = {"datagen", "-out", "F"};
    const EngineRun run = runEngine({}, options);
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_NE(run.err.find("cannot read the openings file \"openings/crazyhouse.txt\""), std::string::npos) << run.err;
}

// A line of the openings file that is no legal play is named by its number.
TEST(Datagen, NamesABadOpeningLine) {
    EngineOptions options;
    options.args = {"datagen", "-out", "F", "-openings", "o.txt"};
    options.files = {{"o.txt", "# two openings\ne2e4 e7e5\ne2e4 e2e4\n"}};
    const EngineRun run = runEngine({}, options);
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_NE(run.err.find("line 3 of \"o.txt\": \"e2e4\" is no legal move there"), std::string::npos) << run.err;
}
