// Reading an openings file: the forms a line takes, and one line naming the
// file and line for each kind of fault.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "arena/openings.h"
#include "arena/options.h"
#include "movegen/movegen.h"
#include "notation/notation.h"
#include "support/engine_process.h"

namespace {

// Writes the text unchanged, so line numbers in a test count from the start of its string, and
// returns the path that readOpenings takes and repeats in its messages.
std::string writeFile(const std::string& text) {
    const std::string path = makeTempDirectory() + "/openings.txt";
    FILE* f = std::fopen(path.c_str(), "w");
    std::fputs(text.c_str(), f);
    std::fclose(f);
    return path;
}

}  // namespace

TEST(Openings, LinesAreMovesOrFens) {
    setUpReferee(Variant::crazyhouse);
    const std::string path = writeFile(
        "# comment\n"
        "\n"
        "  e4 e5 Nf3 d7d6  \n"
        "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R[] w KQkq - 2 3\n"
        "e2e4 d7d5 e4d5 d8d5 P@d4 P@e4\n");
    std::vector<Opening> openings;
    ASSERT_EQ(readOpenings(path, Variant::crazyhouse, openings), "");
    ASSERT_EQ(openings.size(), 3u);
    EXPECT_EQ(openings[0].line, 3);
    // Moves are kept in the coordinate form, whatever form the file has.
    EXPECT_EQ(openings[0].moves[0], (std::vector<std::string>{"e2e4", "e7e5", "g1f3", "d7d6"}));
    // A FEN sets the start position and brings no moves, so code that walks moves[0] has to accept
    // an empty list.
    EXPECT_TRUE(openings[1].fromFen);
    EXPECT_TRUE(openings[1].moves[0].empty());
    // Both drops are legal because each side has taken a pawn by then: e4d5 gives White the one
    // for P@d4, d8d5 gives Black the one for P@e4.
    EXPECT_EQ(openings[2].moves[0].back(), "P@e4");
}

TEST(Openings, BughouseTakesOneListOrOnePerBoard) {
    setUpReferee(Variant::bughouse);
    // Board A's capture hands White's partner, Black on board B, a pawn to drop.
    const std::string path = writeFile("A: e4 d5 exd5 | B: e4 P@d5\ne4 e5\n");
    std::vector<Opening> openings;
    ASSERT_EQ(readOpenings(path, Variant::bughouse, openings), "");
    ASSERT_EQ(openings.size(), 2u);
    EXPECT_EQ(openings[0].moves[1], (std::vector<std::string>{"e2e4", "P@d5"}));
    // A line without board labels is one list that goes to both boards.
    EXPECT_EQ(openings[1].moves[0], openings[1].moves[1]);
    std::vector<Opening> none;
    // The square e6 is free, but neither board has seen a capture, so White has no pawn in hand
    // and the drop alone makes this line a fault.
    EXPECT_NE(readOpenings(writeFile("A: e4 | B: e4 e5 P@e6\n"), Variant::bughouse, none), "");
}

TEST(Openings, FaultsNameTheFileAndLine) {
    setUpReferee(Variant::crazyhouse);
    struct Case {
        const char* text;
        const char* fault;  // what follows "PATH:LINE: ", or the whole message after the path
    };
    const Case cases[] = {
        {"e4 e5\ne2e5\n", ":2: illegal move e2e5"},
        {"e4 e5 Qh5 Nc6 Bc4 Nf6 Qxf7 e6\n", ":1: the game is over after Qxf7"},
        {"hello world\n", ":1: illegal move hello"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR x KQkq -\n", ":1: not a FEN the engine reads: "},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1 e4\n", ":1: a FEN has at most six fields"},
        {"A: e4 | B: e4\n", ":1: \"A: ... | B: ...\" is for bughouse"},
        {"# nothing\n\n", " holds no opening"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string path = writeFile(c.text);
        std::vector<Opening> openings;
        const std::string error = readOpenings(path, Variant::crazyhouse, openings);
        EXPECT_NE(error.find(path), std::string::npos) << error;
        EXPECT_NE(error.find(c.fault), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos);
    }
    std::vector<Opening> openings;
    EXPECT_NE(readOpenings("/no/such/openings.txt", Variant::crazyhouse, openings).find("cannot read the openings file /no/such/openings.txt"),
              std::string::npos);
}

TEST(Openings, OrderUsesEachOpeningOnceARoundAndRepeatsWithTheSeed) {
    // Without shuffling the order wraps around: seven games over three openings take the indices i
    // % 3.
    EXPECT_EQ(openingOrder(3, 7, false, 1), (std::vector<int>{0, 1, 2, 0, 1, 2, 0}));
    const std::vector<int> order = openingOrder(50, 100, true, 42);
    EXPECT_EQ(order, openingOrder(50, 100, true, 42));
    EXPECT_NE(order, openingOrder(50, 100, true, 43));
    for (int round = 0; round < 2; ++round) {
        // Round 0 is entries 0 to 49, round 1 entries 50 to 99. Sorted, each must read 0 to 49, so
        // a skipped or doubled opening shows even though the order is shuffled.
        std::vector<int> seen(order.begin() + 50 * round, order.begin() + 50 * (round + 1));
        std::sort(seen.begin(), seen.end());
        for (int i = 0; i < 50; ++i) EXPECT_EQ(seen[size_t(i)], i);
    }
}

// The FEN that engines with setboard get reads back to the same position:
// hands, promoted pieces, castling rights, the en-passant square.
TEST(Openings, FenOfAPositionReadsBackTheSame) {
    setUpReferee(Variant::crazyhouse);
    const char* lines[] = {
        "e2e4 e7e5 g1f3 b8c6",                                    // both sides can castle
        "e2e4 d7d5 e4d5 d8d5 b1c3 d5a5 P@e4 P@e3",                // hands and drops
        "e2e4 a7a6 e4e5 d7d5",                                    // en passant on d6
        "g2g4 h7h5 g4h5 g8f6 h5h6 f6g8 h6g7 h8h7 g7f8q",          // a promoted queen
        "e2e4 e7e5 e1e2 e8e7",                                    // no castling left
    };
    for (const char* line : lines) {
        SCOPED_TRACE(line);
        Board played, read;
        startArenaBoard(played);
        startArenaBoard(read);
        const std::vector<std::string> moves = wordsOf(line);
        for (const std::string& text : moves) {
            // The text is read against the position reached so far, so moves have to be parsed and
            // played one at a time.
            const Move m = textToMove(played, text.c_str());
            ASSERT_TRUE(isLegalMove(played, m)) << text;
            playArenaMove(played, m, nullptr);
        }
        // The same 5 is passed for both FEN texts, so they can differ only through the boards.
        const std::string fen = fenText(played, 5);
        const std::vector<std::string> fields = wordsOf(fen);
        ASSERT_EQ(fields.size(), 6u) << fen;
        const char* fieldTexts[6];
        // These pointers lead into the strings of fields, which must stay alive and unchanged
        // until readFen has returned.
        for (size_t i = 0; i < 6; ++i) fieldTexts[i] = fields[i].c_str();
        PositionSetup setup;
        // Success is a null pointer here, not the empty string that readOpenings returns.
        ASSERT_EQ(readFen(fieldTexts, 6, setup), nullptr) << fen;
        setUpPosition(read, setup);
        EXPECT_EQ(fenText(read, 5), fen);
        EXPECT_EQ(read.hashKey, played.hashKey) << fen;
        // Only the promotion line has nine moves, so the count picks it out: its queen on f8 must
        // carry the promoted mark. Another line of nine moves in the table would be held to the
        // same check.
        if (moves.size() == 9) {
            EXPECT_NE(fen.find("Q~"), std::string::npos) << fen;
        }
    }
}

// The shipped files read without a fault, each with at least 200 openings.
TEST(Openings, ShippedFilesAreLegal) {
    const std::string dir = std::string(KV_TEST_DATA_DIR) + "/../../openings/";
    for (const auto& [file, variant] : {std::pair{"crazyhouse.txt", Variant::crazyhouse},
                                        std::pair{"bughouse.txt", Variant::bughouse}}) {
        SCOPED_TRACE(file);
        setUpReferee(variant);
        std::vector<Opening> openings;
        ASSERT_EQ(readOpenings(dir + file, variant, openings), "");
        EXPECT_GE(openings.size(), 200u);
        for (const Opening& o : openings) {
            // A FEN line has an empty moves[0] and would fail here, so the shipped files must
            // consist of move lists, four to ten moves long on the first board.
            EXPECT_GE(o.moves[0].size(), 4u);
            EXPECT_LE(o.moves[0].size(), 10u);
        }
    }
}
