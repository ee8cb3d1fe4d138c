// The tuning parameters of the search and the evaluation and their defaults.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "board/board.h"
#include "board/position.h"
#include "board/settings.h"
#include "board/values.h"
#include "commands/words.h"
#include "eval/nnue.h"
#include "io/io.h"
#include "search/engine.h"
#include "search/modern.h"
#include "search/thread.h"
#include "search/threads.h"
#include "tables/tt.h"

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
    {"sd", &engineSettings.search.depthLimit, defaultSearchDepthLimit, 0, 32},
    {"nullreduct", &engineSettings.search.nullReduction, defaultNullReduction, 0, 4},
    {"capext", &engineSettings.search.captureExtension, defaultCaptureExtension, 0, 8},
    {"checkext", &engineSettings.search.checkExtension, defaultCheckExtension, 0, 4},
    {"forceext", &engineSettings.search.forceExtension, defaultForceExtension, 0, 4},
    {"qvalue", &engineSettings.board.pieceValue[queen], defaultPieceValue[queen], 0, 2000},
    {"rvalue", &engineSettings.board.pieceValue[rook], defaultPieceValue[rook], 0, 2000},
    {"bvalue", &engineSettings.board.pieceValue[bishop], defaultPieceValue[bishop], 0, 2000},
    {"nvalue", &engineSettings.board.pieceValue[knight], defaultPieceValue[knight], 0, 2000},
    {"bcfactor", &engineSettings.eval.controlFactor, defaultControlFactor, 0, 50},
    {"nkfactor", &engineSettings.eval.kingDangerFactor, defaultKingDangerFactor, 0, 50},
    {"defactor", &engineSettings.board.placementFactor, defaultPlacementFactor, 0, 20},
};
static_assert(sizeof(int) == sizeof(int32_t), "the search parameters share the table with the values");
static_assert(sizeof parameters / sizeof parameters[0] == parameterWordCount);

// The placement tables follow the factor at once. Both boards carry a
// running sum of table entries, so they are summed anew over the new tables;
// make and unmake keep them right from there, even in a running search.
void setPlacementFactor(int32_t factor) {
    if (factor == engineSettings.board.placementFactor) return;
    engineSettings.board.placementFactor = factor;
    buildPieceSquareTables();
    gameBoard.placementSum = placementFromScratch(gameBoard);
    engineSearch.main.board.placementSum = placementFromScratch(engineSearch.main.board);
}

}  // namespace

void resetParameters() {
    for (const Parameter& p : parameters)
        if (p.value != &engineSettings.board.placementFactor) *p.value = p.defaultValue;
    engineSettings.board.pieceValue[pawn] = defaultPieceValue[pawn];
    engineSettings.search.frontierPlies = defaultFrontierPlies;
    setPlacementFactor(defaultPlacementFactor);
}

bool setParameter(const char* word, const char* number) {
    for (const Parameter& p : parameters) {
        if (strcmp(word, p.word) != 0) continue;
        const int32_t value = readBounded(number, -parameterLimit, parameterLimit);
        // A negative depth limit has no meaning; it used to read as none.
        if (p.value == &engineSettings.search.depthLimit && value < 0) {
            char echo[echoBufferSize];
            outputf("Error (sd is a depth of 0 or more, 0 for none): %s\n", echoText(number, echo));
            return true;
        }
        if (p.value == &engineSettings.board.placementFactor) setPlacementFactor(value);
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

// What the searches keep (the table, the histories, the corrections) came
// from one search and one evaluation; after a change of either it misleads.
static void forgetSearchResults() {
    requestStop();
    clearSearchTables();
    mainTable.clear();
}

bool setSearchKind(const char* word) {
    SearchKind kind;
    if (!strcmp(word, "modern")) kind = SearchKind::modern;
    else if (!strcmp(word, "classic")) kind = SearchKind::classic;
    else return false;
    // The two searches read the table's entries differently.
    if (kind != engineSettings.search.kind) forgetSearchResults();
    engineSettings.search.kind = kind;
    return true;
}

void searchCommand(const CommandWords& words, const char*) {
    char echo[echoBufferSize];
    if (!setSearchKind(words.word[1])) outputf("Error (search is modern or classic): %s\n", echoText(words.word[1], echo));
}

const char* setEvalKind(const char* word) {
    EvalKind kind;
    if (!strcmp(word, "linear")) kind = EvalKind::linear;
    else if (!strcmp(word, "nnue")) kind = EvalKind::nnue;
    else return "eval is linear or nnue";
    if (kind == EvalKind::nnue && !nnue::netLoaded()) return "no net is loaded; nnue FILE loads one";
    if (kind != engineSettings.eval.kind) forgetSearchResults();
    engineSettings.eval.kind = kind;
    return nullptr;
}

void evalCommand(const CommandWords& words, const char*) {
    char echo[echoBufferSize];
    if (const char* why = setEvalKind(words.word[1])) outputf("Error (%s): %s\n", why, echoText(words.word[1], echo));
}

const char* loadNet(const char* path) {
    if (!path[0]) return "nnue needs a file";
    // No search may read the net while it changes.
    requestStop();
    stopHelpers();
    const char* why = nnue::loadNetFile(path);
    if (!why && engineSettings.eval.kind == EvalKind::nnue) forgetSearchResults();
    return why;
}

void nnueCommand(const CommandWords&, const char* line) {
    // The rest of the line, so that a file name may hold blanks.
    char path[commandTextSize];
    std::snprintf(path, sizeof path, "%s", afterFirstWord(line));
    for (size_t n = strlen(path); n > 0 && isBlank(path[n - 1]); --n) path[n - 1] = 0;
    char echo[echoBufferSize];
    if (!path[0]) output("Error (nnue needs a FILE)\n");
    else if (const char* why = loadNet(path)) outputf("Error (nnue: %s): %s\n", why, echoText(path, echo));
}

void coresCommand(const CommandWords& words, const char*) {
    const long long n = readNumber(words.word[1]);
    if (n < 1 || n > maxSearchThreads || !words.word[1][0]) {
        char echo[echoBufferSize];
        outputf("Error (cores is 1 to %d): %s\n", maxSearchThreads, echoText(words.word[1], echo));
        return;
    }
    setSearchThreadCount(int(n));
    if (n > 1 && engineSettings.search.kind == SearchKind::classic) comment("The classic search searches on one core.\n");
}
