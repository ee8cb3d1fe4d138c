// The tuning parameters of the search and the evaluation and their defaults.
#include <algorithm>
#include <cstring>

#include "board/board.h"
#include "board/position.h"
#include "commands/words.h"
#include "eval/values.h"
#include "io/io.h"
#include "search/modern.h"
#include "search/params.h"
#include "search/threads.h"
#include "tables/tt.h"
#include "search/thread.h"

namespace {

struct Parameter {
    const char* word;
    int32_t* value;
    int32_t defaultValue;
    // The range an interface's option dialog offers: depths and extensions
    // of at most a ply or so, values and factors well around their
    // defaults. The command itself takes anything within parameterLimit.
    int32_t low, high;
};

// The twelve parameter words and their defaults; defactor is among them
// but also rebuilds the placement tables (setPlacementFactor).
Parameter parameters[] = {
    {"sd", &searchDepthLimit, defaultSearchDepthLimit, 0, 32},
    {"nullreduct", &nullReduction, defaultNullReduction, 0, 4},
    {"capext", &captureExtension, defaultCaptureExtension, 0, 8},
    {"checkext", &checkExtension, defaultCheckExtension, 0, 4},
    {"forceext", &forceExtension, defaultForceExtension, 0, 4},
    {"qvalue", &pieceValue[queen], defaultPieceValue[queen], 0, 2000},
    {"rvalue", &pieceValue[rook], defaultPieceValue[rook], 0, 2000},
    {"bvalue", &pieceValue[bishop], defaultPieceValue[bishop], 0, 2000},
    {"nvalue", &pieceValue[knight], defaultPieceValue[knight], 0, 2000},
    {"bcfactor", &controlFactor, defaultControlFactor, 0, 50},
    {"nkfactor", &kingDangerFactor, defaultKingDangerFactor, 0, 50},
    {"defactor", &placementFactor, defaultPlacementFactor, 0, 20},
};
static_assert(sizeof(int) == sizeof(int32_t), "the search parameters share the table with the values");
static_assert(sizeof parameters / sizeof parameters[0] == parameterWordCount);

// The placement tables follow the factor at once. Both boards carry a
// running sum of table entries, so they are summed anew over the new tables;
// make and unmake keep them right from there, even in a running search.
void setPlacementFactor(int32_t factor) {
    if (factor == placementFactor) return;
    placementFactor = factor;
    buildPieceSquareTables();
    gameBoard.placementSum = placementFromScratch(gameBoard);
    mainSearch.board.placementSum = placementFromScratch(mainSearch.board);
}

}  // namespace

void resetParameters() {
    for (const Parameter& p : parameters)
        if (p.value != &placementFactor) *p.value = p.defaultValue;
    pieceValue[pawn] = defaultPieceValue[pawn];
    frontierPlies = defaultFrontierPlies;
    setPlacementFactor(defaultPlacementFactor);
}

bool setParameter(const char* word, const char* number) {
    for (const Parameter& p : parameters) {
        if (strcmp(word, p.word) != 0) continue;
        const int32_t value = readBounded(number, -parameterLimit, parameterLimit);
        // A negative depth limit has no meaning; it used to read as none.
        if (p.value == &searchDepthLimit && value < 0) {
            char echo[echoBufferSize];
            outputf("Error (sd is a depth of 0 or more, 0 for none): %s\n", echoText(number, echo));
            return true;
        }
        if (p.value == &placementFactor) setPlacementFactor(value);
        else *p.value = value;
        return true;
    }
    return false;
}

void parameterCommand(const CommandWords& words, const char*) { setParameter(words.word[0], words.word[1]); }

ParameterView parameterAt(int index) {
    const Parameter& p = parameters[index];
    // A value set beyond the dialog's range widens the range, so that the
    // dialog shows what the engine uses.
    return {p.word, *p.value, std::min(p.low, *p.value), std::max(p.high, *p.value)};
}

void printParameterOptions() {
    for (int i = 0; i < parameterWordCount; ++i) {
        const ParameterView p = parameterAt(i);
        outputf("feature option=\"%s -spin %d %d %d\"\n", p.word, p.value, p.low, p.high);
    }
}

bool setSearchKind(const char* word) {
    SearchKind kind;
    if (!strcmp(word, "modern")) kind = SearchKind::modern;
    else if (!strcmp(word, "classic")) kind = SearchKind::classic;
    else return false;
    // The two searches read the table's entries differently.
    if (kind != searchKind) {
        requestStop();
        clearSearchTables();
        mainTable.clear();
    }
    searchKind = kind;
    return true;
}

void searchCommand(const CommandWords& words, const char*) {
    char echo[echoBufferSize];
    if (!setSearchKind(words.word[1])) outputf("Error (search is modern or classic): %s\n", echoText(words.word[1], echo));
}

void coresCommand(const CommandWords& words, const char*) {
    const long long n = readNumber(words.word[1]);
    if (n < 1 || n > maxSearchThreads || !words.word[1][0]) {
        char echo[echoBufferSize];
        outputf("Error (cores is 1 to %d): %s\n", maxSearchThreads, echoText(words.word[1], echo));
        return;
    }
    setSearchThreadCount(int(n));
    if (n > 1 && searchKind == SearchKind::classic) comment("The classic search searches on one core.\n");
}
