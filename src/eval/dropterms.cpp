#include "eval/dropterms.h"

#include <array>
#include <iterator>

#include "eval/values.h"

namespace {

constexpr const char* names[] = {
    "boardPawn", "boardRook", "boardKnight", "boardBishop", "boardQueen",
    "handPawn", "handRook", "handKnight", "handBishop", "handQueen",
    "promisedRook", "promisedKnight", "promisedPawn",
    "classicMaterial", "placement", "centre", "classicKingDanger", "handGap",
    "zoneAttacks", "zoneWeak", "zoneWeakTimesHand", "zoneWeakTimesPawns", "zoneAttackers", "zoneAttackersTimesHand",
    "exposureTimesHand", "exposureTimesPawns",
    "knightDropChecks", "pawnDropChecks", "contactDropChecks", "lineDropChecks",
    "shieldNear", "shieldFar", "ownFileOpen", "fileOpen",
    "mobilityKnight", "mobilityBishop", "mobilityRook", "mobilityQueen",
    "moverHangingPawns", "moverHangingPieces", "waiterHangingPawns", "waiterHangingPieces",
    "moverPawnThreatened", "waiterPawnThreatened",
    "tempo", "moverDropChecks", "waiterDropChecks", "moverInCheck",
    "nearKnight", "nearBishop", "nearRook", "nearQueen",
    "kingAdvance", "kingAdvanceSquared", "kingCentre", "boardChecks", "minorOnMajor", "pawnStorm", "advancedPawns", "kingFlight", "zoneDefenders",
    "handAnyPawn", "handAnyRook", "handAnyKnight", "handAnyBishop", "handAnyQueen",
    "checksKnight", "checksBishop", "checksRook", "checksQueen", "reachKnight", "reachBishop", "reachRook", "reachQueen",
    "moverHandPieces",
    "squarePawna1", "squarePawnb1", "squarePawnc1", "squarePawnd1", "squarePawna2", "squarePawnb2", "squarePawnc2", "squarePawnd2",
    "squarePawna3", "squarePawnb3", "squarePawnc3", "squarePawnd3", "squarePawna4", "squarePawnb4", "squarePawnc4", "squarePawnd4",
    "squarePawna5", "squarePawnb5", "squarePawnc5", "squarePawnd5", "squarePawna6", "squarePawnb6", "squarePawnc6", "squarePawnd6",
    "squarePawna7", "squarePawnb7", "squarePawnc7", "squarePawnd7", "squarePawna8", "squarePawnb8", "squarePawnc8", "squarePawnd8",
    "squareRooka1", "squareRookb1", "squareRookc1", "squareRookd1", "squareRooka2", "squareRookb2", "squareRookc2", "squareRookd2",
    "squareRooka3", "squareRookb3", "squareRookc3", "squareRookd3", "squareRooka4", "squareRookb4", "squareRookc4", "squareRookd4",
    "squareRooka5", "squareRookb5", "squareRookc5", "squareRookd5", "squareRooka6", "squareRookb6", "squareRookc6", "squareRookd6",
    "squareRooka7", "squareRookb7", "squareRookc7", "squareRookd7", "squareRooka8", "squareRookb8", "squareRookc8", "squareRookd8",
    "squareKnighta1", "squareKnightb1", "squareKnightc1", "squareKnightd1", "squareKnighta2", "squareKnightb2", "squareKnightc2", "squareKnightd2",
    "squareKnighta3", "squareKnightb3", "squareKnightc3", "squareKnightd3", "squareKnighta4", "squareKnightb4", "squareKnightc4", "squareKnightd4",
    "squareKnighta5", "squareKnightb5", "squareKnightc5", "squareKnightd5", "squareKnighta6", "squareKnightb6", "squareKnightc6", "squareKnightd6",
    "squareKnighta7", "squareKnightb7", "squareKnightc7", "squareKnightd7", "squareKnighta8", "squareKnightb8", "squareKnightc8", "squareKnightd8",
    "squareBishopa1", "squareBishopb1", "squareBishopc1", "squareBishopd1", "squareBishopa2", "squareBishopb2", "squareBishopc2", "squareBishopd2",
    "squareBishopa3", "squareBishopb3", "squareBishopc3", "squareBishopd3", "squareBishopa4", "squareBishopb4", "squareBishopc4", "squareBishopd4",
    "squareBishopa5", "squareBishopb5", "squareBishopc5", "squareBishopd5", "squareBishopa6", "squareBishopb6", "squareBishopc6", "squareBishopd6",
    "squareBishopa7", "squareBishopb7", "squareBishopc7", "squareBishopd7", "squareBishopa8", "squareBishopb8", "squareBishopc8", "squareBishopd8",
    "squareQueena1", "squareQueenb1", "squareQueenc1", "squareQueend1", "squareQueena2", "squareQueenb2", "squareQueenc2", "squareQueend2",
    "squareQueena3", "squareQueenb3", "squareQueenc3", "squareQueend3", "squareQueena4", "squareQueenb4", "squareQueenc4", "squareQueend4",
    "squareQueena5", "squareQueenb5", "squareQueenc5", "squareQueend5", "squareQueena6", "squareQueenb6", "squareQueenc6", "squareQueend6",
    "squareQueena7", "squareQueenb7", "squareQueenc7", "squareQueend7", "squareQueena8", "squareQueenb8", "squareQueenc8", "squareQueend8",
    "squareKinga1", "squareKingb1", "squareKingc1", "squareKingd1", "squareKinga2", "squareKingb2", "squareKingc2", "squareKingd2",
    "squareKinga3", "squareKingb3", "squareKingc3", "squareKingd3", "squareKinga4", "squareKingb4", "squareKingc4", "squareKingd4",
};
static_assert(std::size(names) == dropTermCount, "every term has its name");

constexpr int32_t scaled(int32_t value) { return value * dropWeightScale; }

// With these weights the sum is the classic evaluation at its defaults;
// every newer term starts at nothing. (The classic balance counts a capture
// once, for the side that made it, and a piece in hand at nothing, which
// the piece counts on the board and in hand cannot give.)
constexpr std::array<int32_t, dropTermCount> makeInitialWeights() {
    std::array<int32_t, dropTermCount> table{};
    table[classicMaterial] = scaled(1);
    table[placement] = scaled(1);
    table[centre] = scaled(defaultControlFactor);
    table[classicKingDanger] = scaled(1);
    table[handGap] = scaled(1);
    return table;
}
}  // namespace

const char* dropTermName(int term) { return term >= 0 && term < dropTermCount ? names[term] : "?"; }

const std::array<int32_t, dropTermCount> dropInitialWeights = makeInitialWeights();

