#include "eval/dropterms.h"

#include <array>
#include <iterator>

#include "board/values.h"

namespace {

// Characters, not pointers, so that the table needs no relocation at load.
constexpr char names[][24] = {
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
    "kingAdvance", "kingAdvanceSquared", "kingCentre", "boardChecks", "minorOnMajor", "pawnStorm", "advancedPawns",
    "kingFlight", "zoneDefenders",
    "handAnyPawn", "handAnyRook", "handAnyKnight", "handAnyBishop", "handAnyQueen",
    "checksKnight", "checksBishop", "checksRook", "checksQueen", "reachKnight", "reachBishop", "reachRook", "reachQueen",
    "moverHandPieces",
};
static_assert(std::size(names) == squareTerms, "every term before the square tables has its name");

// The names of the terms from the square tables on: "squarePawna1" to
// "squareKingd4", the piece type, then the square a white piece on the
// queen's side would stand on; then "relPawnf0r-3" to "relQueenf4r+5"
// and "guardPawnf0r-2" to "guardQueenf3r+4".
struct SquareNames {
    char text[dropTermCount - squareTerms][20];
};

constexpr SquareNames makeSquareNames() {
    constexpr const char* types[] = {"Pawn", "Rook", "Knight", "Bishop", "Queen", "King"};
    SquareNames names{};
    // Writes the two words and up to five characters after them.
    auto write = [&](int term, const char* first, const char* type, const char (&rest)[5]) {
        char* out = names.text[term - squareTerms];
        int n = 0;
        for (const char* p = first; *p;) out[n++] = *p++;
        for (const char* p = type; *p;) out[n++] = *p++;
        for (char ch : rest)
            if (ch) out[n++] = ch;
    };
    // 32 terms a type, 4 a rank; the king's 16 follow the queen's.
    for (int i = 0; i < kingRelativeTerms - squareTerms; ++i)
        write(squareTerms + i, "square", types[i / 32], {char('a' + i % 4), char('1' + i % 32 / 4)});
    // "relKnightf1r-2" and "guardKnightf1r+2": the type, the files and the
    // ranks from the enemy king and from our own.
    auto writeSteps = [&](int first, const char* word, KingSteps steps) {
        for (int i = 0; i < 5 * steps.perType(); ++i) {
            const int rank = steps.lowest + i % steps.ranks;
            const char sign = rank < 0 ? '-' : '+';
            write(first + i, word, types[i / steps.perType()],
                  {'f', char('0' + i % steps.perType() / steps.ranks), 'r', sign, char('0' + (rank < 0 ? -rank : rank))});
        }
    };
    writeSteps(kingRelativeTerms, "rel", enemyKingSteps);
    writeSteps(kingGuardTerms, "guard", ownKingSteps);
    return names;
}
constexpr SquareNames squareNames = makeSquareNames();
static_assert(kingSquareTerms == squareTerms + 5 * 32, "the king's names follow the queen's");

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

const char* dropTermName(int term) {
    if (term < 0 || term >= dropTermCount) return "?";
    return term < squareTerms ? names[term] : squareNames.text[term - squareTerms];
}

const std::array<int32_t, dropTermCount> dropInitialWeights = makeInitialWeights();

