// The referee's boards: each carries the run's variant for the mate test,
// while the crazyhouse handlers play every run's moves and the referee
// passes a bughouse capture on itself.
#include <gtest/gtest.h>

#include <memory>

#include "arena/referee.h"
#include "common/flags.h"
#include "movegen/movegen.h"
#include "notation/notation.h"

TEST(Referee, BoardsReportTheRunsVariantAndKeepTheCrazyhouseHandlers) {
    struct Case {
        Variant variant;
        const char* lastMove;  // the fool's mate's queen move, blockable by a drop
    };
    const Case cases[] = {{Variant::crazyhouse, "Qh4#"}, {Variant::bughouse, "Qh4+"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(variantName(c.variant));
        // The game's flag says the other variant: the referee never reads it.
        gameControl.crazyhouseMode = c.variant == Variant::bughouse ? 1 : 0;
        setUpReferee(c.variant);
        auto b = std::make_unique<Board>();
        auto partner = std::make_unique<Board>();
        startArenaBoard(*b);
        startArenaBoard(*partner);
        EXPECT_EQ(b->variant(), c.variant);
        EXPECT_EQ(b->isBughouse(), c.variant == Variant::bughouse);
        EXPECT_EQ(b->makeHandler, crazyhouseMake);
        EXPECT_EQ(b->unmakeHandler, crazyhouseUnmake);
        Board* const passTo = c.variant == Variant::bughouse ? partner.get() : nullptr;
        std::string last;
        for (const char* text : {"f3", "e5", "g4", "Qh4"}) {
            const Move m = textToMove(*b, text);
            ASSERT_TRUE(isLegalMove(*b, m)) << text;
            last = sanText(*b, m);
            playArenaMove(*b, m, passTo);
        }
        EXPECT_EQ(last, c.lastMove);
        EXPECT_EQ(isCheckmate(*b), c.variant == Variant::crazyhouse ? 1 : 0);
        // A capture stays in the capturer's hand in crazyhouse and goes to
        // the partner's board in bughouse, to the other colour.
        startArenaBoard(*b);
        for (const char* text : {"e4", "d5"}) playArenaMove(*b, textToMove(*b, text), passTo);
        EXPECT_EQ(playArenaMove(*b, textToMove(*b, "exd5"), passTo), pawn);
        EXPECT_EQ(b->holdingCount(white, pawn), c.variant == Variant::crazyhouse ? 1 : 0);
        EXPECT_EQ(partner->holdingCount(black, pawn), c.variant == Variant::bughouse ? 1 : 0);
    }
    gameControl.crazyhouseMode = 1;
}
