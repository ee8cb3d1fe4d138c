// The accumulators kept move by move against ones made from scratch, after
// every make and unmake of long random walks through crazyhouse and
// bughouse trees, with every kind of move that changes the features.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "eval/eval.h"
#include "eval/fixture.h"
#include "eval/nnue.h"
#include "movegen/movegen.h"
#include "notation/notation.h"
#include "support/engine_process.h"
#include "support/nets.h"

namespace {

// The values serve as bit positions in the masks of kindsOf and as indices into seen and
// kindNames, so a new kind needs its name at the same place. Null moves, unmakes and hand reports
// are no property of a Move and are counted where they happen.
enum Kind { capture, drop, promotion, promotedCapture, kingSideCastle, queenSideCastle, enPassant, kingView, nullMove,
            unmake, handReport, kindCount };
const char* const kindNames[kindCount] = {"capture", "drop", "promotion", "capture of a promoted piece",
                                          "king-side castling", "queen-side castling", "en passant",
                                          "king move to another view", "null move", "unmake", "hand report"};

// The kinds of feature change a move makes, as bits.
unsigned kindsOf(const Board& b, Move m) {
    // Reads the board as it stands before the move: after makeMove the captured piece, the side to
    // move and the en passant square would be different.
    const Square from = fromSquare(m), to = toSquare(m);
    const Color side = b.sideToMove;
    // Returning here keeps a pawn dropped on the en passant square from being taken for an en
    // passant capture.
    if (isDrop(m)) return 1u << drop;
    unsigned kinds = 0;
    if (b.mailbox[to] != noPiece) kinds |= 1u << capture;
    if (b.mailbox[to] != noPiece && ((b.promotedBits >> to) & 1)) kinds |= 1u << promotedCapture;
    if (promotionOf(m) != noPiece) kinds |= 1u << promotion;
    // The captured pawn does not stand on the target square, so en passant sets no capture bit.
    if (movedPiece(m) == pawn && to == b.epSquare) kinds |= 1u << enPassant;
    if (movedPiece(m) == king) {
        // An ordinary king step changes the square number by at most 9, so a difference of 16 can
        // only be castling.
        if (to == from + 16) kinds |= 1u << kingSideCastle;
        if (to + 16 == from) kinds |= 1u << queenSideCastle;
        // Castling can set this bit as well. Only the mover's view is looked at, since the other
        // king stays where it is.
        if (nnue::kingBucket(side, from) != nnue::kingBucket(side, to) ||
            nnue::orientFlip(side, from) != nnue::orientFlip(side, to))
            kinds |= 1u << kingView;
    }
    return kinds;
}

constexpr unsigned rareKinds =
    1u << promotion | 1u << promotedCapture | 1u << kingSideCastle | 1u << queenSideCastle | 1u << enPassant;

// The stack follows the board by hand: reset at the root, enter after each make, no call at all on
// an unmake. Every choice comes from the one seeded generator, so a failing seed replays the same
// walk.
class Walk {
public:
    Walk(bool bughouse, uint32_t seed) : bughouse_(bughouse), random_(seed) {}

    // Random makes, null moves and unmakes from the position, back to
    // it at the end; "" when every accumulator agreed with a fresh one.
    std::string run(const char* fen, int steps, int (&seen)[kindCount]) {
        Board& b = *board_;
        if (!setFen(b, fen, bughouse_)) return std::string("unreadable position ") + fen;
        // Hands are set before the reset, because setHoldingCount changes the position without an
        // enter to tell the stack.
        if (bughouse_) reportHands(seen);
        stack_->reset(b);
        int depth = 0;
        for (int step = 0; step < steps; ++step) {
            // Always a make at the root and an unmake at maxDepth; in between two steps in three
            // go deeper.
            const bool deeper = depth == 0 || (depth < maxDepth && random_() % 3 != 0);
            if (!deeper) {
                if (isMove(b.moveHistory[b.ply - 1])) b.unmakeMove();
                else b.unmakeNullMove();
                --depth;
                ++seen[unmake];
            } else if (random_() % 12 == 0 && !b.inCheck(b.toMove())) {
                // Not tried in check, where passing would leave the king to be captured.
                b.makeNullMove();
                stack_->enter(b);
                ++depth;
                ++seen[nullMove];
            } else {
                Move moves[moveListSize];
                const int n = legalMoves(b, moves);
                if (n == 0) {
                    // Mated or stalemated: back up instead.
                    if (depth == 0) break;
                    // Nothing is unmade here. The step is spent, and a later draw backs up, or
                    // passes if it is stalemate.
                    continue;
                }
                const Move m = pick(b, moves, n);
                const unsigned kinds = kindsOf(b, m);
                // One move can count for several kinds: a capturing promotion gives 1 + 4 = 5 and
                // raises both counts.
                for (int k = 0; k < kindCount; ++k) seen[k] += (kinds >> k) & 1;
                b.makeMove(m);
                stack_->enter(b);
                ++depth;
            }
            // Some nodes go unevaluated, so that updates run over several plies.
            if (random_() % 3 == 0) continue;
            if (const std::string error = compare(b); !error.empty())
                return error + " after step " + std::to_string(step);
            // Only at the root, where no earlier ply is left to be unmade with the old hands.
            if (depth == 0 && bughouse_ && random_() % 8 == 0) {
                reportHands(seen);
                stack_->reset(b);
            }
        }
        // Here every position is compared, none skipped, and these unmakes are not added to seen.
        while (depth-- > 0) {
            if (isMove(b.moveHistory[b.ply - 1])) b.unmakeMove();
            else b.unmakeNullMove();
            if (const std::string error = compare(b); !error.empty()) return error + " on the way back";
        }
        return "";
    }

private:
    static constexpr int maxDepth = 48;

    // Half the time a move of a rare kind when there is one.
    Move pick(const Board& b, const Move* moves, int n) {
        if (random_() % 2 == 0) {
            Move rare[moveListSize];
            int count = 0;
            for (int i = 0; i < n; ++i)
                if (kindsOf(b, moves[i]) & rareKinds) rare[count++] = moves[i];
            if (count > 0) return rare[random_() % count];
        }
        // The caller has made sure that n is above zero. This draw can also hit a rare move: one
        // among 20 is played with a chance of 1/2 + 1/40.
        return moves[random_() % n];
    }

    // Bughouse hands change only by the partner's captures, at the root.
    void reportHands(int (&seen)[kindCount]) {
        const Color c = Color(random_() % 2);
        const PieceType t = PieceType(pawn + random_() % 5);
        // Sets the count rather than adding to it: 0 to 10 pawns, or 0 to 4 of another piece,
        // possibly the number already held.
        board_->setHoldingCount(c, t, int(random_() % (t == pawn ? 11 : 5)));
        ++seen[handReport];
    }

    // Returns "" on agreement. Asking the stack for its current accumulator makes it catch up on
    // plies that run left unevaluated, and the values must then match byte for byte for both
    // colours.
    std::string compare(const Board& b) {
        nnue::refreshAccumulator(b, *fresh_);
        const nnue::Accumulator& kept = stack_->current(b);
        std::string error;
        for (Color p : {white, black})
            if (std::memcmp(kept.values[p], fresh_->values[p], sizeof kept.values[p]) != 0)
                error += std::string(p == white ? "White's" : "Black's") + " accumulator differs in " + fenText(b, 1);
        // Scores are compared only once the accumulators agree, so an error names the earliest
        // difference. The stack's score includes the bughouse terms, which the one from scratch
        // needs added.
        if (error.empty() && stack_->evaluate(b, noPartnerNews) != nnue::evaluateFromScratch(b) + bughouseOnlyTerms(b, noPartnerNews))
            error = "the score differs in " + fenText(b, 1);
        return error;
    }

    bool bughouse_;
    std::mt19937 random_;
    std::unique_ptr<Board> board_ = std::make_unique<Board>();
    std::unique_ptr<nnue::AccumulatorStack> stack_ = std::make_unique<nnue::AccumulatorStack>();
    std::unique_ptr<nnue::Accumulator> fresh_ = std::make_unique<nnue::Accumulator>();
};

class Accumulators : public EvalFixture {
protected:
    void SetUp() override {
        EvalFixture::SetUp();
        const std::string directory = makeTempDirectory();
        const std::string path = directory + "/walk.nnue";
        ASSERT_TRUE(writeFile(path, netFileBytes(randomTestNet(11))));
        // A null result means the net was loaded. A failed assertion here keeps the test body from
        // running.
        ASSERT_EQ(nnue::loadNetFile(path.c_str()), nullptr);
        std::filesystem::remove_all(directory);
    }
};

}  // namespace

TEST_F(Accumulators, KeptMoveByMoveEqualFreshOnesInCrazyhouseAndBughouse) {
    for (bool bughouse : {false, true}) {
        SCOPED_TRACE(bughouse ? "bughouse" : "crazyhouse");
        int seen[kindCount] = {};
        // The start, and positions where castling, promotions and en passant are at hand.
        const char* const starts[] = {
            "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR[] w KQkq - 0 1",
            "r3k2r/pppq1ppp/2npbn2/4p3/4P3/2NPBN2/PPPQ1PPP/R3K2R[] w KQkq - 0 1",
            "4k3/PPP5/8/8/8/8/5ppp/1K6[QRrq] w - - 0 1",
            "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR[] w KQkq f6 0 3",
        };
        // Seeds 1 to 8 taken modulo 4 use each start twice, and seen adds up over all eight walks.
        for (uint32_t seed = 1; seed <= 8; ++seed) {
            SCOPED_TRACE(seed);
            Walk walk(bughouse, seed);
            ASSERT_EQ(walk.run(starts[seed % 4], 3000, seen), "");
        }
        for (int k = 0; k < kindCount; ++k) {
            // Bughouse boards have no promoted-piece marks, crazyhouse no hand reports.
            if ((bughouse && k == promotedCapture) || (!bughouse && k == handReport)) continue;
            // Without this a walk that never met some kind would pass while proving nothing about
            // it. EXPECT lets all missing kinds be listed at once.
            EXPECT_GT(seen[k], 0) << kindNames[k];
        }
        std::string counts;
        for (int k = 0; k < kindCount; ++k) counts += std::string(kindNames[k]) + " " + std::to_string(seen[k]) + ", ";
        std::printf("%s: %s\n", bughouse ? "bughouse" : "crazyhouse", counts.c_str());
    }
}
