// The UCI session: the handshake and options, the commands, lines longer
// than the input channel's, and the commands that wait for a running search
// to answer before they act. It sits on top of the session's files and
// calls uciposition.cpp, ucigo.cpp and ucireply.cpp; none of them calls it.
#include "commands/uci.h"

#include <strings.h>

#include <cstdio>
#include <cstring>

#include "commands/commands.h"
#include "commands/ucisession.h"
#include "commands/words.h"
#include "common/flags.h"
#include "eval/nnue.h"
#include "io/io.h"
#include "movegen/movegen.h"
#include "search/engine.h"
#include "search/modern.h"
#include "search/thread.h"
#include "search/timeman.h"
#include "tables/tt.h"
#include "search/threads.h"

namespace {

static_assert(uciLineSize - 1 <= longestInputLine, "the input channel keeps UCI's lines whole");

// Lines that arrived while a search ran and must wait for its answer, in
// their order ("stop", "position", "go" often come together).
constexpr int maxWaitingLines = 8;
char waitingLines[maxWaitingLines][uciLineSize];
int waitingHead = 0, waitingCount = 0;

constexpr int bytesPerMegabyte = 1048576;
constexpr int minHashMb = minimumTableBytes / bytesPerMegabyte;
constexpr int maxHashMb = 131072;
constexpr int maxMoveOverheadMs = 5000;
int analyseMode = 0;
int ponderAllowed = 0;

constexpr int commandWordSize = 32;

// The first word of the line into word (cut to its size); returns the rest.
const char* firstWord(const char* line, char (&word)[commandWordSize]) {
    const char* p = line;
    while (*p == ' ' || *p == '\t') ++p;
    size_t length = 0;
    while (*p && *p != ' ' && *p != '\t') {
        if (length + 1 < sizeof word) word[length++] = *p;
        ++p;
    }
    word[length] = 0;
    while (*p == ' ' || *p == '\t') ++p;
    return p;
}

bool is(const char* text, const char* word) { return !std::strcmp(text, word); }

void sendHandshake() {
    protocolOutputf("id name Korvalein %s\n", versionLabel);
    protocolOutput("id author the Korvalein developers\n");
    protocolOutputf("option name UCI_Variant type combo default %s var crazyhouse var bughouse\n",
                    uciVariantIsBughouse() ? "bughouse" : "crazyhouse");
    const long long hashMb = (long long)(mainTable.entries * 2 * sizeof(TableEntry)) / bytesPerMegabyte;
    protocolOutputf("option name Hash type spin default %lld min %d max %d\n", hashMb, minHashMb, maxHashMb);
    protocolOutputf("option name Threads type spin default 1 min 1 max %d\n", maxSearchThreads);
    protocolOutputf("option name Search type combo default %s var modern var classic\n",
                    engineSettings.search.kind == SearchKind::modern ? "modern" : "classic");
    protocolOutputf("option name Eval type combo default %s var linear var nnue\n",
                    engineSettings.eval.kind == EvalKind::nnue ? "nnue" : "linear");
    protocolOutputf("option name EvalFile type string default %s\n",
                    nnue::netSource()[0] ? nnue::netSource() : "<empty>");
    protocolOutputf("option name Ponder type check default %s\n", ponderAllowed ? "true" : "false");
    protocolOutputf("option name Move Overhead type spin default %d min 0 max %d\n", engineSettings.search.moveOverheadMs,
                    maxMoveOverheadMs);
    protocolOutputf("option name UCI_AnalyseMode type check default %s\n", analyseMode ? "true" : "false");
    protocolOutput("option name Clear Hash type button\n");
    // The depth limit is a search limit, which "go depth" sets: the rest
    // are the tuning parameters.
    for (int i = 0; i < parameterWordCount; ++i) {
        const ParameterView p = parameterAt(i);
        if (is(p.word, "sd")) continue;
        protocolOutputf("option name %s type spin default %d min %d max %d\n", p.word, p.value, p.low, p.high);
    }
    protocolOutput("uciok\n");
}

bool readSpin(const char* name, const char* value, long long low, long long high, long long& number) {
    const char* p = value;
    if (*p == '-') ++p;
    const size_t digits = std::strspn(p, "0123456789");
    if (digits == 0 || digits > 12 || p[digits]) {
        uciInfo("setoption %s: the value must be a whole number", name);
        return false;
    }
    number = 0;
    for (size_t i = 0; i < digits; ++i) number = number * 10 + (p[i] - '0');
    if (*value == '-') number = -number;
    if (number < low || number > high) {
        uciInfo("setoption %s: the value must be from %lld to %lld", name, low, high);
        return false;
    }
    return true;
}

bool readCheck(const char* name, const char* value, int& flag) {
    if (!strcasecmp(value, "true") || !strcasecmp(value, "false")) {
        flag = !strcasecmp(value, "true");
        return true;
    }
    uciInfo("setoption %s: the value is true or false", name);
    return false;
}

// "name NAME [value VALUE]": the name may hold blanks, both are taken with
// the blanks between their words made single.
void setOption(const char* arguments) {
    char name[commandTextSize] = "", value[commandTextSize] = "";
    char* target = nullptr;
    char words[1][commandTextSize];
    const char* rest = arguments;
    for (;;) {
        while (*rest == ' ' || *rest == '\t') ++rest;
        if (!*rest) break;
        splitInto(rest, words, 1);
        rest += std::strcspn(rest, " \t");
        if (is(words[0], "name") && !target) {
            target = name;
            continue;
        }
        if (is(words[0], "value") && target == name) {
            target = value;
            continue;
        }
        if (!target) break;
        const size_t used = std::strlen(target);
        std::snprintf(target + used, commandTextSize - used, "%s%s", used ? " " : "", words[0]);
    }
    if (!name[0]) {
        uciInfo("setoption needs: name NAME [value VALUE]");
        return;
    }
    long long number = 0;
    if (!strcasecmp(name, "UCI_Variant")) {
        if (!strcasecmp(value, "crazyhouse") || !strcasecmp(value, "bughouse"))
            useUciVariant(!strcasecmp(value, "bughouse"));
        else uciInfo("setoption UCI_Variant: crazyhouse or bughouse, not \"%.40s\"", value);
    } else if (!strcasecmp(name, "Hash")) {
        if (readSpin(name, value, minHashMb, maxHashMb, number)) {
            char command[commandWordSize];
            std::snprintf(command, sizeof command, "hash %lld", number);
            parseCommand(command);
            // The engine falls back on its first size when the memory is not there.
            const long long madeMb = (long long)(mainTable.entries * 2 * sizeof(TableEntry)) / bytesPerMegabyte;
            if (madeMb * 2 <= number)
                uciInfo("setoption Hash: not enough memory for %lld MB, the table has %lld MB", number, madeMb);
        }
    } else if (!strcasecmp(name, "Search")) {
        if (!strcasecmp(value, "modern")) setSearchKind("modern");
        else if (!strcasecmp(value, "classic")) setSearchKind("classic");
        else uciInfo("setoption Search: modern or classic, not \"%.40s\"", value);
    } else if (!strcasecmp(name, "Eval")) {
        const bool nnue = !strcasecmp(value, "nnue");
        if (!nnue && strcasecmp(value, "linear")) uciInfo("setoption Eval: linear or nnue, not \"%.40s\"", value);
        else if (nnue && !nnue::netLoaded()) uciInfo("setoption Eval: no net is loaded; EvalFile loads one");
        else setEvalKind(nnue ? "nnue" : "linear");
    } else if (!strcasecmp(name, "EvalFile")) {
        // "<empty>" is the default's name for no file: the net in use stays.
        if (value[0] && strcmp(value, "<empty>"))
            if (const char* why = loadNet(value)) uciInfo("setoption EvalFile: %s: %.200s", why, value);
    } else if (!strcasecmp(name, "Threads")) {
        if (readSpin(name, value, 1, maxSearchThreads, number)) setSearchThreadCount(int(number));
    } else if (!strcasecmp(name, "Ponder")) {
        readCheck(name, value, ponderAllowed);
    } else if (!strcasecmp(name, "Move Overhead")) {
        if (readSpin(name, value, 0, maxMoveOverheadMs, number)) engineSettings.search.moveOverheadMs = int(number);
    } else if (!strcasecmp(name, "UCI_AnalyseMode")) {
        readCheck(name, value, analyseMode);
    } else if (!strcasecmp(name, "Clear Hash")) {
        mainTable.clear();
    } else {
        for (int i = 0; i < parameterWordCount; ++i) {
            const ParameterView p = parameterAt(i);
            if (is(p.word, "sd") || strcasecmp(name, p.word)) continue;
            if (readSpin(name, value, p.low, p.high, number)) setParameter(p.word, value);
            return;
        }
        uciInfo("setoption: no option \"%.40s\"", name);
    }
}

void newGame() {
    mainTable.clear();
    engineSearch.main.history.clear();
    clearSearchTables();
    startUciGame();
    // A personality's file is a file of the engine's own commands.
    if (personalityCount > 0) {
        const bool bughouse = uciVariantIsBughouse();
        lineHandler = parseCommand;
        choosePersonality();
        lineHandler = uciLine;
        gameControl.gameInProgress = 0;
        useUciVariant(bughouse);
    }
}

// Commands that act on a running search, or on nothing a search uses.
bool answersDuringSearch(const char* command) {
    return is(command, "stop") || is(command, "ponderhit") || is(command, "isready") || is(command, "quit") ||
           is(command, "debug") || is(command, "register") || is(command, "");
}

void runLine(const char* line);

void runWaitingLines() {
    while (waitingCount > 0 && !uciSearching()) {
        char line[uciLineSize];
        std::memcpy(line, waitingLines[waitingHead], uciLineSize);
        waitingHead = (waitingHead + 1) % maxWaitingLines;
        --waitingCount;
        runLine(line);
    }
}

void runLine(const char* line) {
    char command[commandWordSize];
    const char* arguments = firstWord(line, command);
    if (uciSearching() && !answersDuringSearch(command)) {
        if (waitingCount == maxWaitingLines) {
            uciInfo("busy searching: \"%.40s\" is not taken", line);
            return;
        }
        std::snprintf(waitingLines[(waitingHead + waitingCount++) % maxWaitingLines], uciLineSize, "%s", line);
        return;
    }
    if (is(command, "") || is(command, "debug") || is(command, "register")) return;
    if (is(command, "uci")) {
        sendHandshake();
    } else if (is(command, "isready")) {
        protocolOutput("readyok\n");
    } else if (is(command, "setoption")) {
        setOption(arguments);
    } else if (is(command, "ucinewgame")) {
        newGame();
    } else if (is(command, "position")) {
        setUciPosition(arguments);
    } else if (is(command, "go") && uciPositionRefused()) {
        uciInfo("go: the last position was refused, nothing is searched");
        protocolOutput("bestmove 0000\n");
    } else if (is(command, "go")) {
        static GoRequest go;
        readGo(arguments, go);
        runGo(go);
        runWaitingLines();
    } else if (is(command, "stop")) {
        stopUciSearch();
    } else if (is(command, "ponderhit")) {
        uciPonderHit();
    } else if (is(command, "quit")) {
        quitCommand(CommandWords{}, line);
    } else {
        uciInfo("unknown command \"%.40s\"", command);
    }
}

}  // namespace

void startUci() {
    gameControl.uciMode = 1;
    // The start-up text (banner, table sizes, the settings file's replies)
    // is in the log; UCI has no place for it.
    setStandardOutput(StandardOutput::LogOnly);
    lineHandler = uciLine;
    lineLimit = uciLineSize - 1;
    longLineHandler = uciLongLine;
    // Whatever the settings file began, the session starts from nothing.
    gameControl.gameInProgress = gameControl.forceMode = gameControl.analyzeMode = 0;
    // No partner speaks to a UCI engine: the hands of each position are all there is.
    partnership.partnerSitting = 1;
    partnership.partnerSaidGo = 0;
    useUciVariant(false);
    sendHandshake();
}

void uciLine(const char* line) {
    // The search a "go" runs hands further lines to this routine.
    char whole[uciLineSize];
    std::snprintf(whole, sizeof whole, "%s", line);
    runLine(whole);
}

void uciLongLine(const char* start) {
    uciInfo("line longer than %d characters not taken: \"%.40s\"", uciLineSize - 1, start);
    char command[commandWordSize];
    firstWord(start, command);
    if (is(command, "position")) refuseUciPosition();
}
