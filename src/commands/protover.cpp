// Today's protocol: the features the engine asks for, ping and pong,
// moves with their command word, set-up positions, a fixed time per move,
// options, thinking output on and off, and the analysis status line.
#include <cstdio>
#include <cstring>

#include "board/position.h"
#include "commands/reports.h"
#include "commands/words.h"
#include "common/flags.h"
#include "eval/nnue.h"
#include "io/io.h"
#include "notation/notation.h"
#include "search/engine.h"
#include "search/modern.h"
#include "search/search.h"
#include "tables/learn.h"

namespace {

// A pong echoes its ping's number as it came.
constexpr int pingTextSize = 24;
constexpr int maxDeferredPings = 32;
char deferredPings[maxDeferredPings][pingTextSize];
int deferredPingCount = 0;

// "st" keeps this much of the time, at most a tenth of it, for the way to
// the interface and the last poll of the search.
constexpr double moveReserveMs = 100;
constexpr double maxMoveSeconds = 99999;

constexpr int fenFields = 6;

// "Error (what): " and the command's words as they were read.
void commandError(const char* what, const CommandWords& words) {
    outputf("Error (%s):", what);
    char echo[echoBufferSize];
    for (const auto& word : words.word)
        if (word[0]) outputf(" %s", echoText(word, echo));
    output("\n");
}

bool isWholeNumber(const char* text, bool allowSign) {
    if (allowSign && *text == '-') ++text;
    const size_t length = std::strlen(text);
    if (length == 0 || length >= pingTextSize - 2) return false;
    return std::strspn(text, "0123456789") == length;
}

// Seconds as digits with an optional fraction; -1 for anything else.
double readSeconds(const char* text) {
    const size_t whole = std::strspn(text, "0123456789");
    const char* rest = text + whole;
    size_t fraction = 0;
    if (*rest == '.') fraction = std::strspn(rest + 1, "0123456789");
    if (whole + fraction == 0 || whole > 9 || (*rest && (*rest != '.' || rest[1 + fraction]))) return -1;
    double seconds = 0;
    std::sscanf(text, "%lf", &seconds);
    return seconds;
}

void printFeatures() {
    outputf("feature myname=\"Korvalein %s\" variants=\"crazyhouse,bughouse\" setboard=1 ping=1 usermove=1 "
            "sigint=0 sigterm=0 san=0 colors=1 analyze=1 memory=1 reuse=1 playother=1 draw=0 pause=0 nps=0 "
            "smp=1 setscore=0 highlight=0 exclude=1 debug=1\n",
            versionLabel);
    printParameterOptions();
    outputf("feature option=\"learn -check %d\"\n", gameControl.learningOn ? 1 : 0);
    outputf("feature option=\"Search -combo %smodern /// %sclassic\"\n", engineSettings.search.kind == SearchKind::modern ? "*" : "",
            engineSettings.search.kind == SearchKind::classic ? "*" : "");
    outputf("feature option=\"Eval -combo %slinear /// %snnue\"\n", engineSettings.eval.kind == EvalKind::linear ? "*" : "",
            engineSettings.eval.kind == EvalKind::nnue ? "*" : "");
    outputf("feature option=\"EvalFile -file %s\"\n", nnue::netSource());
    output("feature done=1\n");
}

}  // namespace

void protoverCommand(const CommandWords& words, const char*) {
    const long long version = readNumber(words.word[1]);
    if (version < 2) return;
    gameControl.protocolVersion = version > 1000 ? 1000 : int(version);
    printFeatures();
}

void pingCommand(const CommandWords& words, const char*) {
    const char* number = words.word[1];
    if (!isWholeNumber(number, true)) {
        commandError("ping needs a number", words);
        return;
    }
    // The engine's own move goes out first, then the pong; pondering and
    // analysis answer at once.
    if (engineOnMove()) {
        if (deferredPingCount == maxDeferredPings) --deferredPingCount;  // the newest is the one waited for
        std::memcpy(deferredPings[deferredPingCount++], number, std::strlen(number) + 1);
        return;
    }
    outputf("pong %s\n", number);
}

int engineOnMove() {
    return gameControl.gameInProgress && !gameControl.forceMode && !gameControl.analyzeMode &&
           !gameControl.positionRefused && gameBoard.sideToMove == gameBoard.engineColor;
}

void answerDeferredPings() {
    for (int i = 0; i < deferredPingCount; ++i) outputf("pong %s\n", deferredPings[i]);
    deferredPingCount = 0;
}

void usermoveCommand(const CommandWords& words, const char* line) {
    const char* move = afterFirstWord(line);
    CommandWords moveWords;
    splitWords(move, moveWords);
    if (!moveWords.word[0][0]) {
        commandError("usermove needs a move", words);
        return;
    }
    moveCommand(moveWords, move);
}

void setboardCommand(const CommandWords&, const char* line) {
    char fields[fenFields][commandTextSize];
    const int count = splitInto(afterFirstWord(line), fields, fenFields);
    const char* fieldTexts[fenFields];
    for (int i = 0; i < fenFields; ++i) fieldTexts[i] = fields[i];
    PositionSetup position;
    if (readFen(fieldTexts, count, position) != nullptr ||
        checkReachable(position, !gameControl.crazyhouseMode) != nullptr) {
        // The interface now shows a position the engine does not have.
        output("tellusererror Illegal position\n");
        gameControl.positionRefused = 1;
        requestStop();
        return;
    }
    beginGame(&position);
}

void stCommand(const CommandWords& words, const char*) {
    const double seconds = readSeconds(words.word[1]);
    if (seconds < 0 || seconds > maxMoveSeconds) {
        commandError("st needs seconds", words);
        return;
    }
    const double ms = seconds * 1000;
    gameControl.fixedMoveMs = ms - (ms / 10 < moveReserveMs ? ms / 10 : moveReserveMs);
}

void optionCommand(const CommandWords& words, const char* line) {
    // NAME=VALUE, perhaps with blanks around "=", which split the words.
    char text[commandTextSize];
    std::snprintf(text, sizeof text, "%s", afterFirstWord(line));
    char* equals = std::strchr(text, '=');
    if (!equals) {
        commandError("option needs NAME=VALUE", words);
        return;
    }
    *equals = 0;
    char name[1][commandTextSize], value[2][commandTextSize];
    splitInto(text, name, 1);
    if (!std::strcmp(name[0], "EvalFile")) {
        // A file name may hold blanks: everything after "=", trimmed.
        char* path = equals + 1;
        while (isBlank(*path)) ++path;
        for (size_t n = std::strlen(path); n > 0 && isBlank(path[n - 1]); --n) path[n - 1] = 0;
        if (const char* why = loadNet(path)) commandError(why, words);
        return;
    }
    const bool oneValue = splitInto(equals + 1, value, 2) == 1;
    if (oneValue && !std::strcmp(name[0], "Search")) {
        if (!setSearchKind(value[0])) commandError("Search is modern or classic", words);
        return;
    }
    if (oneValue && !std::strcmp(name[0], "Eval")) {
        if (const char* why = setEvalKind(value[0])) commandError(why, words);
        return;
    }
    if (!oneValue || !isWholeNumber(value[0], true)) {
        commandError("option value must be a number", words);
        return;
    }
    if (!std::strcmp(name[0], "learn")) {
        if (std::strcmp(value[0], "0") && std::strcmp(value[0], "1")) commandError("learn is 0 or 1", words);
        else setLearning(value[0][0] == '1');
        return;
    }
    if (!setParameter(name[0], value[0])) commandError("unknown option", words);
}

void postCommand(const CommandWords&, const char*) { gameControl.postThinking = 1; }
void nopostCommand(const CommandWords&, const char*) { gameControl.postThinking = 0; }

void statusCommand(const CommandWords&, const char*) {
    if (gameControl.analyzeMode) xboardObserver.statusReply(engineSearch.main);
}

void unknownCommand(const CommandWords& words, const char*) {
    char echo[echoBufferSize];
    outputf("Error (unknown command): %s\n", echoText(words.word[0], echo));
}

// The engine takes the side not to move and waits for the opponent's move.
void playotherCommand(const CommandWords&, const char*) {
    if (!gameControl.gameInProgress || gameControl.positionRefused) return;
    requestStop();  // a search for the other side has nothing to give
    gameControl.forceMode = 0;
    gameControl.analyzeMode = 0;
    gameBoard.setEngineColor(gameBoard.notToMove());
}
