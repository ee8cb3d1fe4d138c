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
    "rankPawn1", "rankPawn2", "rankPawn3", "rankPawn4", "rankPawn5", "rankPawn6", "rankPawn7", "rankPawn8", "rankRook1", "rankRook2", "rankRook3", "rankRook4", "rankRook5", "rankRook6", "rankRook7", "rankRook8", "rankKnight1", "rankKnight2", "rankKnight3", "rankKnight4", "rankKnight5", "rankKnight6", "rankKnight7", "rankKnight8", "rankBishop1", "rankBishop2", "rankBishop3", "rankBishop4", "rankBishop5", "rankBishop6", "rankBishop7", "rankBishop8", "rankQueen1", "rankQueen2", "rankQueen3", "rankQueen4", "rankQueen5", "rankQueen6", "rankQueen7", "rankQueen8",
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

