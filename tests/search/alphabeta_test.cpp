#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "board/settings.h"
#include "common/flags.h"
#include "eval/eval.h"
#include "notation/notation.h"
#include "search/engine.h"
#include "search/search.h"
#include "search/search_fixture.h"
#include "support/board_check.h"
#include "support/positions.h"
#include "tables/tt.h"

namespace {

// The root moves searched one by one with the full window, as the root
// search does at an iteration.
struct RootResult {
    int score;
    Move move;
};

RootResult searchRoot(int iteration) {
    Move moves[moveListSize];
    const int n = legalMoves(engineSearch.main.board, moves);
    RootResult best{-infiniteScore, noMove};
    for (int i = 0; i < n; ++i) {
        engineSearch.main.board.makeMove(moves[i]);
        const int score =
            -alphaBeta(engineSearch.main, -infiniteScore, -best.score, onePly * (iteration - 1) - onePly, 1, NullMove::allowed);
        engineSearch.main.board.unmakeMove();
        if (score > best.score) best = {score, moves[i]};
    }
    return best;
}

std::string text(Move m) {
    char t[8];
    moveToText(m, t);
    return t;
}

const char* const backRankMate = "Ke1 Ra1 kg8 pf7 pg7 ph7";
const char* const backRankChecked = "Ke1 Ra8 kg8 pf7 pg7 ph7";
const char* const smotheredMate = "Ke1 Nd6 kh8 rg8 pg7 ph7";

}  // namespace

TEST_F(SearchTest, MateInOneBelowTheRoot) {
    setupPosition(gameBoard, backRankMate, white);
    startSearch(3);
    const RootResult r = searchRoot(3);
    EXPECT_EQ(r.score, 29990);
    EXPECT_EQ(text(r.move), "a1a8");
}

TEST_F(SearchTest, BughouseMateWithoutARookInHandIsWorthLess) {
    setupPosition(gameBoard, smotheredMate, white, true);
    gameBoard.setHoldingCount(white, knight, 1);
    gameBoard.setHoldingCount(white, pawn, 1);
    partnership.partnerSitting = 0;
    startSearch(3);
    EXPECT_EQ(searchRoot(3).score, 29790);
}

TEST_F(SearchTest, NoMoveInCheck) {
    struct Case {
        const char* pieces;
        bool bughouse;
        int score;
    };
    const Case cases[] = {
        {backRankChecked, false, -29990},
        {backRankChecked, true, awaitingPieceScore},  // a dropped piece could block on b8..f8
        {"Ke1 Nf7 kh8 rg8 pg7 ph7", true, -29990},    // a knight's check cannot be blocked
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pieces);
        setupPosition(gameBoard, c.pieces, black, c.bughouse);
        partnership.partnerSitting = 1;  // no bonus: the partner's pieces will not come
        startSearch(3);
        EXPECT_EQ(alphaBeta(engineSearch.main, -infiniteScore, infiniteScore, 8, 1, NullMove::allowed), c.score);
    }
}

TEST_F(SearchTest, ExactTableHitEndsTheNode) {
    startGame(gameBoard);
    startSearch(3);
    mainTable.store(engineSearch.main.board, 40, makeMoveWord(squareAt(4, 1), squareAt(4, 3), pawn), 123, -infiniteScore,
                    infiniteScore);
    const Move sentinel = 0x123456;
    engineSearch.main.moves[1][0] = sentinel;
    auto history = std::make_unique<uint64_t[]>(sizeof engineSearch.main.history.counts / sizeof(uint64_t));
    std::memcpy(history.get(), engineSearch.main.history.counts, sizeof engineSearch.main.history.counts);

    EXPECT_EQ(alphaBeta(engineSearch.main, -infiniteScore, infiniteScore, 8, 1, NullMove::allowed), 123);
    EXPECT_EQ(engineSearch.main.counters.searches, 1u);
    EXPECT_EQ(engineSearch.main.counters.hashHits, 1u);
    EXPECT_EQ(engineSearch.main.moves[1][0], sentinel);
    EXPECT_EQ(std::memcmp(history.get(), engineSearch.main.history.counts, sizeof engineSearch.main.history.counts), 0);
}

TEST_F(SearchTest, SearchLeavesTheBoardAsItFoundIt) {
    for (bool bughouse : {false, true}) {
        startGame(gameBoard, bughouse);
        ASSERT_EQ(playLegalMoves(gameBoard, "e2e4 e7e5 g1f3 b8c6 f1c4 g8f6 f3g5 d7d5 e4d5 f6d5"), "");
        gameBoard.setHoldingCount(white, knight, 1);
        gameBoard.setHoldingCount(black, pawn, 2);
        startSearch(7);
        auto before = std::make_unique<Board>();
        engineSearch.main.board.copyTo(*before);
        const int score = searchRoot(7).score;
        EXPECT_GT(score, -mateBound);
        EXPECT_LT(score, mateBound);
        // Each node notes its check and capture gain for the moves below it.
        std::memcpy(before->inCheckAt, engineSearch.main.board.inCheckAt, sizeof before->inCheckAt);
        std::memcpy(before->bestCaptureGain, engineSearch.main.board.bestCaptureGain, sizeof before->bestCaptureGain);
        EXPECT_EQ(compareBoards(*before, engineSearch.main.board), "");
        EXPECT_GT(engineSearch.main.counters.searches, 1000u);
    }
}

TEST_F(SearchTest, NullMoveOffMeansNoNullMoveAnywhere) {
    // A null move leaves no-move in the history at its ply, and nothing
    // else writes that there. Two queens up, White's null move cuts at once
    // at a narrow window, so with the null move on the mark stays.
    auto marksLeft = [this](bool wide) {
        if (wide) {
            startGame(gameBoard);
            EXPECT_EQ(playLegalMoves(gameBoard, "e2e4 e7e5 g1f3 b8c6 f1c4 g8f6 d2d4 e5d4"), "");
        } else {
            setupPosition(gameBoard, "Ke1 Qd1 Qa1 ke8 pa7 pb7", white);
        }
        startSearch(8);
        const int root = engineSearch.main.board.ply;
        for (int p = root; p < root + maxSearchPly + 1; ++p) engineSearch.main.board.moveHistory[p] = 0;
        if (wide) searchRoot(8);
        else alphaBeta(engineSearch.main, -100, -99, 24, 1, NullMove::allowed);
        int found = 0;
        for (int p = root; p < root + maxSearchPly + 1; ++p) found += engineSearch.main.board.moveHistory[p] == noMove;
        return found;
    };
    engineSettings.search.nullReduction = defaultNullReduction;
    EXPECT_GT(marksLeft(false), 0);
    engineSettings.search.nullReduction = 0;
    EXPECT_EQ(marksLeft(false), 0);
    EXPECT_EQ(marksLeft(true), 0);
    EXPECT_GT(engineSearch.main.counters.searches, 10000u);
}

TEST_F(SearchTest, DeepestPliesStayInsideTheArrays) {
    // Checks and evasions go on past the quiescence limit; at the end of the
    // arrays a node answers with its static score.
    startGame(gameBoard);
    ASSERT_EQ(playLegalMoves(gameBoard, "e2e4 e7e5 d1h5 b8c6 f1c4 g8f6 h5f7"), "");
    startSearch(40);
    EXPECT_EQ(alphaBeta(engineSearch.main, -infiniteScore, infiniteScore, 40, maxSearchPly, NullMove::allowed),
              eval(engineSearch.main.board, engineSearch.main.partner));
    const int score = alphaBeta(engineSearch.main, -infiniteScore, infiniteScore, 80, maxSearchPly - 2, NullMove::allowed);
    EXPECT_GE(score, -infiniteScore);
    EXPECT_LE(score, infiniteScore);
}

TEST_F(SearchTest, StoppedSearchReturnsZeroAtOnce) {
    startGame(gameBoard);
    startSearch(3);
    searchControl.stopSearch = 1;
    EXPECT_EQ(alphaBeta(engineSearch.main, -infiniteScore, infiniteScore, 20, 1, NullMove::allowed), 0);
    EXPECT_EQ(engineSearch.main.counters.searches, 1u);
}

TEST_F(SearchTest, FullHandsStayInsideTheLists) {
    // Sixteen of every kind in both hands and a nearly empty board: the
    // most drops a position can offer, for every generator and the search.
    for (bool bughouse : {false, true}) {
        setupPosition(gameBoard, "Ke1 ke8", white, bughouse);
        for (Color c : {white, black})
            for (PieceType t = pawn; t <= queen; ++t) ASSERT_EQ(gameBoard.setHoldingCount(c, t, maxHandCount), 0);
        startSearch(5);
        Move moves[moveListSize];
        const int legal = legalMoves(engineSearch.main.board, moves);
        EXPECT_GT(legal, 250);
        EXPECT_LT(genQuietMoves(engineSearch.main.board, engineSearch.main.history, moves), moveListSize);
        const int score = searchRoot(5).score;
        EXPECT_GT(score, -infiniteScore);
        EXPECT_LT(score, infiniteScore);
        EXPECT_GT(eval(engineSearch.main.board, engineSearch.main.partner), -infiniteScore);
    }
}
