// The root search: every legal move at every iteration, the first with a
// null window at the previous score and the rest at the best so far, with
// the learned values biasing the scores and the turn's time stretched when
// the search is surprised.
#include <utility>

#include "board/settings.h"
#include "common/flags.h"
#include "io/io.h"
#include "search/engine.h"
#include "search/search.h"
#include "search/timeman.h"
#include "tables/learn.h"
#include "tables/tt.h"

namespace {

// How long a sitting engine past its deepest iteration waits for input.
constexpr int sittingPauseMs = 250;

// A root move that falls this far below the old second best is a surprise.
constexpr int dropMargin = 80;
// The second best is mated within two moves: only the best move matters.
constexpr int onlyMoveScore = -29970;

// The root line: m followed by the line below it.
void takeRootLine(SearchThread& t, Move m) {
    PvTable& pv = t.pv;
    pv.line[1][0] = m;
    for (int i = 0; i < pv.length[1]; ++i) pv.line[1][i + 1] = pv.line[2][i];
    pv.length[0] = pv.length[1] + 1;
    t.root.lineIteration = t.root.iteration;
}

// "sd": the old protocol stops before the limit's iteration, today's
// interfaces mean the depth they ask for.
bool depthLimitReached(int depthLimit, int iteration) {
    if (depthLimit == 0) return false;
    return gameControl.protocolVersion >= 2 ? iteration > depthLimit : iteration >= depthLimit;
}

// The learned value of the position after a root move, which also buys or
// costs the turn 4 ms a point.
int learnedValue(const Board& b) {
    const int learned = learnProbe(b);
    if (!engineSearch.time.fixed()) searchControl.timeLimit -= 4.0 * learned;
    return learned;
}

}  // namespace

int keepChosenMoves(const SearchLimits& limits, Move* moves, int n) {
    if (limits.rootMoveCount == 0) return n;
    int kept = 0;
    for (int i = 0; i < n; ++i)
        for (int k = 0; k < limits.rootMoveCount; ++k)
            if (moves[i] == limits.rootMoves[k]) {
                moves[kept++] = moves[i];
                break;
            }
    return kept;
}

int searchFirstRootMove(SearchThread& t, Move m, int depth, int previous) {
    Board& b = t.board;
    constexpr NullMove allowed = NullMove::allowed;
    b.makeMove(m);
    const int learned = learnedValue(b);
    int c = alphaBeta(t, learned - previous - 1, learned - previous, depth - onePly, 1, allowed);
    b.unmakeMove();
    int score = learned - c;
    if (t.stopRequested()) return 0;
    b.makeMove(m);
    if (score >= previous + 1) c = alphaBeta(t, -infiniteScore, learned - score, depth - onePly, 1, allowed);
    else c = alphaBeta(t, learned - score, infiniteScore, depth - onePly, 1, allowed);
    b.unmakeMove();
    score = learned - c;
    return t.stopRequested() ? 0 : score;
}

int searchRootMove(SearchThread& t, Move m, int depth, int best) {
    Board& b = t.board;
    constexpr NullMove allowed = NullMove::allowed;
    b.makeMove(m);
    const int learned = learnedValue(b);
    const Square from = fromSquare(m), to = toSquare(m);
    const bool tactical = b.inCheck(b.toMove()) || isThreatMove(b, to) || isEscapeOrDefence(b, from, to);
    const int childDepth = depth + (tactical ? 0 : -2) - onePly;
    int c = alphaBeta(t, learned - best - 1, learned - best, childDepth, 1, allowed);
    b.unmakeMove();
    int score = learned - c;
    if (t.stopRequested()) return 0;
    if (score < best + 1) return score;
    b.makeMove(m);
    c = alphaBeta(t, -infiniteScore, learned - score, childDepth, 1, allowed);
    b.unmakeMove();
    score = learned - c;
    return t.stopRequested() ? 0 : score;
}

void rootSearch(SearchThread& t, const SearchLimits& limits, SearchObserver& out, int maxIteration, Move& move,
                int& score) {
    Board& b = t.board;
    RootState& root = t.root;
    int* const rootScores = root.scores;
    root.startMs = nowMs();
    out.searchStarts(t);
    root.lineIteration = 0;
    t.pv.length[0] = 0;  // no line of an earlier search is shown for this one
    move = noMove;
    score = -infiniteScore;
    int bestSoFar = -infiniteScore;
    Move bestSoFarMove = noMove;
    // Its line, shown last when that move is played after all.
    PvTable::Line bestSoFarLine;
    b.setInCheckAt(0);

    Move* moves = t.moves[0];
    const int n = keepChosenMoves(limits, moves, legalMoves(b, moves, t.history));
    moves[n] = endMark;
    root.moveCount = n;
    rootScores[1] = -infiniteScore;
    // A UCI interface wants a score and a line even then: its search is
    // kept short by the depth "go" sets.
    if (n == 1 && !b.isBughouse() && !limits.infinite && !gameControl.uciMode) {
        move = moves[0];
        return;
    }
    if (n == 0) {
        moves[0] = noMove;
        root.moveIndex = 0;
        out.noLegalMove();
        // In bughouse, thinking waits itself, for what ends the lack of moves.
        if (!b.isBughouse()) waitForInput();
        return;
    }

    int firstIteration = 1;
    bool firstAlreadySearched = false;
    if (const TableEntry* e = t.table().probe(b)) {
        ++t.counters.hashHits;
        const TableEntry entry = *e;
        if (entryType(entry) == exactScore && isMove(entry.move)) {
            move = entry.move;
            score = entry.score;
            t.pv.length[0] = t.pv.length[1] = 0;
            for (int i = 0; i < n; ++i) {
                if (moves[i] == entry.move) {
                    std::swap(moves[0], moves[i]);
                    break;
                }
            }
            firstIteration = entry.depth / onePly + 1;
            firstAlreadySearched = true;
            out.tableResult(firstIteration, score, entry.move);
        } else {
            score = entry.score;
        }
    }
    // A repetition of the root inside the search scores as the rating gap says.
    if (!limits.infinite) t.table().store(b, 32, noMove, -gameControl.ratingDiff, -infiniteScore, infiniteScore);
    // The main search's time manager, which the iterations below ask too.
    TimeManager& engineTime = engineSearch.time;
    engineTime.start(limits, b, TimeManager::Plan::classic);

    bool depthLimited = false;
    for (root.iteration = firstIteration;; ++root.iteration) {
        const int iteration = root.iteration;
        if (iteration >= maxIteration && !out.moveHeld()) break;
        // Past the deepest iteration a sitting engine only repeats itself: it
        // waits for what ends the sit instead of spinning.
        if (iteration > maxIteration && out.moveHeld() && !searchControl.pondering)
            waitForInputFor(sittingPauseMs);
        root.moveIndex = 0;
        if (!b.isBughouse() && score <= noStandPatScore && iteration > 5 && !engineTime.fixed())
            searchControl.timeLimit *= 2;
        const bool atDepthLimit = depthLimitReached(limits.depth, iteration);
        if ((timeIsUp(gameBoard) && iteration >= 2) || atDepthLimit) {
            if (!out.moveHeld()) {
                depthLimited = atDepthLimit;
                t.requestStop();
                break;
            }
        }
        const int depth = iterationDepth(iteration);

        if (firstAlreadySearched) {
            firstAlreadySearched = false;
        } else {
            const int first = searchFirstRootMove(t, moves[0], depth, score);
            if (t.stopRequested()) break;  // an unfinished search proves nothing
            score = first;
        }
        move = moves[0];
        rootScores[0] = score;
        takeRootLine(t, moves[0]);
        if (score > bestSoFar) {
            bestSoFar = score;
            bestSoFarMove = moves[0];
            bestSoFarLine.save(t.pv, root.lineIteration);
        }
        out.rootLine(t, score);
        if (!b.isBughouse() && score + dropMargin < rootScores[1] && iteration > 3 && !engineTime.fixed() &&
            limits.clockMs[b.engineColor & 1] > 4 * searchControl.timeLimit)
            searchControl.timeLimit *= 2;

        for (root.moveIndex = 1; root.moveIndex < n; ++root.moveIndex) {
            const Move m = moves[root.moveIndex];
            const int s = searchRootMove(t, m, depth, score);
            if (t.stopRequested()) break;
            rootScores[root.moveIndex] = s;
            if (s > score) {
                move = m;
                score = s;
                takeRootLine(t, m);
                out.rootLine(t, s);
            }
        }
        sortMovesByScore(moves, rootScores, n);

        if ((score > mateBound || score < -mateBound || rootScores[1] < onlyMoveScore) && !limits.infinite &&
            (!out.moveHeld() || searchControl.pondering))
            t.requestStop();
        if (t.stopRequested()) break;
    }

    if (score <= noStandPatScore && isMove(bestSoFarMove) && !limits.infinite && move != bestSoFarMove) {
        move = bestSoFarMove;
        root.lineIteration = bestSoFarLine.restore(t.pv);
    }
    // Stopped before any root move was searched (at once by "sd 1", or by a
    // stop request during the first move): the first legal move stands in.
    if (!isMove(move)) move = moves[0];

    if (!searchControl.keepWaiting && !limits.infinite && !gameControl.forceMode) {
        out.finalMove(t, move, score);
        totalThinkMs += nowMs() - root.startMs;
    }
    // Analysis that has gone as deep as it may waits for the next command
    // rather than repeat the same search.
    if ((limits.infinite || gameControl.forceMode) && (root.iteration >= maxIterations || depthLimited))
        waitForInput();
}
