/*
 * Checks the state newGame leaves behind, the small setters and the independence of copied boards.
 * expectStartingPosition holds the full description of a new game; it is applied to fresh boards
 * and to boards that were first played on and altered, so a field newGame forgets to reset shows
 * up. The move history, the variant and its handlers are meant to survive the reset.
 */
#include <gtest/gtest.h>

#include <memory>

#include "io/io.h"
#include "support/board_check.h"

namespace {

const bool tablesReady = prepareBoardTables();

Square sq(const char* name) { return squareNamed(name); }

void expectStartingPosition(const Board& b) {
    EXPECT_EQ(b.ply, 1);
    EXPECT_EQ(b.sideToMove, white);
    EXPECT_EQ(b.epSquare, noEpSquare);
    EXPECT_EQ(b.engineColor, black);
    for (Color c = white; c <= black; ++c) {
        EXPECT_EQ(b.castleRights[c][0], 1);
        EXPECT_EQ(b.castleRights[c][1], 1);
        EXPECT_EQ(b.clockMs[c], 60000);
        for (PieceType t = noPiece; t <= king; ++t) EXPECT_EQ(b.holdings[c][t], 0);
    }
    // With file * 8 + rank, e1 is 4 * 8 + 0 = 32 and e8 is 4 * 8 + 7 = 39.
    EXPECT_EQ(b.kingSquare[white], 32);
    EXPECT_EQ(b.kingSquare[black], 39);
    EXPECT_EQ(b.promotedBits, 0u);
    EXPECT_EQ(b.materialSum, 0);
    EXPECT_EQ(b.placementSum, 0);
    // A byte of the bitboard is one file, lowest bit first rank. White's ranks 1 and 2 are bits 0
    // and 1, giving 03 per file; black's ranks 7 and 8 are bits 6 and 7, giving C0.
    EXPECT_EQ(b.colorBits[white], 0x0303030303030303ull);
    EXPECT_EQ(b.colorBits[black], 0xC0C0C0C0C0C0C0C0ull);
    EXPECT_EQ(b.pieceOn(sq("d1")), queen);
    EXPECT_EQ(b.pieceOn(sq("g8")), knight);
    EXPECT_EQ(b.pieceOn(sq("c7")), pawn);
    EXPECT_EQ(b.pieceOn(sq("e4")), noPiece);
    EXPECT_EQ(checkBoard(b), "");
}

}  // namespace

TEST(NewGame, SetsUpTheStartingPosition) {
    ASSERT_TRUE(tablesReady);
    for (bool crazyhouse : {true, false}) {
        auto b = startBoard(crazyhouse);
        expectStartingPosition(*b);
        EXPECT_EQ(b->makeHandler, crazyhouse ? crazyhouseMake : bughouseMake);
        EXPECT_EQ(b->variant(), crazyhouse ? Variant::crazyhouse : Variant::bughouse);
        // The variant alone changes; the handlers stay.
        b->setVariant(crazyhouse ? Variant::bughouse : Variant::crazyhouse);
        EXPECT_EQ(b->isBughouse(), crazyhouse);
        EXPECT_EQ(b->makeHandler, crazyhouse ? crazyhouseMake : bughouseMake);
        EXPECT_EQ(b->unmakeHandler, crazyhouse ? crazyhouseUnmake : bughouseUnmake);
    }
}

TEST(NewGame, ResetsAPlayedGameButKeepsRulesAndHistory) {
    auto b = startBoard(false);
    ASSERT_EQ(b->setHoldingCount(white, queen, 2), 0);
    ASSERT_EQ(b->setHoldingCount(black, pawn, 16), 0);
    ASSERT_EQ(playMoves(*b, "e2e4 d7d5 e4d5 P@e4 Q@e2 g8f6 e2e4"), "");
    // This and the next three lines move further fields away from their starting values, so that
    // the reset has something to undo.
    b->addToHoldings(black, pawn, UpdateKey::yes);
    b->setEngineColor(white);
    b->setClock(white, 1234);
    b->setSideToMove(black);
    // Ply starts at 1, so entry 2 is black's first move, d7d5.
    Move second = b->moveHistory[2];

    // The turn start is read from the clock inside newGame, so it can only be bounded by a reading
    // on either side.
    long long before = nowMs();
    b->newGame();
    long long after = nowMs();
    expectStartingPosition(*b);
    EXPECT_EQ(b->makeHandler, bughouseMake);
    EXPECT_EQ(b->unmakeHandler, bughouseUnmake);
    EXPECT_TRUE(b->isBughouse());
    EXPECT_EQ(b->moveHistory[2], second);
    EXPECT_GE(b->turnStartMs, double(before));
    EXPECT_LE(b->turnStartMs, double(after));

    // An equal key shows that no term from the hands, drops or moves of the old game was left in
    // it.
    auto fresh = startBoard(false);
    EXPECT_EQ(b->hashKey, fresh->hashKey);
}

TEST(NewGame, CrazyhouseGameWithPromotionsStartsClean) {
    auto b = startBoard(true);
    ASSERT_EQ(playMoves(*b, "h2h4 g7g5 h4g5 g8f6 g5g6 f6e4 g6g7 e4c5 g7h8q"), "");
    ASSERT_NE(b->promotedBits, 0u);
    b->newGame();
    expectStartingPosition(*b);
}

TEST(Setters, SideClockColourAndCheckFlag) {
    auto b = startBoard(true);
    ASSERT_EQ(playMoves(*b, "e2e4"), "");
    uint64_t key = b->hashKey;
    b->setSideToMove(white);
    EXPECT_EQ(b->toMove(), white);
    EXPECT_EQ(b->epSquare, noEpSquare);
    // The en passant square e3 is cleared but its key term stays, the same behaviour as for a null
    // move.
    EXPECT_EQ(b->hashKey, key);
    b->setClock(black, 4321);
    EXPECT_EQ(b->clock(black), 4321);
    EXPECT_EQ(b->clock(white), 60000);
    b->setEngineColor(white);
    EXPECT_EQ(b->getEngineColor(), white);
    b->setInCheckAt(1);
    EXPECT_EQ(b->inCheckAt[b->ply], 1);
    b->setInCheckAt(0);
    EXPECT_EQ(b->inCheckAt[b->ply], 0);
}

TEST(Setters, SearchingACopyLeavesTheGameAlone) {
    auto game = startBoard(true);
    ASSERT_EQ(playMoves(*game, "e2e4 d7d5 e4d5 g8f6"), "");
    auto saved = std::make_unique<Board>();
    game->copyTo(*saved);
    auto search = std::make_unique<Board>();
    game->copyTo(*search);
    EXPECT_EQ(compareBoards(*game, *search), "");
    // Captures, drops and a null move touch most of the board state, so storage shared between the
    // copy and the game would make the comparison below fail.
    ASSERT_EQ(playMoves(*search, "P@e6 f7e6 d5e6 P@d4"), "");
    search->makeNullMove();
    EXPECT_EQ(compareBoards(*saved, *game), "");
    EXPECT_EQ(checkBoard(*game), "");
}
