// Written by `korvalein tune` from 163465 quiet positions of 3000 games
// (mean squared error 0.20067 before the fit, 0.19163 after).
#include "eval/dropterms.h"

const std::array<int32_t, dropTermCount> dropWeights = {
    358,  // boardPawn
    -21,  // boardRook
    -478,  // boardKnight
    423,  // boardBishop
    944,  // boardQueen
    -87,  // handPawn
    1328,  // handRook
    663,  // handKnight
    567,  // handBishop
    1659,  // handQueen
    -416,  // promisedRook
    -705,  // promisedKnight
    -583,  // promisedPawn
    11,  // classicMaterial
    16,  // placement
    66,  // centre
    4,  // classicKingDanger
    16,  // handGap
    129,  // zoneAttacks
    316,  // zoneWeak
    -64,  // zoneWeakTimesHand
    28,  // zoneWeakTimesPawns
    -154,  // zoneAttackers
    174,  // zoneAttackersTimesHand
    44,  // exposureTimesHand
    102,  // exposureTimesPawns
    485,  // knightDropChecks
    495,  // pawnDropChecks
    782,  // contactDropChecks
    -100,  // lineDropChecks
    212,  // shieldNear
    57,  // shieldFar
    -144,  // ownFileOpen
    88,  // fileOpen
    233,  // mobilityKnight
    107,  // mobilityBishop
    177,  // mobilityRook
    4,  // mobilityQueen
    -225,  // moverHangingPawns
    -363,  // moverHangingPieces
    -36,  // waiterHangingPawns
    -282,  // waiterHangingPieces
    -662,  // moverPawnThreatened
    -37,  // waiterPawnThreatened
    292,  // tempo
    717,  // moverDropChecks
    267,  // waiterDropChecks
    -1056,  // moverInCheck
};
static_assert(dropTermCount == 48, "the table lists every term");
