// Written by `korvalein tune` from 111880 quiet positions scored by a stronger engine (its share 75 %)
// (mean squared error 0.09441 before the fit, 0.06206 after).
#include "eval/dropterms.h"

const std::array<int32_t, dropTermCount> dropWeights = {
    794,  // boardPawn
    893,  // boardRook
    408,  // boardKnight
    1092,  // boardBishop
    3100,  // boardQueen
    588,  // handPawn
    2669,  // handRook
    1537,  // handKnight
    1300,  // handBishop
    3542,  // handQueen
    807,  // promisedRook
    261,  // promisedKnight
    30,  // promisedPawn
    5,  // classicMaterial
    27,  // placement
    64,  // centre
    0,  // classicKingDanger
    16,  // handGap
    290,  // zoneAttacks
    352,  // zoneWeak
    45,  // zoneWeakTimesHand
    -115,  // zoneWeakTimesPawns
    106,  // zoneAttackers
    135,  // zoneAttackersTimesHand
    66,  // exposureTimesHand
    40,  // exposureTimesPawns
    329,  // knightDropChecks
    131,  // pawnDropChecks
    699,  // contactDropChecks
    -181,  // lineDropChecks
    566,  // shieldNear
    -244,  // shieldFar
    -313,  // ownFileOpen
    -598,  // fileOpen
    297,  // mobilityKnight
    187,  // mobilityBishop
    191,  // mobilityRook
    91,  // mobilityQueen
    -230,  // moverHangingPawns
    -764,  // moverHangingPieces
    -55,  // waiterHangingPawns
    -574,  // waiterHangingPieces
    -1272,  // moverPawnThreatened
    -326,  // waiterPawnThreatened
    1807,  // tempo
    1492,  // moverDropChecks
    466,  // waiterDropChecks
    -2906,  // moverInCheck
};
static_assert(dropTermCount == 48, "the table lists every term");
