// The terms of the drop-chess evaluation that the modern search uses. The
// score is a weighted sum of whole-number terms, so the weights can be
// fitted to game results by least squares; `korvalein tune` writes the
// fitted table (dropweights.cpp).
#pragma once

#include <array>
#include <cstdint>

#include "board/board.h"
#include "eval/eval.h"

// The steps of the terms from a king: files away, 0 to files - 1, and ranks
// from lowest on, ranks of them; steps past either end count as the end one.
struct KingSteps {
    int files, lowest, ranks;
    constexpr int perType() const { return files * ranks; }
    // The offset within a type's terms of a piece fileGap files and rankGap ranks away.
    constexpr int offset(int fileGap, int rankGap) const {
        const int f = fileGap < files ? fileGap : files - 1;
        const int r = rankGap < lowest ? 0 : rankGap >= lowest + ranks ? ranks - 1 : rankGap - lowest;
        return ranks * f + r;
    }
};
constexpr KingSteps enemyKingSteps{5, -3, 9};  // ranks below the enemy king from our side
constexpr KingSteps ownKingSteps{4, -2, 7};    // ranks above our own king

// Terms are counted from White's side: White's count minus Black's. The
// "mover" and "waiter" terms belong to the side to move and the other side.
enum DropTerm : int {
    // Pieces on the board and in hand, pawn to queen.
    boardPawn, boardRook, boardKnight, boardBishop, boardQueen,
    handPawn, handRook, handKnight, handBishop, handQueen,
    // Bughouse while the partner may still send pieces: the first rook,
    // knight and pawn of a hand may be only promised.
    promisedRook, promisedKnight, promisedPawn,
    // The classic terms: its material balance, placement tables, centre
    // control, king danger weighted by the enemy hand, the bughouse hand gap.
    classicMaterial, placement, centre, classicKingDanger, handGap,
    // Against the enemy king: attacks on its zone, zone squares the enemy
    // covers no better than we attack them, the same times our hand pieces
    // and pawns, our pieces that bear on the zone.
    zoneAttacks, zoneWeak, zoneWeakTimesHand, zoneWeakTimesPawns, zoneAttackers, zoneAttackersTimesHand,
    // Empty squares next to the enemy king, times our hand pieces and pawns.
    exposureTimesHand, exposureTimesPawns,
    // Squares where a drop from our hand would check the enemy king safely:
    // a knight's, a pawn's, next to the king with support, along lines.
    knightDropChecks, pawnDropChecks, contactDropChecks, lineDropChecks,
    // Our own king's shelter: pawns one and two ranks ahead on its and the
    // next files, files there with no pawn of ours, files with no pawn.
    shieldNear, shieldFar, ownFileOpen, fileOpen,
    // Squares each piece attacks that our pieces do not hold.
    mobilityKnight, mobilityBishop, mobilityRook, mobilityQueen,
    // Undefended attacked pieces, and pieces a pawn attacks.
    moverHangingPawns, moverHangingPieces, waiterHangingPawns, waiterHangingPieces,
    moverPawnThreatened, waiterPawnThreatened,
    // The initiative: the move itself, safe drop checks at hand, being in check.
    tempo, moverDropChecks, waiterDropChecks, moverInCheck,
    // Nearness of our pieces to the enemy king, knight to queen.
    nearKnight, nearBishop, nearRook, nearQueen,
    // How far our king has left its first rank, that squared, and how far
    // it stands from the nearer edge file.
    kingAdvance, kingAdvanceSquared, kingCentre,
    // Safe squares from which a piece of ours on the board could check the
    // enemy king; our knights and bishops attacking its rooks and queens, our
    // rooks its queens.
    boardChecks, minorOnMajor,
    // Enemy pawns up to three ranks in front of our king on its and the next
    // files; our pawns on the sixth and seventh ranks.
    pawnStorm, advancedPawns,
    // Squares next to our king it could step to, neither ours nor attacked;
    // our pieces other than pawns and the king in its zone.
    kingFlight, zoneDefenders,
    // The first piece of each type in hand, pawn to queen: a hand's first
    // piece of a kind is worth more than the ones after it.
    handAnyPawn, handAnyRook, handAnyKnight, handAnyBishop, handAnyQueen,
    // Safe squares from which our knights, bishops, rooks and queens on the
    // board could check the enemy king, and those of ours that reach its zone.
    checksKnight, checksBishop, checksRook, checksQueen,
    reachKnight, reachBishop, reachRook, reachQueen,
    // The pieces in the hand of the side to move, which can drop first.
    moverHandPieces,
    // Our pieces by type, pawn to queen, and the square they stand on: seen
    // from our side, with the files mirrored (see squareTerm). Our king's
    // square likewise, its first four ranks only: past them the king's walk
    // terms take over, and too few games reach there to fit squares of them.
    squareTerms,
    kingSquareTerms = squareTerms + 5 * 32,
    // Our pieces by type, pawn to queen, by where they stand from the enemy
    // king: files away (up to 4) and ranks below it from our side (-3 to 5).
    kingRelativeTerms = kingSquareTerms + 4 * 4,
    // Our pieces by type, pawn to queen, by where they stand from our own
    // king: files away (up to 3) and ranks above it from our side (-2 to 4).
    kingGuardTerms = kingRelativeTerms + 5 * enemyKingSteps.perType(),
    dropTermCount = kingGuardTerms + 5 * ownKingSteps.perType()
};

constexpr int mirroredFile(Square s) { return fileOf(s) < 4 ? fileOf(s) : 7 - fileOf(s); }
constexpr int ownRank(Color c, Square s) { return c == white ? rankOf(s) : 7 - rankOf(s); }

// The square term of a piece of type pawn to queen of colour c on s.
constexpr int squareTerm(int type, Color c, Square s) {
    return squareTerms + 32 * (type - 1) + 4 * ownRank(c, s) + mirroredFile(s);
}
// The square term of c's king on s; its ranks past the fourth count as the fourth.
constexpr int kingSquareTerm(Color c, Square s) {
    const int rank = ownRank(c, s);
    return kingSquareTerms + 4 * (rank < 3 ? rank : 3) + mirroredFile(s);
}

// std::abs is not constexpr in C++20.
constexpr int fileGap(Square a, Square b) { return fileOf(a) > fileOf(b) ? fileOf(a) - fileOf(b) : fileOf(b) - fileOf(a); }

// The term of c's piece of type pawn to queen on s, from the enemy king on k.
constexpr int kingRelativeTerm(int type, Color c, Square s, Square k) {
    return kingRelativeTerms + enemyKingSteps.perType() * (type - 1) +
           enemyKingSteps.offset(fileGap(s, k), ownRank(c, k) - ownRank(c, s));
}

// The term of c's piece of type pawn to queen on s, from c's own king on k.
constexpr int kingGuardTerm(int type, Color c, Square s, Square k) {
    return kingGuardTerms + ownKingSteps.perType() * (type - 1) +
           ownKingSteps.offset(fileGap(s, k), ownRank(c, s) - ownRank(c, k));
}

// Weights are in sixteenths of a pawn-value unit.
constexpr int dropWeightScale = 16;

const char* dropTermName(int term);
// The hand-set weights the tuner starts from: the classic evaluation's.
extern const std::array<int32_t, dropTermCount> dropInitialWeights;
// The fitted weights the evaluation uses (generated by the tuner).
extern const std::array<int32_t, dropTermCount> dropWeights;

// The position's terms, from White's side.
void dropTerms(const Board& b, const PartnerContext& partner, int32_t (&terms)[dropTermCount]);
