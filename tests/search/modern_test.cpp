// The modern search's pieces that a game would only show by chance: the
// check of a hash or killer move before it is made, the table's mate
// distances and replacement, repetitions in the tree, and the shortest mate.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "board/settings.h"
#include "common/flags.h"
#include "eval/nnue.h"
#include "io/io.h"
#include "movegen/movegen.h"
#include "notation/notation.h"
#include "search/engine.h"
#include "search/modern.h"
#include "search/search.h"
#include "search/search_fixture.h"
#include "support/board_check.h"
#include "support/positions.h"
#include "tables/tt.h"

namespace {

std::string text(Move m) {
    char t[8];
    moveToText(m, t);
    return t;
}

// The game board after the moves, crazyhouse rules.
void setUp(const char* moves) {
    initEngineTables();
    if (!mainTable.entries) {
        ASSERT_TRUE(mainTable.make(uint64_t(1) << 16));
    }
    startGame(gameBoard);
    ASSERT_EQ(playLegalMoves(gameBoard, moves), "");
}

// A fixed-depth modern search of the game board on the engine's table.
FixedDepthResult searchTo(int depth) {
    mainTable.clear();
    engineSearch.main.reset(gameBoard);
    searchControl.stopSearch = 0;
    return modernSearchToDepth(engineSearch.main, depth);
}

}  // namespace

TEST(ModernSearch, AMoveFromAnotherNodeIsCheckedBeforeItIsMade) {
    struct Case {
        const char* moves;  // from the start position
        const char* move;   // as the engine writes it
        bool makeable;
    };
    const Case cases[] = {
        {"", "e2e4", true},
        {"", "e2e5", false},          // three steps
        {"", "g1f3", true},
        {"", "g1e2", false},          // onto its own pawn
        {"", "f1c4", false},          // through its own pawn
        {"e2e4 d7d5", "e4d5", true},  // a capture
        {"e2e4 d7d5", "e4e5", true},
        {"e2e4 e7e5", "e4e5", false}, // a push onto a piece
        {"e2e4 d7d5", "d1d5", false},
        {"", "P@e4", false},          // nothing in hand
        {"e2e4 d7d5 e4d5", "P@e4", false},  // Black to move: the pawn is White's
        {"e2e4 d7d5 e4d5 d8d5", "P@e4", true},
        {"e2e4 d7d5 e4d5 d8d5", "P@a8", false},  // onto a piece
        {"e2e4 d7d5 e4d5 d8d5", "P@h8", false},  // a pawn on the last rank
        {"e2e4 d7d5 e4d5 d8d5", "P@h1", false},  // a pawn on the first rank
        {"e2e4 d7d5 e4d5 d8d5", "d5e4", false},  // White to move: Black's queen
        {"e2e4 e7e5 g1f3 b8c6 f1c4 g8f6", "e1g1", false},  // castling: left to the lists
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.moves) + " / " + c.move);
        setUp(c.moves);
        const Move m = textToMove(gameBoard, c.move);
        EXPECT_EQ(isPseudoLegal(gameBoard, m), c.makeable);
    }
    EXPECT_FALSE(isPseudoLegal(gameBoard, noMove));
}

TEST(ModernSearch, TheTableKeepsDeepEntriesAndRefreshesItsOwn) {
    setUp("e2e4 e7e5");
    TableHit hit;
    mainTable.clear();
    const Move m = textToMove(gameBoard, "g1f3");
    mainTable.write(gameBoard, 8, lowerBound, 120, 33, m);
    ASSERT_TRUE(mainTable.read(gameBoard, hit));
    EXPECT_EQ(hit.depth, 8);
    EXPECT_EQ(hit.bound, lowerBound);
    EXPECT_EQ(hit.score, 120);
    EXPECT_EQ(hit.staticEval, 33);
    EXPECT_EQ(hit.move, m);
    // The same position: a shallower store without a move keeps the move.
    mainTable.write(gameBoard, 2, upperBound, -40, 33, noMove);
    ASSERT_TRUE(mainTable.read(gameBoard, hit));
    EXPECT_EQ(hit.depth, 2);
    EXPECT_EQ(hit.score, -40);
    EXPECT_EQ(hit.move, m);
    // Another position on the same slot does not push out a deeper entry.
    Board other;
    gameBoard.copyTo(other);
    other.hashKey ^= uint64_t(1) << 40;  // the same slot, another key
    mainTable.write(gameBoard, 9, exactScore, 5, 0, m);
    mainTable.write(other, 1, lowerBound, 7, 0, noMove);
    EXPECT_FALSE(mainTable.read(other, hit));
    ASSERT_TRUE(mainTable.read(gameBoard, hit));
    EXPECT_EQ(hit.depth, 9);
    // An exact result takes the slot whatever it holds.
    mainTable.write(other, 1, exactScore, 7, 0, noMove);
    EXPECT_TRUE(mainTable.read(other, hit));
    EXPECT_FALSE(mainTable.read(gameBoard, hit));
}

TEST(ModernSearch, TheFastestMateIsPlayedAndScored) {
    // Ra1 and a king against a lone king: with the king on g6 Ra8 mates at
    // once, with it on f6 it takes two moves. The score is on the classic
    // scale, 30000 - 10 N for a mate in N moves. Near the leaves a static
    // score far above beta ends a line before its quiet mate is tried, so the
    // mate in two is searched deep enough to be seen past that pruning.
    struct Case {
        const char* pieces;
        const char* move;
        int score;
        int depth;
    };
    const Case cases[] = {
        {"Kg6 Ra1 kh8", "a1a8", 29990, 8},
        {"Kf6 Ra1 kh8", nullptr, 29980, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pieces);
        setUp("");
        setupPosition(gameBoard, c.pieces, white);
        const FixedDepthResult r = searchTo(c.depth);
        if (c.move) {
            EXPECT_EQ(text(r.best), c.move);
        }
        EXPECT_EQ(r.score, c.score);
    }
}

TEST(ModernSearch, ALearnedValuePastTheMateScoresEndsTheIteration) {
    // The root adds the learned value of the position after each move to
    // its score. With a mate in one and the most a position can have
    // learned, the score lies past the full window, which once kept
    // widening the window forever.
    setUp("f2f3 e7e5 g2g4");
    if (!learnTable[0]) {
        ASSERT_EQ(allocateTables(defaultTableBytes), 0);
    }
    Move moves[moveListSize];
    const int count = legalMoves(gameBoard, moves);
    std::vector<TableEntry*> planted;
    for (int i = 0; i < count; ++i) {
        gameBoard.makeMove(moves[i]);
        TableEntry& e = learnTable[white][uint32_t(gameBoard.hashKey) & learnMask];
        e.keyMiddle = keyMiddleOf(gameBoard.hashKey);
        e.keyHigh = keyHighOf(gameBoard.hashKey);
        e.score = 32767;
        planted.push_back(&e);
        gameBoard.unmakeMove();
    }
    gameControl.learningOn = 1;
    const FixedDepthResult r = searchTo(4);
    gameControl.learningOn = 0;
    for (TableEntry* e : planted) *e = TableEntry{};
    EXPECT_EQ(text(r.best), "d8h4");
}

TEST(ModernSearch, ARepetitionInTheTreeIsADraw) {
    // White has won a pawn; then the knights go out and back twice. After
    // White's last f3g1 the position after e4d5 stands for the third time: a
    // draw, however good the pawn looks, since the search sees the game's
    // history. The same position reached without the dance is no draw.
    struct Case {
        const char* moves;
        bool draw;
    };
    const Case cases[] = {
        {"e2e4 d7d5 e4d5 g8f6 g1f3 f6g8 f3g1 g8f6 g1f3 f6g8 f3g1", true},
        {"e2e4 d7d5 e4d5", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.moves);
        setUp(c.moves);
        engineSearch.main.reset(gameBoard);
        mainTable.clear();
        engineSearch.modern.clearTables();
        engineSearch.modern.reset(engineSearch.main);
        const int score = engineSearch.modern.search(-infiniteScore, infiniteScore, 3, 1, false, true);
        EXPECT_EQ(score == drawScore, c.draw) << score;
    }
}

namespace {

// The node count at which the search below is stopped.
uint64_t stopAtNodes = 0;
void stopAtBudget() {
    if (engineSearch.modern.nodes >= stopAtNodes) searchControl.stopSearch = 1;
}

}  // namespace

TEST(ModernSearch, AStopWithinAnIterationKeepsAMoveAndAScore) {
    // Stopped at every few hundred nodes, wherever that falls in an
    // iteration (a window that failed, a move half searched), the root
    // plays a legal move with a score that a search gave: never the empty
    // window's bound, which reads as being mated. Stopped before the first
    // iteration ends, it plays the move with the best static score after
    // it, and shows that move as its line.
    const char* openings[] = {"e2e4 e7e5 g1f3 b8c6 f1c4 g8f6 f3g5 d7d5 e4d5 f6d5 g5f7",
                              "d2d4 d7d5 c1f4 g8f6 e2e3 c7c5 c2c3 b8c6 b1d2 c8g4"};
    std::vector<uint64_t> stops = {1, 20};
    for (uint64_t n = 500; n < 30000; n += 350) stops.push_back(n);
    for (const char* moves : openings) {
        SCOPED_TRACE(moves);
        for (const uint64_t stop : stops) {
            stopAtNodes = stop;
            setUp(moves);
            mainTable.clear();
            searchPollInterval = 0;
            searchPollDuty = stopAtBudget;
            ::testing::internal::CaptureStdout();
            Move move = noMove;
            int score = 0;
            engineSearch.main.reset(gameBoard);
            searchControl.stopSearch = 0;
            SearchLimits limits;
            limits.depth = modernMaxDepth;
            limits.clockMs[white] = gameBoard.clockMs[white];
            limits.clockMs[black] = gameBoard.clockMs[black];
            SilentObserver quiet;
            modernRootSearch(engineSearch.main, limits, quiet, move, score);
            ::testing::internal::GetCapturedStdout();
            searchPollDuty = nullptr;
            searchPollInterval = defaultSearchPollInterval;
            searchControl.stopSearch = 0;
            EXPECT_TRUE(isLegalMove(gameBoard, move)) << stopAtNodes;
            EXPECT_GT(score, -mateBound) << stopAtNodes;
            EXPECT_LT(score, mateBound) << stopAtNodes;
            if (stop < 500) {
                ASSERT_GT(engineSearch.main.pv.length[0], 0) << stopAtNodes;
                EXPECT_EQ(engineSearch.main.pv.line[1][0], move) << stopAtNodes;
            }
        }
    }
}

// A search object on a small table of its own, as the data mode runs one.
struct OwnSearch {
    TranspositionTable table;
    std::atomic<int> stop{0};
    double limit = unlimitedMs;
    SharedSearch shared{table, stop, limit};
    std::unique_ptr<SearchThread> thread = std::make_unique<SearchThread>(shared);
    std::unique_ptr<ModernSearch> search = std::make_unique<ModernSearch>();
};

// A node-limited search on a search object and table of its own stops near
// its limit with a legal move and a score, however small the limit (here
// the first iteration ends within its own bound), and searches alike on the
// same tables.
TEST(ModernSearch, ANodeLimitStopsTheSearchWithAMove) {
    setUp("e2e4 e7e5 g1f3 b8c6 f1c4 g8f6 f3g5 d7d5 e4d5 f6d5 g5f7");
    OwnSearch own;
    ASSERT_TRUE(own.table.make(uint64_t(1) << 14));
    TranspositionTable& table = own.table;
    std::atomic<int>& stop = own.stop;
    SearchThread* thread = own.thread.get();
    ModernSearch* search = own.search.get();
    for (uint64_t nodes : {1, 300, 5000}) {
        SCOPED_TRACE(nodes);
        FixedDepthResult runs[2];
        for (FixedDepthResult& r : runs) {
            table.clear();
            search->clearTables();
            stop.store(0);
            thread->reset(gameBoard);
            r = modernSearchToNodes(*thread, *search, nodes);
        }
        EXPECT_TRUE(isLegalMove(gameBoard, runs[0].best));
        EXPECT_GT(runs[0].score, -infiniteScore);
        // Past the first iteration: a node or two on the way out of the tree.
        if (nodes > 1000) {
            EXPECT_GE(runs[0].nodes, nodes);
            EXPECT_LE(runs[0].nodes, nodes + 64);
        }
        EXPECT_EQ(runs[1].best, runs[0].best);
        EXPECT_EQ(runs[1].score, runs[0].score);
        EXPECT_EQ(runs[1].nodes, runs[0].nodes);
        EXPECT_EQ(search->nodeLimit, UINT64_MAX);
    }
    // The engine's own stop request was never touched.
    EXPECT_EQ(searchControl.stopSearch.load(), 0);
}

// With full hands a first iteration can run to millions of nodes in the
// capture and check-evasion search; a node limit still ends it near 16
// times the limit, with a legal move and a score: a searched one, or with
// the first iteration cut short the best static one, never the empty
// window's bound.
TEST(ModernSearch, ANodeLimitBoundsTheFirstIteration) {
    ASSERT_TRUE(setFen(gameBoard, "4r1nr/pp1k2p1/2p5/3pp1N1/4PPpP/2PPB2r/PP2NK2/1RQ2BN1[PPBBQ] w - - 0 1"));
    OwnSearch own;
    ASSERT_TRUE(own.table.make(uint64_t(1) << 14));
    nnue::loadBuiltinNet();
    ASSERT_TRUE(nnue::netLoaded());
    const EvalKind kept = engineSettings.eval.kind;
    // Under the net this position's first iteration runs past the bound (a
    // later net or search that settles it sooner needs another position).
    bool cutShort = false;
    for (EvalKind kind : {EvalKind::linear, EvalKind::nnue}) {
        engineSettings.eval.kind = kind;
        for (uint64_t nodes : {1000, 1}) {
            SCOPED_TRACE(nodes);
            own.table.clear();
            own.search->clearTables();
            own.thread->reset(gameBoard);
            const FixedDepthResult r = modernSearchToNodes(*own.thread, *own.search, nodes);
            EXPECT_TRUE(isLegalMove(gameBoard, r.best));
            EXPECT_LE(r.nodes, 20000u + 64);
            EXPECT_GT(r.score, -mateBound);
            EXPECT_LT(r.score, mateBound);
            cutShort |= r.depth == 0;
        }
    }
    EXPECT_TRUE(cutShort);
    engineSettings.eval.kind = kept;
}
