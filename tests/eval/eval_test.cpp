#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "board/values.h"
#include "common/flags.h"
#include "eval/eval.h"
#include "eval/fixture.h"
#include "eval/nnue.h"
#include "movegen/movegen.h"
#include "support/board_check.h"
#include "support/positions.h"

namespace {

std::string breakdown(Board& b) {
    char text[128];
    evalBreakdown(b, text, sizeof text);
    return text;
}

using EvalTest = EvalFixture;

}  // namespace

TEST_F(EvalTest, StartPositionIsLevel) {
    startGame(gameBoard);
    EXPECT_EQ(eval(gameBoard, noPartnerNews), 0);
    EXPECT_EQ(centreControl(gameBoard), 0);
    EXPECT_EQ(kingDanger(gameBoard, white), kingDanger(gameBoard, black));
}

// Two bare kings, worked out square by square: White's zone d1..f3 gives a
// running total of 17, Black's a6..b8 one of 7 + 28 = 35 from the quarters.
TEST_F(EvalTest, BareKingsByHand) {
    setupPosition(gameBoard, "Ke1 ka8", white);
    EXPECT_EQ(centreControl(gameBoard), 25);
    EXPECT_EQ(kingDanger(gameBoard, white), 85);
    EXPECT_EQ(kingDanger(gameBoard, black), 35);
    EXPECT_EQ(handFactor(gameBoard, white), 2);
    EXPECT_EQ(eval(gameBoard, noPartnerNews), 25 + 2 * 35 - 2 * 85);
    gameBoard.setEngineColor(black);
    EXPECT_EQ(breakdown(gameBoard), "(M: +0 D: +0 C: -25 KW: +170 KB: -70 )");
    gameBoard.setEngineColor(white);
    EXPECT_EQ(breakdown(gameBoard), "(M: +0 D: +0 C: +25 KW: -170 KB: +70 )");
}

TEST_F(EvalTest, SideToMoveOnlyNegates) {
    startGame(gameBoard);
    ASSERT_EQ(playLegalMoves(gameBoard, "e2e4 d7d5 e4d5 d8d5 b1c3 d5a5 d2d4 P@e4"), "");
    const int forWhite = eval(gameBoard, noPartnerNews);
    EXPECT_NE(forWhite, 0);
    gameBoard.setSideToMove(black);
    EXPECT_EQ(eval(gameBoard, noPartnerNews), -forWhite);
}

TEST_F(EvalTest, HandFactorRunsFromTwoToTwelve) {
    struct Case {
        int pawns, rooks, bishops, queens;
        int factor;
    };
    const Case cases[] = {
        {0, 0, 0, 0, 2}, {1, 0, 0, 0, 3}, {0, 4, 0, 0, 12}, {0, 3, 1, 0, 11}, {0, 0, 0, 3, 12}, {16, 0, 0, 0, 12},
    };
    for (const Case& c : cases) {
        startGame(gameBoard);
        gameBoard.setHoldingCount(black, pawn, c.pawns);
        gameBoard.setHoldingCount(black, rook, c.rooks);
        gameBoard.setHoldingCount(black, bishop, c.bishops);
        gameBoard.setHoldingCount(black, queen, c.queens);
        EXPECT_EQ(handFactor(gameBoard, black), c.factor) << c.pawns << c.rooks << c.bishops << c.queens;
        EXPECT_EQ(handFactor(gameBoard, white), 2);
    }
}

TEST_F(EvalTest, KingDangerIsNeverNegative) {
    // Zone squares covered twice and attacked never give relief past zero.
    setupPosition(gameBoard, "Kg1 Rf1 Rh1 Qg2 Bf3 Nh3 Pf2 Ph2 ka8", white);
    EXPECT_EQ(kingDanger(gameBoard, white), 0);
    // Random games: the term stays at or above zero in every position met.
    startGame(gameBoard);
    seedRandom(7);
    for (int ply = 0; ply < 200; ++ply) {
        Move moves[moveListSize];
        const int n = legalMoves(gameBoard, moves);
        if (n == 0) break;
        gameBoard.makeMove(moves[drawRandom() % n]);
        for (Color c : {white, black}) ASSERT_GE(kingDanger(gameBoard, c), 0) << "ply " << ply;
    }
}

TEST_F(EvalTest, HandGapTermOnlyWhilePiecesMayArrive) {
    struct Case {
        bool bughouse;
        bool sitting, saidGo;
        bool whiteRook;  // white holds a rook, both hands otherwise empty
        int term;
    };
    const Case cases[] = {
        {false, false, false, true, 0},
        {true, true, false, true, 0},
        {true, false, true, true, 0},
        {true, false, false, false, 0},    // both hands empty: the terms cancel
        {true, false, false, true, 200},   // black lacks the rook white holds
    };
    for (const Case& c : cases) {
        startGame(gameBoard, c.bughouse);
        const PartnerContext partner{c.sitting, c.saidGo};
        if (c.whiteRook) gameBoard.setHoldingCount(white, rook, 1);
        EXPECT_EQ(handGapTerm(gameBoard, partner), c.term) << c.bughouse << c.sitting << c.saidGo << c.whiteRook;
    }
    // The term counts for White and so joins eval with the side's sign.
    startGame(gameBoard, true);
    gameBoard.setHoldingCount(white, rook, 1);
    const int withTerm = eval(gameBoard, noPartnerNews);
    EXPECT_EQ(withTerm - eval(gameBoard, PartnerContext{true, false}), 200);
}

// A bughouse board whose White holds the rook, knight and pawn Black lacks:
// the hand gap and the promised pieces count only while the partner may
// still send, so each evaluation scores it by what the partner said. The
// scores are those the evaluations gave when they read the partnership's
// flags themselves.
TEST_F(EvalTest, TheSameBughouseBoardScoresByThePartnersNews) {
    nnue::loadBuiltinNet();
    ASSERT_TRUE(nnue::netLoaded());
    auto b = std::make_unique<Board>();
    ASSERT_TRUE(setFen(*b, "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R b KQkq - 0 1", true));
    for (PieceType t : {rook, knight, pawn}) ASSERT_EQ(b->setHoldingCount(white, t, 1), 0);
    struct Case {
        const char* news;
        PartnerContext partner;
        int classic, modern, bughouseOnly, handGap;
    };
    const Case cases[] = {
        {"neither", {false, false}, -984, -941, -411, 492},
        {"sitting", {true, false}, -492, -741, -212, 0},
        {"said go", {false, true}, -492, -741, -212, 0},
    };
    // The net's own score is the partner's news aside: only the bughouse
    // terms added to it change, whichever net is built in.
    auto stack = std::make_unique<nnue::AccumulatorStack>();
    stack->reset(*b);
    const int netAlone = stack->evaluate(*b, cases[0].partner) - cases[0].bughouseOnly;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.news);
        stack->reset(*b);
        EXPECT_EQ(eval(*b, c.partner), c.classic);
        EXPECT_EQ(evaluateModern(*b, c.partner), c.modern);
        EXPECT_EQ(bughouseOnlyTerms(*b, c.partner), c.bughouseOnly);
        EXPECT_EQ(stack->evaluate(*b, c.partner), netAlone + c.bughouseOnly);
        EXPECT_EQ(handGapTerm(*b, c.partner), c.handGap);
    }
    // The same board under the crazyhouse rules hears no partner.
    b->setVariant(Variant::crazyhouse);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.news);
        EXPECT_EQ(eval(*b, c.partner), eval(*b, noPartnerNews));
        EXPECT_EQ(evaluateModern(*b, c.partner), evaluateModern(*b, noPartnerNews));
        EXPECT_EQ(bughouseOnlyTerms(*b, c.partner), 0);
    }
}

// What the partner asks of this board's captures moves the engine side's
// score by a fixed amount per piece: each enemy piece of a needed type
// counts against it until taken, each own piece of a refused type for it
// (on the board or in hand). Crazyhouse has no partner to ask.
TEST_F(EvalTest, ThePartnersWishesWeighPiecesForTheEngineSide) {
    nnue::loadBuiltinNet();
    auto b = std::make_unique<Board>();
    // White: a queen and a knight in hand; Black: two knights, a queen.
    ASSERT_TRUE(setFen(*b, "3qk3/ppp2ppp/2n5/8/4n3/8/PPP2PPP/3QK3[N] w - - 0 1", true));
    constexpr uint8_t knights = 1 << knight, queens = 1 << queen;
    struct Case {
        const char* wish;
        Color engine;
        uint8_t needs, refuses;
        int whiteGain;  // for White, over no wishes
    };
    const Case cases[] = {
        {"white needs knights", white, knights, 0, -200},
        {"white refuses queens", white, 0, queens, 100},
        {"white needs queens, refuses knights", white, queens, knights, -100 + 100},
        {"black needs knights", black, knights, 0, 100},
        {"black refuses queens", black, 0, queens, -100},
    };
    auto stack = std::make_unique<nnue::AccumulatorStack>();
    for (Color mover : {white, black}) {
        b->setSideToMove(mover);
        const int sign = whiteSign(mover);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.wish) + (mover == white ? ", white to move" : ", black to move"));
            b->setEngineColor(c.engine);
            PartnerContext partner;
            partner.needs = c.needs;
            partner.refuses = c.refuses;
            EXPECT_EQ(evaluateModern(*b, partner) - evaluateModern(*b, noPartnerNews), sign * c.whiteGain);
            stack->reset(*b);
            const int withWish = stack->evaluate(*b, partner);
            stack->reset(*b);
            EXPECT_EQ(withWish - stack->evaluate(*b, noPartnerNews), sign * c.whiteGain);
            EXPECT_EQ(eval(*b, partner), eval(*b, noPartnerNews));
        }
    }
    b->setVariant(Variant::crazyhouse);
    PartnerContext all;
    all.needs = all.refuses = 0x3e;
    EXPECT_EQ(evaluateModern(*b, all), evaluateModern(*b, noPartnerNews));
}

TEST_F(EvalTest, BreakdownOfAMatedSide) {
    startGame(gameBoard);
    ASSERT_EQ(playLegalMoves(gameBoard, "f2f3 e7e5 g2g4 d8h4"), "");
    EXPECT_EQ(breakdown(gameBoard), "#");
}
