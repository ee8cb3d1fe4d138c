// The tuning parameters of the search and the evaluation and their defaults.
#include <cstring>

#include "board/board.h"
#include "commands/words.h"
#include "eval/values.h"
#include "search/params.h"

namespace {

struct Parameter {
    const char* word;
    int32_t* value;
    int32_t defaultValue;
};

// The twelve parameter words and their defaults; defactor is among them
// but also rebuilds the placement tables (setPlacementFactor).
Parameter parameters[] = {
    {"sd", &searchDepthLimit, defaultSearchDepthLimit},
    {"nullreduct", &nullReduction, defaultNullReduction},
    {"capext", &captureExtension, defaultCaptureExtension},
    {"checkext", &checkExtension, defaultCheckExtension},
    {"forceext", &forceExtension, defaultForceExtension},
    {"qvalue", &pieceValue[queen], defaultPieceValue[queen]},
    {"rvalue", &pieceValue[rook], defaultPieceValue[rook]},
    {"bvalue", &pieceValue[bishop], defaultPieceValue[bishop]},
    {"nvalue", &pieceValue[knight], defaultPieceValue[knight]},
    {"bcfactor", &controlFactor, defaultControlFactor},
    {"nkfactor", &kingDangerFactor, defaultKingDangerFactor},
    {"defactor", &placementFactor, defaultPlacementFactor},
};
static_assert(sizeof(int) == sizeof(int32_t), "the search parameters share the table with the values");

int32_t placementFromScratch(const Board& b) {
    int32_t sum = 0;
    for (Color c : {white, black}) {
        Bitboard pieces = b.colorBits[c];
        while (pieces) {
            const Square s = popLowest(pieces);
            sum += whiteSign(c) * pieceSquareTable[c][b.mailbox[s]][s];
        }
    }
    return sum;
}

// The placement tables follow the factor at once. Both boards carry a
// running sum of table entries, so they are summed anew over the new tables;
// make and unmake keep them right from there, even in a running search.
void setPlacementFactor(int32_t factor) {
    if (factor == placementFactor) return;
    placementFactor = factor;
    buildPieceSquareTables();
    gameBoard.placementSum = placementFromScratch(gameBoard);
    searchBoard.placementSum = placementFromScratch(searchBoard);
}

}  // namespace

void resetParameters() {
    for (const Parameter& p : parameters)
        if (p.value != &placementFactor) *p.value = p.defaultValue;
    pieceValue[pawn] = defaultPieceValue[pawn];
    frontierPlies = defaultFrontierPlies;
    setPlacementFactor(defaultPlacementFactor);
}

void parameterCommand(const CommandWords& words, const char*) {
    for (const Parameter& p : parameters) {
        if (strcmp(words.word[0], p.word) != 0) continue;
        const int32_t value = readBounded(words.word[1], -parameterLimit, parameterLimit);
        if (p.value == &placementFactor) setPlacementFactor(value);
        else *p.value = value;
        return;
    }
}
