/*
 * Pins down the hash keys of a position, from the raw random draws to keys compared across whole
 * move sequences. A seeded generator fills global tables of piece, hand, en passant and castling
 * keys. A new board combines some of them into its starting key, and hand changes then toggle
 * single entries by exclusive or. The generator's state is shared between the tests and the first
 * one reseeds it, so the fixed values expected later must not depend on where earlier draws left
 * it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>

#include "board/bittables.h"
#include "board/values.h"
#include "support/board_check.h"

namespace {

// Runs during static initialization, ahead of the test bodies, so a filtered run has it too. Only
// the first test asserts the result.
const bool tablesReady = prepareBoardTables();

}  // namespace

TEST(Keys, GeneratorIsTheRuntimesLinearCongruence) {
    ASSERT_TRUE(tablesReady);
    // Worked for seed 1: 1 * 214013 + 2531011 = 2745024, and shifting that right by 16 bits gives
    // 41, the first draw.
    seedRandom(1);
    EXPECT_EQ(drawRandom(), 41);
    EXPECT_EQ(drawRandom(), 18467);
    EXPECT_EQ(drawRandom(), 6334);
    EXPECT_EQ(drawRandom(), 26500);
}

// Values worked out by hand from seed 80180 and the fixed order of the
// tables; learn files written by earlier runs depend on them.
TEST(Keys, FixedSeedGivesTheSameKeysEveryRun) {
    auto first = startBoard(true);
    EXPECT_EQ(pieceKey[white][pawn][0], 0x7ef0409f3d4a4a94ull);
    EXPECT_EQ(holdingKey[black][queen][16], 0x0a5d1fce53e240e0ull);
    EXPECT_EQ(epKey[noEpSquare], 0x1192378e72416ba8ull);
    EXPECT_EQ(castleKey[black][0], 0x340f0ba40856235eull);
    EXPECT_EQ(first->hashKey, 0xdff2b3838d4147f1ull);
    // Moves the shared generator on: the next board must still start from the same key, and in the
    // other mode as well.
    for (int i = 0; i < 1000; ++i) drawRandom();
    auto second = startBoard(false);
    EXPECT_EQ(second->hashKey, first->hashKey);
    ASSERT_EQ(playMoves(*first, "e2e4 d7d5 e4d5 g8f6"), "");
    ASSERT_EQ(playMoves(*second, "e2e4 d7d5 e4d5 g8f6"), "");
    first->newGame();
    EXPECT_EQ(first->hashKey, 0xdff2b3838d4147f1ull);
    // Keys never carry the top bit of a 16-bit part.
    for (Square s = 0; s < 64; ++s) EXPECT_EQ(pieceKey[black][king][s] & 0x8000800080008000ull, 0u);
    // An empty square contributes nothing to a key.
    for (Square s = 0; s < 64; ++s) EXPECT_EQ(pieceKey[white][noPiece][s], 0u);
}

// Every entry of every key table, drawn again here in the documented order
// with the generator written out: a swap of two draws that leaves the
// starting key alone (the four castling keys enter it together) still shows.
TEST(Keys, EveryTableFollowsTheDrawOrder) {
    auto b = startBoard(true);
    uint32_t state = 80180;
    auto draw = [&state]() -> uint64_t {
        state = state * 214013u + 2531011u;
        // The state wraps at 32 bits. Only bits 16 to 30 are returned, so each draw has 15 bits
        // and the top bit of each 16-bit part of a key stays clear.
        return (state >> 16) & 0x7FFF;
    };
    auto nextKey = [&draw]() {
        // Separate declarators fix the order of the four draws. Calls inside one or-expression
        // could be evaluated in any order and mix up the parts.
        uint64_t r1 = draw(), r2 = draw(), r3 = draw(), r4 = draw();
        return r1 << 48 | r2 << 32 | r3 << 16 | r4;
    };
    for (Color c = white; c <= black; ++c)
        for (PieceType t = pawn; t <= king; ++t)
            for (Square s = 0; s < 64; ++s) ASSERT_EQ(pieceKey[c][t][s], nextKey()) << c << " " << t << " " << s;
    // The king and the count 0 draw keys too, although setHoldingCount refuses a king. Leaving
    // them out would shift all the draws that follow.
    for (Color c = white; c <= black; ++c)
        for (PieceType t = pawn; t <= king; ++t)
            for (int n = 0; n <= 16; ++n) ASSERT_EQ(holdingKey[c][t][n], nextKey()) << c << " " << t << " " << n;
    for (int i = 0; i < 66; ++i) ASSERT_EQ(epKey[i], nextKey()) << i;
    // Index 1 is drawn before index 0, so this part does not follow index order.
    const int kingSide = 1, queenSide = 0;
    for (Color c = white; c <= black; ++c) {
        EXPECT_EQ(castleKey[c][kingSide], nextKey()) << c;
        EXPECT_EQ(castleKey[c][queenSide], nextKey()) << c;
    }
    // These entries use up no draws and stay zero.
    for (Color c = white; c <= black; ++c) {
        for (Square s = 0; s < 64; ++s) EXPECT_EQ(pieceKey[c][noPiece][s], 0u);
        for (int n = 0; n <= 16; ++n) EXPECT_EQ(holdingKey[c][noPiece][n], 0u);
    }
}

TEST(Keys, StartingKeyIsAWrappingSum) {
    auto b = startBoard(true);
    uint64_t sum = 0, exclusive = 0;
    for (Color c = white; c <= black; ++c) {
        for (Bitboard pieces = b->colorBits[c]; pieces;) {
            Square s = popLowest(pieces);
            sum += pieceKey[c][b->pieceOn(s)][s];
            exclusive ^= pieceKey[c][b->pieceOn(s)][s];
        }
    }
    // All four castling keys go in by exclusive or, after the piece keys have been added modulo
    // 2^64. The nonzero epKey[noEpSquare] is not part of the starting key.
    uint64_t castles = castleKey[white][0] ^ castleKey[white][1] ^ castleKey[black][0] ^ castleKey[black][1];
    EXPECT_EQ(countBits(b->occupied()), 32);
    EXPECT_EQ(b->hashKey, sum ^ castles);
    // Addition carries between bits and exclusive or does not (1 + 1 is 2, 1 ^ 1 is 0), so this
    // shows that the two ways really differ for these tables.
    EXPECT_NE(b->hashKey, exclusive ^ castles);
}

TEST(Keys, SetHoldingCountTogglesTheKeysOfTheChangedCounts) {
    struct Case { int from, to; uint64_t (*change)(); };
    // A hand of n pieces holds the keys of counts 1 to n together, so a change toggles each count
    // it crosses. From 3 to 1 that is keys 3 and 2, while key 1 stays in; the key of count 0 never
    // takes part.
    const Case cases[] = {
        {2, 3, [] { return holdingKey[white][pawn][3]; }},
        {3, 1, [] { return holdingKey[white][pawn][3] ^ holdingKey[white][pawn][2]; }},
        {2, 2, [] { return uint64_t(0); }},
        {0, 2, [] { return holdingKey[white][pawn][1] ^ holdingKey[white][pawn][2]; }},
        {16, 0, [] {
             uint64_t all = 0;
             for (int n = 1; n <= 16; ++n) all ^= holdingKey[white][pawn][n];
             return all;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " to " + std::to_string(c.to));
        auto b = startBoard(false);
        ASSERT_EQ(b->setHoldingCount(white, pawn, c.from), 0);
        // Taken after the first count is set, so only the second change is measured.
        uint64_t key = b->hashKey;
        int material = b->materialSum;
        ASSERT_EQ(b->setHoldingCount(white, pawn, c.to), 0);
        EXPECT_EQ(b->hashKey, key ^ c.change());
        EXPECT_EQ(b->materialSum, material + (c.to - c.from) * engineSettings.board.pieceValue[pawn]);
        EXPECT_EQ(b->holdingCount(white, pawn), c.to);
        EXPECT_EQ(checkBoard(*b), "");
    }
    // Black's hand counts against White.
    auto b = startBoard(true);
    ASSERT_EQ(b->setHoldingCount(black, knight, 2), 0);
    EXPECT_EQ(b->materialSum, -2 * engineSettings.board.pieceValue[knight]);
    EXPECT_EQ(checkBoard(*b), "");
}

TEST(Keys, CountsWithoutAKeyAreRefusedOrLeaveTheKeyAlone) {
    auto b = startBoard(false);
    ASSERT_EQ(b->setHoldingCount(white, queen, 3), 0);
    uint64_t key = b->hashKey;
    int material = b->materialSum;
    struct Case { Color c; PieceType t; int count; };
    // Counts run from 0 to 16, and neither a king nor noPiece can be held. Type 7 and colour 2 lie
    // just past the last valid index.
    const Case refused[] = {{white, queen, 17}, {white, queen, -1}, {white, king, 1},
                            {white, noPiece, 1}, {black, 7, 1},   {2, pawn, 1}};
    for (const auto& c : refused) {
        EXPECT_EQ(b->setHoldingCount(c.c, c.t, c.count), -1);
        EXPECT_EQ(b->hashKey, key);
        EXPECT_EQ(b->materialSum, material);
        EXPECT_EQ(b->holdingCount(white, queen), 3);
    }
    // A seventeenth piece added by the search's hand bookkeeping has no key
    // to toggle; dropping it again leaves the board sound.
    ASSERT_EQ(b->setHoldingCount(white, pawn, 16), 0);
    key = b->hashKey;
    b->addToHoldings(white, pawn, UpdateKey::yes);
    EXPECT_EQ(b->holdingCount(white, pawn), 17);
    EXPECT_EQ(b->hashKey, key);
    EXPECT_EQ(checkBoard(*b), "");
    // The two drops take the hand from 17 to 16, which has no key to toggle, and then to 15, which
    // toggles key 16. The three unmakes must retrace this exactly.
    ASSERT_EQ(playMoves(*b, "P@e4 e7e6 P@d4"), "");
    EXPECT_EQ(b->holdingCount(white, pawn), 15);
    b->unmakeMove();
    b->unmakeMove();
    b->unmakeMove();
    EXPECT_EQ(b->holdingCount(white, pawn), 17);
    EXPECT_EQ(b->hashKey, key);
    // The old count may be above 16 even though a new one may not: only keys 16 down to 1 are
    // toggled here.
    ASSERT_EQ(b->setHoldingCount(white, pawn, 0), 0);
    EXPECT_EQ(checkBoard(*b), "");
}

TEST(Keys, AddToHoldingsCountsTheHandAndTogglesOnRequest) {
    auto b = startBoard(false);
    uint64_t key = b->hashKey;
    b->addToHoldings(black, bishop, UpdateKey::yes);
    EXPECT_EQ(b->hashKey, key ^ holdingKey[black][bishop][1]);
    EXPECT_EQ(b->materialSum, -engineSettings.board.pieceValue[bishop]);
    b->addToHoldings(black, bishop, UpdateKey::no);
    EXPECT_EQ(b->holdingCount(black, bishop), 2);
    EXPECT_EQ(b->hashKey, key ^ holdingKey[black][bishop][1]);
    EXPECT_EQ(b->materialSum, -2 * engineSettings.board.pieceValue[bishop]);
    // The second bishop was counted without toggling key 2, so the hash key lags behind the hand
    // and is left out of the check.
    EXPECT_EQ(checkBoard(*b, skipKey), "");
}

TEST(Keys, TranspositionsShareAKey) {
    struct Case { bool crazyhouse; const char* first; const char* second; };
    // The third pair reaches one position in 7 and 9 plies, with the same hands. In the last pair
    // the pieces return to the same squares, but the first line has moved both kings and lost the
    // castling rights, so its keys must differ.
    const Case cases[] = {
        {true, "g1f3 g8f6 b1c3 b8c6", "b1c3 b8c6 g1f3 g8f6"},
        {true, "g1f3 d7d5 e2e4 d5e4", "e2e4 d7d5 g1f3 d5e4"},
        {true, "e2e4 d7d5 e4d5 d8d5 b1c3 d5a5 P@e4", "b1c3 d7d5 e2e4 d5e4 c3e4 d8d5 e4c3 d5a5 P@e4"},
        {false, "e2e4 e7e5 e1e2 e8e7 e2e1 e7e8", "e2e4 e7e5 g1f3 g8f6 f3g1 f6g8"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        auto a = startBoard(c.crazyhouse);
        auto b = startBoard(c.crazyhouse);
        ASSERT_EQ(playMoves(*a, c.first), "");
        ASSERT_EQ(playMoves(*b, c.second), "");
        bool samePosition = std::equal(std::begin(a->mailbox), std::end(a->mailbox), std::begin(b->mailbox)) &&
                            a->colorBits[white] == b->colorBits[white] &&
                            std::equal(&a->holdings[0][0], &a->holdings[0][0] + 14, &b->holdings[0][0]) &&
                            a->epSquare == b->epSquare;
        bool sameRights = std::equal(&a->castleRights[0][0], &a->castleRights[0][0] + 4, &b->castleRights[0][0]);
        // Guards the move lists themselves: if they did not transpose, comparing keys would prove
        // nothing.
        ASSERT_TRUE(samePosition);
        // Checks both directions: equal rights need equal keys, and different rights need
        // different ones.
        EXPECT_EQ(a->hashKey == b->hashKey, sameRights);
    }
}
