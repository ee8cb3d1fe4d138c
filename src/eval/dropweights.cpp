// Written by `korvalein tune` from 111880 quiet positions scored by a stronger engine (its share 75 %)
// (mean squared error 0.09441 before the fit, 0.05803 after).
#include "eval/dropterms.h"

const std::array<int32_t, dropTermCount> dropWeights = {
    735,  // boardPawn
    1445,  // boardRook
    410,  // boardKnight
    1104,  // boardBishop
    3607,  // boardQueen
    513,  // handPawn
    2777,  // handRook
    1576,  // handKnight
    1380,  // handBishop
    3885,  // handQueen
    1077,  // promisedRook
    489,  // promisedKnight
    101,  // promisedPawn
    3,  // classicMaterial
    30,  // placement
    56,  // centre
    1,  // classicKingDanger
    16,  // handGap
    11,  // zoneAttacks
    492,  // zoneWeak
    -5,  // zoneWeakTimesHand
    -129,  // zoneWeakTimesPawns
    171,  // zoneAttackers
    167,  // zoneAttackersTimesHand
    141,  // exposureTimesHand
    115,  // exposureTimesPawns
    472,  // knightDropChecks
    261,  // pawnDropChecks
    748,  // contactDropChecks
    -218,  // lineDropChecks
    301,  // shieldNear
    10,  // shieldFar
    -227,  // ownFileOpen
    -191,  // fileOpen
    195,  // mobilityKnight
    134,  // mobilityBishop
    163,  // mobilityRook
    43,  // mobilityQueen
    -214,  // moverHangingPawns
    -531,  // moverHangingPieces
    -242,  // waiterHangingPawns
    -507,  // waiterHangingPieces
    -1507,  // moverPawnThreatened
    -798,  // waiterPawnThreatened
    2019,  // tempo
    1498,  // moverDropChecks
    427,  // waiterDropChecks
    -3190,  // moverInCheck
    327,  // nearKnight
    270,  // nearBishop
    14,  // nearRook
    428,  // nearQueen
    1804,  // kingAdvance
    -159,  // kingAdvanceSquared
    -419,  // kingCentre
    620,  // boardChecks
    1092,  // minorOnMajor
    -630,  // pawnStorm
    1196,  // advancedPawns
};
static_assert(dropTermCount == 59, "the table lists every term");
