#include <gtest/gtest.h>

#include <string>

#include "common/flags.h"
#include "eval/dropterms.h"
#include "eval/eval.h"
#include "movegen/movegen.h"
#include "notation/notation.h"
#include "eval/fixture.h"
#include "support/positions.h"

namespace {

using DropEvalTest = EvalFixture;

int weighted(const Board& b, const PartnerContext& partner, const std::array<int32_t, dropTermCount>& weights) {
    int32_t terms[dropTermCount];
    dropTerms(b, partner, terms);
    int32_t sum = 0;
    for (int t = 0; t < dropTermCount; ++t) sum += weights[t] * terms[t];
    return (b.sideToMove == white ? 1 : -1) * (sum / dropWeightScale);
}

// Random legal games in both variants, calling check at every position
// with the partner's news of the game.
template <class Check>
void walkRandomGames(Check check) {
    for (int bughouse = 0; bughouse < 2; ++bughouse) {
        for (uint32_t seed = 1; seed <= 6; ++seed) {
            startGame(gameBoard, bughouse);
            seedRandom(seed);
            PartnerContext partner;
            // Bughouse hands as a partner's board might fill them.
            if (bughouse) {
                gameBoard.setHoldingCount(white, knight, int(seed % 3));
                gameBoard.setHoldingCount(black, queen, int(seed % 2));
                gameBoard.setHoldingCount(black, pawn, int(seed % 4));
                partner.partnerSitting = seed % 3 == 0;
                partner.partnerSaidGo = seed % 3 == 1;
            }
            for (int ply = 0; ply < 160; ++ply) {
                Move moves[moveListSize];
                const int n = legalMoves(gameBoard, moves);
                if (n == 0) break;
                gameBoard.makeMove(moves[drawRandom() % n]);
                SCOPED_TRACE("bughouse " + std::to_string(bughouse) + " seed " + std::to_string(seed) + " ply " +
                             std::to_string(ply));
                check(gameBoard, partner);
            }
        }
    }
}

// The piece list of b for setupPosition, or of its mirror image: colours
// swapped and ranks reversed.
std::string pieceList(const Board& b, bool mirrored) {
    std::string pieces;
    for (Square s = 0; s < 64; ++s) {
        if (b.mailbox[s] == noPiece) continue;
        const bool whitePiece = ((b.colorBits[white] >> s) & 1) != mirrored;
        const char letter = pieceToChar(b.mailbox[s]);
        pieces += char(whitePiece ? letter : letter - 'A' + 'a');
        pieces += char('a' + fileOf(s));
        pieces += char('1' + (mirrored ? 7 - rankOf(s) : rankOf(s)));
        pieces += ' ';
    }
    return pieces;
}

// The position of b set up afresh, mirrored or not, hands included.
void setUpCopy(const Board& b, Board& copy, bool mirrored) {
    setupPosition(copy, pieceList(b, mirrored), mirrored ? otherColor(b.sideToMove) : b.sideToMove,
                  b.isBughouse());
    for (Color c : {white, black})
        for (PieceType t = pawn; t <= queen; ++t)
            copy.setHoldingCount(mirrored ? otherColor(c) : c, t, b.holdings[c][t]);
}

}  // namespace

// The tuner's model is the evaluation: the weighted terms give its score,
// and the hand-set weights give the classic evaluation's.
TEST_F(DropEvalTest, WeightedTermsAreTheScore) {
    walkRandomGames([](const Board& b, const PartnerContext& partner) {
        ASSERT_EQ(weighted(b, partner, dropWeights), evaluateModern(b, partner));
        ASSERT_EQ(weighted(b, partner, dropInitialWeights), eval(b, partner));
    });
}

// Swapping the colours and mirroring the board changes no score and turns
// every term, counted from White's side, into its negation.
TEST_F(DropEvalTest, MirroredPositionScoresTheSame) {
    static Board mirror;
    static Board original;
    walkRandomGames([](const Board& b, const PartnerContext& partner) {
        // Both set up the same way, so that both lose the castling rights
        // and promotion marks alike.
        setUpCopy(b, original, false);
        setUpCopy(b, mirror, true);
        int32_t terms[dropTermCount], mirrored[dropTermCount];
        dropTerms(original, partner, terms);
        dropTerms(mirror, partner, mirrored);
        // The classic king danger visits the zone in square order, which
        // runs away from White's king and toward Black's: it alone differs.
        int32_t sum = 0, mirroredSum = 0;
        for (int t = 0; t < dropTermCount; ++t) {
            if (t == classicKingDanger) continue;
            ASSERT_EQ(mirrored[t], -terms[t]) << dropTermName(t);
            sum += dropWeights[t] * terms[t];
            mirroredSum += dropWeights[t] * mirrored[t];
        }
        ASSERT_EQ(mirroredSum, -sum);
    });
}

namespace {

// The terms of a small position, White to move, Black holding the pieces
// of blackHand (piece letters).
void termsOf(const char* pieces, const char* blackHand, int32_t (&terms)[dropTermCount]) {
    setupPosition(gameBoard, pieces, white);
    for (const char* p = blackHand; *p; ++p)
        gameBoard.setHoldingCount(black, charToPiece(*p), gameBoard.holdings[black][charToPiece(*p)] + 1);
    dropTerms(gameBoard, noPartnerNews, terms);
}

}  // namespace

// King terms counted by hand in small positions.
TEST_F(DropEvalTest, KingTermsByHand) {
    struct Case {
        const char* pieces;
        const char* blackHand;  // piece letters
        DropTerm term;
        int count;
    };
    const Case cases[] = {
        // Only e2 of g1's knight squares is free of White's pawns.
        {"Kg1 Pf2 Pg2 Ph2 ke8", "n", knightDropChecks, -1},
        {"Kg1 Pf2 Pg2 Ph2 ke8", "", knightDropChecks, 0},
        {"Kg1 Pf2 Pg2 Ph2 ke8", "", shieldNear, 3},
        {"Kg1 Pf2 Pg3 Ph2 ke8", "", shieldFar, 1},
        // Black's king has no pawn of its own on d to f, and no pawn at all on d and e.
        {"Kg1 Pf2 Pg2 Ph2 ke8", "", ownFileOpen, -3},
        {"Kg1 Pf2 Pg2 Ph2 ke8", "", fileOpen, -2},
        // A queen drop on g2 next to the king, supported by the bishop on b7.
        {"Kg1 Pf2 Ph2 ke8 bb7", "q", contactDropChecks, -2},  // and on h1 behind it
        {"Kg1 Pf2 Ph2 ke8 bb7", "", contactDropChecks, 0},
        // A pawn checks from f2 or h2 only where it is supported as often as
        // attacked: f2 by the bishop on c5, against the king.
        {"Kg1 Ph2 ke8 bb7", "p", pawnDropChecks, 0},
        {"Kg1 ke8 bc5", "p", pawnDropChecks, -1},
        // The knight on d5 is attacked by two pawns, the one on b2 by the pawn on a3.
        {"Kg1 Nd5 Nb2 ke8 pe6 pc6 pa3", "", moverPawnThreatened, 2},
        {"Kg1 Nd5 Nb2 ke8 pe6 pc6 pa3", "", moverHangingPieces, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pieces) + " [" + c.blackHand + "] " + dropTermName(c.term));
        int32_t terms[dropTermCount];
        termsOf(c.pieces, c.blackHand, terms);
        EXPECT_EQ(terms[c.term], c.count);
    }
}

// The square terms see each piece from its own side with the files
// mirrored, and the king's ranks past the fourth as the fourth; the terms
// are named by the square a white piece on the queen's side would stand on.
TEST_F(DropEvalTest, SquareAndTypeTermsByHand) {
    struct Case {
        const char* pieces;
        const char* blackHand;
        const char* term;
        int count;
    };
    const Case cases[] = {
        {"Kg1 ke8", "", "squareKingb1", 1},
        {"Kg1 ke8", "", "squareKingd1", -1},
        {"Kg7 kb8", "", "squareKingb4", 1},
        {"Kg7 kb8", "", "squareKingb1", -1},
        {"Kg1 Ph7 ke8", "", "squarePawna7", 1},
        {"Kg1 Ph7 ke8 pa2", "", "squarePawna7", 0},
        {"Kg1 Qd1 ke8", "", "squareQueend1", 1},
        {"Kg1 ke8 nc6", "", "squareKnightc3", -1},
        // From the enemy king: files away, up to 4, and ranks below it from
        // the piece's side, -3 to 5.
        {"Kg1 Nf6 kg8", "", "relKnightf1r+2", 1},
        {"Kg1 ke8 qh3", "", "relQueenf1r+2", -1},
        {"Kb1 ke8 qh3", "", "relQueenf4r+2", -1},
        {"Kg1 Ra1 kh8", "", "relRookf4r+5", 1},
        {"Kg1 Pe7 kd4", "", "relPawnf1r-3", 1},
        {"Kg1 Ne8 kd4", "", "relKnightf1r-3", 1},
        // From its own king: files away, up to 3, and ranks above it, -2 to 4.
        {"Kg1 Nf3 ke8", "", "guardKnightf1r+2", 1},
        {"Kg1 ke8 qd8", "", "guardQueenf1r+0", -1},
        {"Kg1 Pa7 ke8", "", "guardPawnf3r+4", 1},
        {"Kd5 Pc2 ke8", "", "guardPawnf1r-2", 1},
        {"Kg1 ke8", "pp", "handAnyPawn", -1},
        {"Kg1 ke8", "pp", "handPawn", -2},
        // The knight on d4 could check from e2 and f3, which White does not cover.
        {"Kg1 ke8 nd4", "", "checksKnight", -2},
        {"Kg1 ke8 nd4", "", "reachKnight", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pieces) + " [" + c.blackHand + "] " + c.term);
        int term = 0;
        while (term < dropTermCount && std::string(dropTermName(term)) != c.term) ++term;
        ASSERT_LT(term, dropTermCount);
        int32_t terms[dropTermCount];
        termsOf(c.pieces, c.blackHand, terms);
        EXPECT_EQ(terms[term], c.count);
    }
}

// In bughouse a capture feeds the capturer's partner, so every piece a side
// has counts once more as a hand piece: a lost piece costs its hand value
// besides, and a drop, from hand to board, changes the material terms as in
// crazyhouse.
TEST_F(DropEvalTest, BughouseCountsEveryPieceOnceMoreInHand) {
    // A bishop, which is never only promised.
    for (bool bughouse : {false, true}) {
        SCOPED_TRACE(bughouse ? "bughouse" : "crazyhouse");
        auto termsWith = [&](const char* pieces, int bishopsInHand, int32_t(&terms)[dropTermCount]) {
            setupPosition(gameBoard, pieces, white, bughouse);
            gameBoard.setHoldingCount(black, bishop, bishopsInHand);
            dropTerms(gameBoard, noPartnerNews, terms);
        };
        int32_t onBoard[dropTermCount], inHand[dropTermCount], none[dropTermCount];
        termsWith("Kg1 ke8 bd4", 0, onBoard);
        termsWith("Kg1 ke8", 1, inHand);
        termsWith("Kg1 ke8", 0, none);
        EXPECT_EQ(onBoard[boardBishop], -1);
        EXPECT_EQ(onBoard[handBishop], bughouse ? -1 : 0);
        EXPECT_EQ(inHand[handBishop], bughouse ? -2 : -1);
        EXPECT_EQ(none[handBishop], 0);
        // The drop moves one count from the hand terms to the board's.
        EXPECT_EQ(onBoard[handBishop] - inHand[handBishop], 1);
        EXPECT_EQ(onBoard[boardBishop] - inHand[boardBishop], -1);
    }
}

// In bughouse, while the partner may still send pieces, the first rook,
// knight and pawn of a hand may be only promised, and count less.
TEST_F(DropEvalTest, PromisedPiecesCountLessThanHeldOnes) {
    struct Case {
        bool sitting, saidGo;
        int rooks;
        int promised, held, first;
    };
    const Case cases[] = {
        {false, false, 1, 1, 0, 0}, {false, false, 2, 1, 1, 0}, {false, false, 0, 0, 0, 0},
        {true, false, 1, 0, 1, 1},  {false, true, 2, 0, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.sitting) + std::to_string(c.saidGo) + std::to_string(c.rooks));
        startGame(gameBoard, true);
        gameBoard.setHoldingCount(white, rook, c.rooks);
        int32_t terms[dropTermCount];
        dropTerms(gameBoard, PartnerContext{c.sitting, c.saidGo}, terms);
        EXPECT_EQ(terms[promisedRook], c.promised);
        // Every rook White has counts once more as a hand piece; the board's
        // rooks cancel out.
        EXPECT_EQ(terms[handRook], c.held + c.rooks);
        EXPECT_EQ(terms[handAnyRook], c.first);
    }
    // A held first piece counts its hand term and its first piece's term.
    struct Weights {
        DropTerm promised, held, first;
    };
    for (const auto& [promised, held, first] : {Weights{promisedRook, handRook, handAnyRook},
                                                Weights{promisedKnight, handKnight, handAnyKnight},
                                                Weights{promisedPawn, handPawn, handAnyPawn}}) {
        SCOPED_TRACE(dropTermName(promised));
        EXPECT_LT(dropWeights[promised], dropWeights[held] + dropWeights[first]);
    }
}
