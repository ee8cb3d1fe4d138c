// UCI searches: "go" and its limits turned into the engine's own search
// controls, the root's progress as info lines, and the answer. This is the
// one place where the UCI side meets the search. It calls ucireply.cpp;
// uci.cpp calls it.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "board/board.h"
#include "board/settings.h"
#include "commands/reports.h"
#include "commands/ucisession.h"
#include "common/flags.h"
#include "io/io.h"
#include "notation/notation.h"
#include "search/engine.h"
#include "search/modern.h"
#include "search/search.h"
#include "search/timeman.h"
#include "tables/tt.h"

namespace {

bool searching = false;
bool stopRequested = false;
// Pondering until "ponderhit", when the search takes up the limits of its "go".
bool ponderActive = false;
bool ponderHitSeen = false;
bool newGameAhead = true;
// The running search's node limit, which the poll duty checks.
uint64_t nodeBudget = 0;

// A node budget is checked at every poll; the search polls this much more
// often than the budget's size so that it ends near it.
constexpr int budgetChecksPerSearch = 16;
constexpr int minimumPollInterval = 64;
// A move time that the overhead would use up entirely still leaves the
// search this much, and a clock at zero reads as this much.
constexpr int minimumClockMs = 1;
// The move time of a "go" whose words set no limit for the side to move
// (a clock for the other side only, unreadable numbers): short enough for
// any game, long enough for a sound move.
constexpr int defaultMoveMs = 1000;
// A single legal move is searched this deep, for its score and line, and
// played at once.
constexpr int singleMovePlies = 4;

// The classic search's iteration i hands 4 (i - 1) - 4 quarter plies to the
// position after each root move, so the first two reach the quiescence
// search from there and each later one a ply more: the root move and i - 2
// plies. The modern search's iteration is its depth.
int pliesOfIteration(int iteration) {
    if (engineSettings.search.kind == SearchKind::modern) return iteration;
    return iteration > 2 ? iteration - 1 : 1;
}
// The depth limit ("sd") at which the search stops after that many plies:
// the classic search stops before the limit's iteration, the modern one
// after it.
int depthLimitForPlies(int plies) {
    if (engineSettings.search.kind == SearchKind::modern) return plies > modernMaxDepth ? modernMaxDepth : plies;
    return plies > maxIterations - 2 ? maxIterations : plies + 2;
}

// The modern search counts every node, quiescence nodes among them, in its
// own object, and publishes the counts only at the end of each iteration.
uint64_t nodesSearched() {
    if (engineSettings.search.kind == SearchKind::modern) return engineSearch.modern.nodes;
    return uint64_t(engineSearch.main.counters.searches) + engineSearch.main.counters.quiesces;
}

// A long iteration still says every second how far the search has come.
constexpr long long progressIntervalMs = 1000;
long long lastInfoMs = 0;
// The final report repeats the last line when the search found nothing
// since: the repeat is left out.
uint64_t lastLineNodes = 0;
int lastLineDepth = 0;

int hashPermill();

// Each poll of the search: the node budget, and the figures of a search
// that has said nothing for a while.
void searchDuties() {
    const uint64_t nodes = nodesSearched();
    if (nodeBudget && nodes >= nodeBudget) searchControl.stopSearch = 1;
    const long long now = nowMs();
    if (now - lastInfoMs < progressIntervalMs) return;
    lastInfoMs = now;
    const long long elapsed = now - engineSearch.main.root.startMs;
    const uint64_t nps = elapsed > 0 ? nodes * 1000 / uint64_t(elapsed) : 0;
    protocolOutputf("info nodes %llu nps %llu time %lld hashfull %d\n", (unsigned long long)nodes,
                    (unsigned long long)nps, elapsed, hashPermill());
}

void writeScore(int score, char* text, size_t size) {
    if (score >= mateBound) std::snprintf(text, size, "mate %d", (mateScore - score + 9) / 10);
    else if (score <= -mateBound) std::snprintf(text, size, "mate -%d", (mateScore + score + 9) / 10);
    else std::snprintf(text, size, "cp %d", score);
}

int hashPermill() {
    if (!mainTable.entries) return 0;
    const uint64_t permill = uint64_t(mainTable.used) * 1000 / mainTable.entries;
    return permill > 1000 ? 1000 : int(permill);
}

// An info line of t's root line, in UCI's coordinates.
void reportProgress(const SearchThread& t, int score) {
    lastInfoMs = nowMs();
    const long long elapsed = lastInfoMs - t.root.startMs;
    const uint64_t nodes = nodesSearched();
    const uint64_t nps = elapsed > 0 ? nodes * 1000 / uint64_t(elapsed) : 0;
    char scoreText[24];
    writeScore(score, scoreText, sizeof scoreText);
    // Six characters per move of the longest line the search keeps.
    char line[maxSearchPly * 6 + 8] = "";
    size_t used = 0;
    // A result the table held from an earlier search ends the search before
    // its first line: the root's first move is that result's move, and its
    // depth that of the iteration before the one the search would start at.
    const bool fromTable = t.root.lineIteration == 0 && engineSettings.search.kind == SearchKind::classic;
    const Move* moves = fromTable ? t.moves[0] : t.pv.line[1];
    const int length = fromTable ? 1 : t.pv.length[0];
    for (int i = 0; i < length && i < maxSearchPly && isMove(moves[i]); ++i) {
        char text[8];
        uciMoveText(moves[i], text);
        used += size_t(std::snprintf(line + used, sizeof line - used, " %s", text));
    }
    int depth = pliesOfIteration(fromTable ? t.root.iteration - 1 : t.root.lineIteration);
    if (depth < 1) depth = 1;
    if (nodes == lastLineNodes && depth == lastLineDepth) return;
    lastLineNodes = nodes;
    lastLineDepth = depth;
    const int selective = std::max(t.counters.selectiveDepth, depth);
    protocolOutputf("info depth %d seldepth %d score %s nodes %llu nps %llu time %lld hashfull %d%s%s\n", depth,
                    selective, scoreText, (unsigned long long)nodes, (unsigned long long)nps, elapsed, hashPermill(),
                    used ? " pv" : "", line);
}

// A UCI search's observer: info lines for the root's progress; the lines
// the engine logs of a search are those of every front end.
class UciObserver final : public SearchObserver {
public:
    void searchStarts(const SearchThread&) override {}
    void rootLine(const SearchThread& t, int score) override { reportProgress(t, score); }
    void tableResult(int iteration, int score, Move move) override { reportTableResult(iteration, score, move); }
    void noLegalMove() override { reportNoLegalMove(); }
    void finalMove(const SearchThread& t, Move move, int score) override {
        reportProgress(t, score);
        reportFoundMove(t, move, score);
    }
    void analysisWaits() override { reportAnalysisWait(); }
    // A UCI search ponders by "go ponder", in its root search.
    void ponderLine(const PonderReport&) override {}
    void ponderEnds() override {}
    // UCI has no partner to sit for.
    bool moveHeld() const override { return false; }
};

// The reply the line predicts after the best move, when it is legal there.
Move ponderMove(SearchThread& t, Move best) {
    if (t.pv.length[0] < 2 || t.pv.line[1][0] != best) return noMove;
    const Move reply = t.pv.line[1][1];
    t.board.makeMove(best);
    const bool legal = isLegalMove(t.board, reply);
    t.board.unmakeMove();
    return legal ? reply : noMove;
}

bool isWord(const char* text, const char* word) { return !std::strcmp(text, word); }

constexpr const char* goWords[] = {"wtime", "btime", "winc", "binc", "movestogo", "movetime", "depth",
                                   "nodes", "mate", "infinite", "ponder", "searchmoves"};

bool isGoWord(const char* text) {
    for (const char* w : goWords)
        if (isWord(text, w)) return true;
    return false;
}

// A whole number, perhaps negative (a clock past zero); false for anything else.
bool readWhole(const char* text, long long& value) {
    const char* p = text;
    if (*p == '-') ++p;
    const size_t digits = std::strspn(p, "0123456789");
    if (digits == 0 || digits > 15 || p[digits]) return false;
    value = 0;
    for (size_t i = 0; i < digits; ++i) value = value * 10 + (p[i] - '0');
    if (*text == '-') value = -value;
    return true;
}

constexpr int goWordSize = 64;

bool nextGoWord(const char*& text, char (&word)[goWordSize]) {
    while (*text == ' ' || *text == '\t') ++text;
    if (!*text) return false;
    size_t length = 0;
    while (*text && *text != ' ' && *text != '\t') {
        if (length + 1 < sizeof word) word[length++] = *text;
        ++text;
    }
    word[length] = 0;
    return true;
}

int clampToInt(long long value, long long low, long long high) {
    return int(value < low ? low : value > high ? high : value);
}

}  // namespace

bool uciSearching() { return searching; }

void startUciGame() { newGameAhead = true; }

void stopUciSearch() {
    if (!searching) return;
    stopRequested = true;
    searchControl.stopSearch = 1;
}

void uciPonderHit() {
    if (!searching || !ponderActive) return;
    // The opponent played the expected move: the search is the engine's own
    // from the start, under the limits of the "go ponder".
    ponderActive = false;
    ponderHitSeen = true;
    engineSearch.time.ponderHit();
}

void readGo(const char* arguments, GoRequest& go) {
    go.clockMs[white] = go.clockMs[black] = -1;
    go.incrementMs[white] = go.incrementMs[black] = 0;
    go.movesToGo = go.depth = go.mate = 0;
    go.moveTimeMs = go.nodes = 0;
    go.infinite = go.ponder = false;
    go.searchMoveCount = 0;
    const char* rest = arguments;
    char word[goWordSize];
    bool haveWord = nextGoWord(rest, word);
    go.bare = !haveWord;
    while (haveWord) {
        if (isWord(word, "infinite") || isWord(word, "ponder")) {
            (word[0] == 'i' ? go.infinite : go.ponder) = true;
            haveWord = nextGoWord(rest, word);
            continue;
        }
        if (isWord(word, "searchmoves")) {
            while ((haveWord = nextGoWord(rest, word)) && !isGoWord(word)) {
                const Move m = parseCoordinateMove(gameBoard, word);
                if (!isLegalMove(gameBoard, m)) uciInfo("go searchmoves: illegal move \"%.40s\"", word);
                else if (go.searchMoveCount < moveListSize) go.searchMoves[go.searchMoveCount++] = m;
            }
            continue;
        }
        if (!isGoWord(word)) {
            uciInfo("go: unknown word \"%.40s\"", word);
            haveWord = nextGoWord(rest, word);
            continue;
        }
        char name[goWordSize];
        std::memcpy(name, word, sizeof word);
        long long value = 0;
        haveWord = nextGoWord(rest, word);
        if (!haveWord || !readWhole(word, value)) {
            uciInfo("go: %s needs a whole number", name);
            continue;
        }
        haveWord = nextGoWord(rest, word);
        constexpr long long maxMs = 1000000000;
        if (isWord(name, "wtime")) go.clockMs[white] = clampToInt(value, 0, maxMs);
        else if (isWord(name, "btime")) go.clockMs[black] = clampToInt(value, 0, maxMs);
        else if (isWord(name, "movestogo")) go.movesToGo = clampToInt(value, 0, 100000);
        else if (isWord(name, "winc")) go.incrementMs[white] = clampToInt(value, 0, maxMs);
        else if (isWord(name, "binc")) go.incrementMs[black] = clampToInt(value, 0, maxMs);
        else if (isWord(name, "movetime")) go.moveTimeMs = clampToInt(value, 1, maxMs);
        else if (isWord(name, "depth")) go.depth = clampToInt(value, 1, modernMaxDepth);
        else if (isWord(name, "nodes")) go.nodes = value < 1 ? 1 : value;
        else if (isWord(name, "mate")) go.mate = clampToInt(value, 1, modernMaxDepth);
    }
    if (go.searchMoveCount == 0 && std::strstr(arguments, "searchmoves"))
        uciInfo("go searchmoves: no legal move named, every move is searched");
}

void runGo(const GoRequest& go) {
    const Color us = gameBoard.sideToMove;
    gameBoard.setEngineColor(us);
    SearchLimits limits;
    // "go" alone, "go infinite" and "go ponder" search until told; any other
    // "go" without a limit for the side to move would too, by mistake.
    const bool limited = go.clockMs[us] >= 0 || go.moveTimeMs > 0 || go.depth || go.nodes || go.mate;
    const bool defaultLimit = !limited && !go.bare && !go.infinite && !go.ponder;
    const long long moveTimeMs = defaultLimit ? defaultMoveMs : go.moveTimeMs;
    if (defaultLimit)
        uciInfo("go: no limit for %s to move, searching %d ms", us == white ? "white" : "black", defaultMoveMs);
    for (Color c : {white, black}) {
        limits.incMs[c] = go.incrementMs[c];
        if (go.clockMs[c] < 0) continue;
        limits.clockMs[c] = go.clockMs[c] < minimumClockMs ? minimumClockMs : go.clockMs[c];
    }
    const bool onClock = go.clockMs[us] >= 0 && moveTimeMs == 0;
    // The allocation weighs the clock the game started with.
    if (onClock && (newGameAhead || gameBoard.ply < 3 || engineSearch.gameStartClock < limits.clockMs[us]))
        engineSearch.gameStartClock = limits.clockMs[us];
    newGameAhead = false;

    if (moveTimeMs > 0) {
        limits.moveMs = afterMoveOverhead(double(moveTimeMs), minimumClockMs);
    } else if (!onClock) {
        limits.moveMs = unlimitedMs;
    }
    // A mate in n moves takes 2n - 1 plies.
    int plies = go.depth ? go.depth : 2 * go.mate - 1;
    Move moves[moveListSize];
    const int count = go.searchMoveCount ? go.searchMoveCount : legalMoves(gameBoard, moves);
    if (count == 1 && !go.infinite && !go.ponder) plies = plies > 0 ? std::min(plies, singleMovePlies) : singleMovePlies;
    // Without a depth of its own the engine's "sd" setting holds.
    limits.depth = plies > 0 ? depthLimitForPlies(plies) : engineSettings.search.depthLimit;
    limits.movesToGo = go.movesToGo;
    limits.infinite = go.infinite;
    limits.ponder = go.ponder;
    limits.nodes = uint64_t(go.nodes);
    limits.mate = go.mate;
    limits.rootMoveCount = go.searchMoveCount;
    for (int i = 0; i < go.searchMoveCount; ++i) limits.rootMoves[i] = go.searchMoves[i];
    ponderActive = go.ponder;
    ponderHitSeen = false;
    nodeBudget = limits.nodes;
    if (nodeBudget) {
        const uint64_t interval = nodeBudget / budgetChecksPerSearch;
        searchPollInterval = interval < minimumPollInterval       ? minimumPollInterval
                             : interval > defaultSearchPollInterval ? defaultSearchPollInterval
                                                                    : int(interval);
    }
    SearchThread& t = engineSearch.main;

    stopRequested = false;
    searchControl.stopSearch = searchControl.moveNow = searchControl.keepWaiting = 0;
    mainTable.used = 0;
    mainTable.advanceAge();
    gameBoard.startTurnClock();
    t.reset(gameBoard);
    searching = true;

    Move best = noMove;
    int score = 0;
    if (count == 0) {
        protocolOutputf("info depth 0 score %s\n", t.board.inCheck(us) ? "mate 0" : "cp 0");
    } else {
        UciObserver observer;
        lastInfoMs = nowMs();
        lastLineNodes = 0;
        lastLineDepth = 0;
        searchPollDuty = searchDuties;
        searchRoot(t, limits, observer, best, score);
        // The last info line begins with the move played, also after an
        // analysis, which has no final report of its own (a repeat of the
        // last line is left out).
        if (t.pv.length[0] > 0 && t.pv.line[1][0] == best) reportProgress(t, score);
        searchPollDuty = nullptr;
    }
    // The input layer's poll interval and duty are the hooks through which a
    // front end follows a running search; they are UCI's for this one only.
    searchPollInterval = defaultSearchPollInterval;
    // Infinite and ponder searches answer only when told to.
    while ((go.infinite || (go.ponder && !ponderHitSeen)) && !stopRequested) waitForInput();
    searching = false;
    ponderActive = false;
    nodeBudget = 0;

    char bestText[8], replyText[8];
    uciMoveText(best, bestText);
    const Move reply = isMove(best) ? ponderMove(t, best) : noMove;
    if (isMove(reply)) {
        uciMoveText(reply, replyText);
        protocolOutputf("bestmove %s ponder %s\n", bestText, replyText);
    } else {
        protocolOutputf("bestmove %s\n", bestText);
    }
    t.history.age();
}
