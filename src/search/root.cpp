// The root search: every legal move at every iteration, the first with a
// null window at the previous score and the rest at the best so far; the
// turn's time; the thinking lines, the final report and the whisper.
#include <cstdio>
#include <cstring>
#include <string_view>
#include <utility>

#include "common/flags.h"
#include "eval/eval.h"
#include "io/io.h"
#include "notation/notation.h"
#include "search/params.h"
#include "search/search.h"
#include "tables/learn.h"
#include "tables/tt.h"

int rootScores[moveListSize];
int rootMoveIndex = 0;
long long searchStartMs = 0;
long long lastLineMs = 0;
long long lastStatusMs = 0;
int gameStartClock = 0;

namespace {

int rootMoveCount = 0;
// Today's interfaces take the last thinking line for a search's result, so
// its final line is owed until a thinking line for it is out.
bool lineOwed = false;
// The iteration that found the root line: after the loop rootIteration names
// the next one, which today's interfaces would take for the depth searched.
int lineIteration = 0;

// "st" fixes the turn's time: nothing the search finds stretches it.
bool timeIsFixed() { return fixedMoveMs > 0 && !analyzeMode; }

constexpr double bughouseMoveMs = 100;
// Thinking lines closer together than this (in centiseconds) are left out.
constexpr int minLineGap = 2;
// A thinking line shows at most this many moves of the line.
constexpr int shownPvMoves = 9;
// A root move that falls this far below the old second best is a surprise.
constexpr int dropMargin = 80;
// The second best is mated within two moves: only the best move matters.
constexpr int onlyMoveScore = -29970;

int percentFull() { return ttEntries ? int(uint64_t(hashUsed) * 100 / ttEntries) : 0; }

// The root line: m followed by the line below it.
void takeRootLine(Move m) {
    pvTable[1][0] = m;
    for (int i = 0; i < pvLength[1]; ++i) pvTable[1][i + 1] = pvTable[2][i];
    pvLength[0] = pvLength[1] + 1;
    lineIteration = rootIteration;
}

std::string_view face(int score) {
    if (score > 500) return ":-))";
    if (score > 140) return ":-)";
    if (score > -140) return ":-|";
    if (score > -500) return ":-(";
    return ":-((";
}

// "sd": the old protocol stops before the limit's iteration, today's
// interfaces mean the depth they ask for.
bool depthLimitReached(int iteration) {
    if (searchDepthLimit == 0) return false;
    return protocolVersion >= 2 ? iteration > searchDepthLimit : iteration >= searchDepthLimit;
}

// Makes the moves of the root line on the search board, for their notation,
// and writes their text; the caller takes the returned number back.
int makeRootLine(char* line, size_t size) {
    Board& b = searchBoard;
    line[0] = 0;
    char text[8];
    int shown = 0;
    for (; shown < pvLength[0]; ++shown) {
        const Move m = pvTable[1][shown];
        moveToText(m, text);
        b.makeMove(m);
        snprintf(line + strlen(line), size - strlen(line), "%s ", text);
        if (shown == shownPvMoves - 1) {
            snprintf(line + strlen(line), size - strlen(line), " ..");
            return shown + 1;
        }
    }
    return shown;
}

// The thinking line of the root line and score.
void postThinkingLine(int score, long long now) {
    char moves[256];
    const int shown = makeRootLine(moves, sizeof moves);
    for (int i = 0; i < shown; ++i) searchBoard.unmakeMove();
    const long long since = protocolVersion >= 2 ? searchStartMs : lastLineMs;
    char line[320];
    const int depth = protocolVersion >= 2 ? lineIteration : rootIteration;
    formatThinkingLine(line, sizeof line, {depth, score, (now - since) / 10, searchCount}, moves, shown);
    output(line);
    // Interfaces of today's protocol read lines up to a line feed only.
    output(analyzeMode && now - lastLineMs < 200 && protocolVersion < 2 ? "\r" : "\n");
    lineOwed = false;
}

// The learned value of the position after a root move, which also buys or
// costs the turn 4 ms a point.
int learnedValue() {
    const int learned = learnProbe(searchBoard);
    if (!timeIsFixed()) timeLimit -= 4.0 * learned;
    return learned;
}

}  // namespace

void sortMovesByScore(Move* moves, int* scores, int n) {
    for (bool swapped = true; swapped;) {
        swapped = false;
        for (int i = 0; i + 1 < n; ++i) {
            if (scores[i + 1] > scores[i]) {
                std::swap(scores[i], scores[i + 1]);
                std::swap(moves[i], moves[i + 1]);
                swapped = true;
            }
        }
    }
}

void allocateTime() {
    if (timeIsFixed()) {
        timeLimit = fixedMoveMs;
        return;
    }
    if (searchDepthLimit != 0 || analyzeMode) {
        timeLimit = unlimitedMs;
        return;
    }
    if (!crazyhouseMode) {
        timeLimit = bughouseMoveMs;
        return;
    }
    const Color engine = searchBoard.engineColor & 1;
    const int my = searchBoard.clockMs[engine], opp = searchBoard.clockMs[otherColor(engine)];
    int limit = gameStartClock / 80 + my / 80;
    if (my <= 20000) limit = my / 50;
    if (my <= 4000) limit = 100;
    if (my <= 800) limit = 20;
    timeLimit = limit;
    if (my < opp) timeLimit /= 2;
}

int searchFirstRootMove(Move m, int depth, int previous) {
    Board& b = searchBoard;
    b.makeMove(m);
    const int learned = learnedValue();
    int c = alphaBeta(learned - previous - 1, learned - previous, depth - onePly, 1, 0);
    b.unmakeMove();
    int score = learned - c;
    if (stopSearch) return 0;
    b.makeMove(m);
    if (score >= previous + 1) c = alphaBeta(-fullWindow, learned - score, depth - onePly, 1, 0);
    else c = alphaBeta(learned - score, fullWindow, depth - onePly, 1, 0);
    b.unmakeMove();
    score = learned - c;
    return stopSearch ? 0 : score;
}

int searchRootMove(Move m, int depth, int best) {
    Board& b = searchBoard;
    b.makeMove(m);
    const int learned = learnedValue();
    const Square from = fromSquare(m), to = toSquare(m);
    const bool tactical = b.inCheck(b.toMove()) || isThreatMove(b, to) || isEscapeOrDefence(b, from, to);
    const int childDepth = depth + (tactical ? 0 : -2) - onePly;
    int c = alphaBeta(learned - best - 1, learned - best, childDepth, 1, 0);
    b.unmakeMove();
    int score = learned - c;
    if (stopSearch) return 0;
    if (score < best + 1) return score;
    b.makeMove(m);
    c = alphaBeta(-fullWindow, learned - score, childDepth, 1, 0);
    b.unmakeMove();
    score = learned - c;
    return stopSearch ? 0 : score;
}

void printThinking(int score) {
    Board& b = searchBoard;
    const long long now = nowMs();
    if ((now - lastLineMs) / 10 < minLineGap && !analyzeMode) return;

    if (crazyhouseMode && stopSearch) {
        if (score > mateBound) {
            if (score < 29950 && xboardMode)
                outputf("\ntellics kibitz Mate in %d moves or less ! \n", (mateScore - score) / 10);
        } else {
            char line[256];
            const int shown = makeRootLine(line, sizeof line);
            const std::string_view mood = face(score);
            if (advantagePly == 0 && (mood == ":-))" || mood == ":-((")) {
                advantagePly = mood == ":-))" ? gameBoard.ply : -gameBoard.ply;
            }
            output("\n\n");
            if (xboardMode) outputf("tellics whisper %s %2d: ", mood.data(), rootIteration);
            output(line);
            char terms[128];
            evalBreakdown(b, terms, sizeof terms);
            output(terms);
            output("\n");
            for (int i = 0; i < shown; ++i) b.unmakeMove();
        }
    } else if (postThinking) {
        postThinkingLine(score, now);
    }
    lastLineMs = lastStatusMs = now;
}

void printSearchStatus() {
    const long long now = nowMs();
    // Today's interfaces ask for the status with "." instead.
    if (!postThinking || protocolVersion >= 2) return;
    if (now - lastStatusMs <= 4000 || lastStatusMs <= searchStartMs + 200) return;
    const Move m = moveStack[0][rootMoveIndex];
    if (isMove(m)) {
        char text[8];
        moveToText(m, text);
        outputf("             %5d %8u  searching: %s ..   ( HT: %2d percent )\r", int((now - lastLineMs) / 10),
                searchCount, text, percentFull());
    }
    lastStatusMs = now;
}

void printStatusReply() {
    const int n = rootMoveCount;
    const int index = rootMoveIndex;
    char text[8] = "";
    if (index >= 0 && index < n) moveToText(moveStack[0][index], text);
    outputf("stat01: %lld %u %d %d %d%s%s\n", (nowMs() - searchStartMs) / 10, searchCount, rootIteration,
            index < n ? n - index : 0, n, text[0] ? " " : "", text);
}

void rootSearch(int maxIteration, Move& move, int& score) {
    Board& b = searchBoard;
    searchStartMs = lastLineMs = nowMs();
    lineIteration = 0;
    pvLength[0] = 0;  // no line of an earlier search is shown for this one
    move = noMove;
    score = -fullWindow;
    int bestSoFar = -fullWindow;
    Move bestSoFarMove = noMove;
    b.setInCheckAt(0);

    Move* moves = moveStack[0];
    const int n = legalMoves(b, moves);
    moves[n] = endMark;
    rootMoveCount = n;
    rootScores[1] = -fullWindow;
    if (n == 1 && crazyhouseMode && !analyzeMode) {
        move = moves[0];
        return;
    }
    if (n == 0) {
        moves[0] = noMove;
        rootMoveIndex = 0;
        output("  0 -32000       0        0  #-0   \n");
        waitForInput();
        return;
    }

    int firstIteration = 1;
    bool firstAlreadySearched = false;
    if (const TableEntry* e = ttProbe(b)) {
        ++hashHits;
        const TableEntry entry = *e;
        if (entryType(entry) == exactScore && isMove(entry.move)) {
            move = entry.move;
            score = entry.score;
            pvLength[0] = pvLength[1] = 0;
            for (int i = 0; i < n; ++i) {
                if (moves[i] == entry.move) {
                    std::swap(moves[0], moves[i]);
                    break;
                }
            }
            firstIteration = entry.depth / onePly + 1;
            firstAlreadySearched = true;
            char text[8];
            moveToText(entry.move, text);
            if (postThinking)
                outputf("%3d  %6d      0%8d  %s <already searched>\n", firstIteration,
                        protocolVersion >= 2 ? interfaceScore(score) : score, 0, text);
        } else {
            score = entry.score;
        }
    }
    // A repetition of the root inside the search scores as the rating gap says.
    if (!analyzeMode) ttStore(b, 32, noMove, -ratingDiff, -fullWindow, fullWindow);
    allocateTime();

    bool depthLimited = false;
    for (rootIteration = firstIteration;; ++rootIteration) {
        if (rootIteration >= maxIteration && !engineSitting) break;
        rootMoveIndex = 0;
        if (crazyhouseMode && score <= noStandPatScore && rootIteration > 5 && !timeIsFixed()) timeLimit *= 2;
        const bool atDepthLimit = depthLimitReached(rootIteration);
        if ((timeIsUp(gameBoard) && rootIteration >= 2) || atDepthLimit) {
            if (!engineSitting) {
                depthLimited = atDepthLimit;
                stopSearch = 1;
                break;
            }
        }
        const int depth = iterationDepth(rootIteration);

        if (firstAlreadySearched) {
            firstAlreadySearched = false;
        } else {
            const int first = searchFirstRootMove(moves[0], depth, score);
            if (stopSearch) break;  // an unfinished search proves nothing
            score = first;
        }
        move = moves[0];
        rootScores[0] = score;
        if (score > bestSoFar) {
            bestSoFar = score;
            bestSoFarMove = moves[0];
        }
        takeRootLine(moves[0]);
        printThinking(score);
        if (crazyhouseMode && score + dropMargin < rootScores[1] && rootIteration > 3 && !timeIsFixed() &&
            gameBoard.clockMs[gameBoard.engineColor & 1] > 4 * timeLimit)
            timeLimit *= 2;

        for (rootMoveIndex = 1; rootMoveIndex < n; ++rootMoveIndex) {
            const Move m = moves[rootMoveIndex];
            const int s = searchRootMove(m, depth, score);
            if (stopSearch) break;
            rootScores[rootMoveIndex] = s;
            if (s > score) {
                move = m;
                score = s;
                takeRootLine(m);
                printThinking(s);
            }
        }
        sortMovesByScore(moves, rootScores, n);

        if ((score > mateBound || score < -mateBound || rootScores[1] < onlyMoveScore) && !analyzeMode &&
            (!engineSitting || pondering))
            stopSearch = 1;
        if (stopSearch) break;
    }

    if (score <= noStandPatScore && isMove(bestSoFarMove) && !analyzeMode) move = bestSoFarMove;
    // Stopped before any root move was searched (at once by "sd 1", or by a
    // stop request during the first move): the first legal move stands in.
    if (!isMove(move)) move = moves[0];

    if (!keepWaiting && !analyzeMode && !forceMode) {
        // Today's protocol: however short the search, its last line comes,
        // with the time and nodes of the whole search.
        lineOwed = protocolVersion >= 2 && lineIteration > 0;
        printThinking(score);
        if (lineOwed && postThinking) postThinkingLine(score, nowMs());
        const long long end = nowMs();
        char text[8];
        moveToText(move, text);
        outputf("\nFound move: %s %+d fply: %d  searches: %u quiesces: %u \n"
                "            T-hits: %u T-full: %d (percent)\n",
                text, score, rootIteration - 1, searchCount, quiesceCount, hashHits, percentFull());
        outputf("Time      : Time Alloc: %d Clock Ticks Used (in Thousands): %lld\n", int(timeLimit),
                end - searchStartMs);
        output("\n\n");
        totalThinkMs += end - searchStartMs;
    }
    // Analysis that has gone as deep as it may waits for the next command
    // rather than repeat the same search.
    if ((analyzeMode || forceMode) && (rootIteration >= maxIterations || depthLimited)) waitForInput();
}
