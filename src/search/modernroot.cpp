// The modern search's root: iterative deepening with aspiration windows
// over the legal moves, a clock planned from the time, the increment and
// the moves to go, deepening on past a mate until no shorter one can exist,
// and the same thinking lines and final report as the classic root.
#include <algorithm>
#include <cstdlib>

#include "board/settings.h"
#include "common/flags.h"
#include "io/io.h"
#include "search/engine.h"
#include "search/modern.h"
#include "search/search.h"
#include "search/threads.h"
#include "search/timeman.h"
#include "tables/learn.h"
#include "tables/tt.h"

namespace {

// No new iteration starts past this share of the soft limit (scaled by how
// settled the best move is). At 0.6 crazyhouse games ended with about half
// the clock left; the bughouse clock use was measured at 0.6.
constexpr double crazyhouseStopShare = 1.0;
constexpr double bughouseStopShare = 0.6;

// A node-limited search's first iteration may run this many times the limit
// (at least the floor), so that a small limit still ends one iteration.
constexpr uint64_t firstIterationFactor = 16;
constexpr uint64_t firstIterationFloor = 20000;

double elapsedMs() { return double(nowMs()) - gameBoard.turnStartMs; }

// The root speaks the classic scale, where a mate in N moves is 30000 - 10 N
// (a bughouse mate's hand bonus aside); the tree counts plies.
int rootScale(int s) {
    if (s >= mateBound) {
        const int p = (mateScore - s) / matePlyStep;
        return s + matePlyStep * (p - (p + 1) / 2);
    }
    if (s <= -mateBound) {
        const int p = (mateScore + s) / matePlyStep;
        return s - matePlyStep * (p - (p + 1) / 2);
    }
    return s;
}

void publishCounts(SearchThread& t, const ModernSearch& s) {
    t.counters.searches = uint32_t(s.nodes);
    t.counters.quiesces = uint32_t(s.quiesceNodes);
    t.counters.hashHits = uint32_t(s.tableHits);
    t.counters.selectiveDepth = s.selectiveDepth;
}

int matePlies(int score) { return (mateScore - std::abs(score) + matePlyStep - 1) / matePlyStep; }

// The root's moves with their scores from the last iteration.
struct RootMoves {
    Move moves[moveListSize];
    int scores[moveListSize];
    int count = 0;
};

// Copies the search's line and counts to where the observer reads them.
void publishLine(SearchThread& t, const ModernSearch& s, int depth) {
    const SearchStack* root = s.at(0);
    const int length = std::min(root->pvLength, maxSearchPly - 1);
    for (int i = 0; i < length; ++i) t.pv.line[1][i] = root->pv[i];
    t.pv.length[0] = length;
    t.root.iteration = t.root.lineIteration = depth;
    publishCounts(t, s);
}

// One root move: the learned value of the position after it is part of its
// score, as with the classic search.
int searchRootMove(ModernSearch& s, Move m, int alpha, int beta, int depth, bool first, bool firstIteration,
                   double& softMs) {
    Board& b = s.thread->board;
    b.makeMove(m);
    const int learned = learnProbe(b);
    if (firstIteration && !engineSearch.time.fixed()) softMs -= 4.0 * learned;
    const int childDepth = depth - 1 + (engineSettings.search.checkExtension > 0 && givesSafeCheck(b, toSquare(m)) ? 1 : 0);
    s.at(0)->played = m;
    int score;
    if (first) {
        score = learned - s.search(learned - beta, learned - alpha, childDepth, 1, false, true);
    } else {
        score = learned - s.search(learned - alpha - 1, learned - alpha, childDepth, 1, true, true);
        if (score > alpha && score < beta && !s.thread->stopRequested())
            score = learned - s.search(learned - beta, learned - alpha, childDepth, 1, false, true);
    }
    b.unmakeMove();
    return score;
}

// One iteration at one window; returns the best score, with the root
// moves reordered best first and the line in the root's stack entry.
int searchIteration(ModernSearch& s, RootMoves& root, int alpha, int beta, int depth, double& softMs) {
    SearchThread& t = *s.thread;
    int best = -infiniteScore;
    // The analysis status names moves from here.
    for (int i = 0; i < root.count; ++i) t.moves[0][i] = root.moves[i];
    for (int i = 0; i < root.count; ++i) {
        t.root.moveIndex = i;
        const Move m = root.moves[i];
        const int score = searchRootMove(s, m, alpha, beta, depth, i == 0, depth == 1, softMs);
        if (t.stopRequested()) break;
        root.scores[i] = score;
        if (score > best) {
            best = score;
            SearchStack* ss = s.at(0);
            ss->pv[0] = m;
            for (int k = 0; k < (ss + 1)->pvLength; ++k) ss->pv[k + 1] = (ss + 1)->pv[k];
            ss->pvLength = (ss + 1)->pvLength + 1;
            // The best move goes first, the others keep their order.
            for (int k = i; k > 0; --k) {
                std::swap(root.moves[k], root.moves[k - 1]);
                std::swap(root.scores[k], root.scores[k - 1]);
            }
            if (score > alpha) alpha = score;
            if (score >= beta) break;
        } else {
            root.scores[i] = std::min(score, alpha);
        }
    }
    // The rest in the order of their scores for the next iteration.
    if (root.count > 2) sortMovesByScore(root.moves + 1, root.scores + 1, root.count - 1);
    return best;
}

// An iteration at a window around the last score, widened on each side
// it fails until the score falls inside.
int searchWithWindow(ModernSearch& s, RootMoves& root, int previous, int depth, double& softMs) {
    int delta = 25;
    int alpha = -infiniteScore, beta = infiniteScore;
    if (depth >= 4 && std::abs(previous) < mateBound) {
        alpha = previous - delta;
        beta = previous + delta;
    }
    for (;;) {
        const int result = searchIteration(s, root, alpha, beta, depth, softMs);
        if (s.thread->stopRequested()) return result;
        // A learned value added to a mate's score can carry it past even the
        // full window; no wider search would tell more.
        if (alpha <= -infiniteScore && beta >= infiniteScore) return result;
        if (result <= alpha) {
            beta = (alpha + beta) / 2;
            alpha = std::max(result - delta, -infiniteScore);
        } else if (result >= beta) {
            beta = std::min(result + delta, infiniteScore);
        } else {
            return result;
        }
        delta += delta;
        if (delta > 600) alpha = -infiniteScore, beta = infiniteScore;
    }
}

// A search stopped before its first iteration ended has no score of its
// own for any move: the move with the best static score after it, and
// that score (on the tree's scale).
int bestStaticMove(ModernSearch& s, const RootMoves& root, Move& move) {
    int best = -infiniteScore;
    for (int i = 0; i < root.count; ++i) {
        const int after = s.staticScoreAfter(root.moves[i]);
        if (after > best) {
            best = after;
            move = root.moves[i];
        }
    }
    return best;
}

}  // namespace

void modernRootSearch(SearchThread& t, const SearchLimits& limits, SearchObserver& out, Move& move, int& score) {
    ModernSearch& s = engineSearch.modern;
    RootState& state = t.root;
    state.startMs = nowMs();
    out.searchStarts(t);
    state.lineIteration = 0;
    t.pv.length[0] = 0;  // no line of an earlier search is shown for this one
    move = noMove;
    score = -infiniteScore;
    t.board.setInCheckAt(0);
    s.reset(t);

    RootMoves root;
    root.count = keepChosenMoves(limits, root.moves, legalMoves(t.board, root.moves));
    for (int i = 0; i < root.count; ++i) t.moves[0][i] = root.moves[i];
    t.moves[0][root.count] = endMark;
    state.moveCount = root.count;
    state.moveIndex = 0;
    const int n = root.count;
    // A UCI interface wants a score and a line even then: its search is
    // kept short by the depth "go" sets.
    if (n == 1 && !t.board.isBughouse() && !limits.infinite && !gameControl.uciMode) {
        move = root.moves[0];
        return;
    }
    if (n == 0) {
        t.moves[0][0] = noMove;
        out.noLegalMove();
        // In bughouse, thinking waits itself, for what ends the lack of moves.
        if (!t.board.isBughouse()) waitForInput();
        return;
    }
    // A hash move from an earlier search leads the list.
    TableHit hit;
    if (t.shared->table.read(t.board, hit) && isMove(hit.move)) {
        for (int i = 1; i < n; ++i) {
            if (root.moves[i] == hit.move) {
                std::rotate(root.moves, root.moves + i, root.moves + i + 1);
                break;
            }
        }
    }

    // The main search's time manager, which the iterations below ask too.
    TimeManager& engineTime = engineSearch.time;
    engineTime.start(limits, t.board, TimeManager::Plan::modern);
    // A ponder hit plans again in place.
    TimePlan& plan = engineTime.plan();
    startHelpers(t, modernHelperSearch);
    int previous = 0;
    Move previousBest = noMove;
    double instability = 1;
    int searched = 0;  // the deepest depth searched in full
    const int depthLimit = limits.depth > 0 ? std::min(limits.depth, modernMaxDepth) : modernMaxDepth;

    for (int depth = 1;; ++depth) {
        if (depth > depthLimit) {
            if (!out.moveHeld()) break;
            // Sitting with nothing left to search: wait for what input brings.
            while (!t.stopRequested() && out.moveHeld()) waitForInput();
            break;
        }
        s.rootDepth = depth;
        s.selectiveDepth = 0;
        state.iteration = depth;
        const int result = searchWithWindow(s, root, previous, depth, plan.softMs);
        if (t.stopRequested()) {
            // A move that beat the last best one before the stop is the
            // better guess, with the score the search gave it: a pass
            // stopped before its first move ended has no score of its own.
            if (depth > 1 && isMove(move) && root.moves[0] != move) {
                move = root.moves[0];
                score = root.scores[0];
                // The last line shown is the move's own, as far as this
                // pass took it: the interface reads the move from it.
                if (s.at(0)->pvLength > 0 && s.at(0)->pv[0] == move) publishLine(t, s, depth);
            }
            break;
        }
        move = root.moves[0];
        score = result;
        searched = depth;
        publishLine(t, s, depth);
        out.rootLine(t, rootScale(score));

        instability = move == previousBest ? std::max(instability * 0.85, 0.6) : std::min(instability * 1.6, 2.5);
        const double falling = depth > 4 && score < previous - 30 ? 1.4 : 1.0;
        previous = score;
        previousBest = move;

        // "go mate N": a mate for the engine that short is what was asked.
        if (limits.mate > 0 && score >= mateBound && matePlies(score) <= 2 * limits.mate - 1) break;
        // A mate is played once the depth covers its whole line, so that no
        // shorter one is left unseen.
        if (std::abs(score) >= mateBound && !limits.infinite &&
            (!out.moveHeld() || searchControl.pondering)) {
            const int plies = matePlies(score);
            if (depth >= plies + std::min(plies, 6)) break;
        }
        if (!limits.infinite && !out.moveHeld() && !searchControl.pondering && !engineTime.fixed() &&
            plan.softMs < unlimitedMs) {
            const double share = t.board.isBughouse() ? bughouseStopShare : crazyhouseStopShare;
            if (elapsedMs() > plan.softMs * instability * falling * share) break;
            if (n == 1 && depth >= 4) break;
        }
    }

    stopHelpers();
    // Stopped before the first iteration ended (a clock of milliseconds in
    // a position whose captures and drops run deep, or a stop at once): the
    // move with the best static score after it, so that no move goes out
    // without a score and a line.
    if (searched == 0 && root.count > 0) {
        score = bestStaticMove(s, root, move);
        SearchStack* ss = s.at(0);
        ss->pv[0] = move;
        ss->pvLength = 1;
        publishLine(t, s, 1);
        out.rootLine(t, rootScale(score));
    }
    if (!isMove(move)) move = root.moves[0];
    score = rootScale(score);
    s.nodes += helperNodes();
    publishCounts(t, s);
    // As after the classic loop, the iteration names the next one.
    state.iteration = searched + 1;
    // A search stopped for new hands is started again: it found nothing.
    if (!searchControl.keepWaiting && !searchStartsAgainOnNewHands() && !limits.infinite && !gameControl.forceMode) {
        out.finalMove(t, move, score);
        totalThinkMs += nowMs() - state.startMs;
    }
    if ((limits.infinite || gameControl.forceMode) && !t.stopRequested()) {
        out.analysisWaits();
        waitForInput();
    }
}

void modernPonder(SearchThread& t, SearchObserver& out) {
    ModernSearch& s = engineSearch.modern;
    searchControl.pondering = 1;
    const long long startMs = nowMs();
    searchControl.stopSearch = 0;
    t.shared->timeLimit = unlimitedMs;
    t.takeBoard(gameBoard);
    s.reset(t);
    RootMoves root;
    root.count = legalMoves(t.board, root.moves);
    double unused = unlimitedMs;
    startHelpers(t, modernHelperSearch);
    int depth = 1;
    for (; depth <= modernMaxDepth && root.count > 0 && !t.stopRequested(); ++depth) {
        s.rootDepth = depth;
        const int best = searchIteration(s, root, -infiniteScore, infiniteScore, depth, unused);
        if (t.stopRequested()) break;
        if (depth > 5) out.ponderLine({root.moves[0], rootScale(best), depth, depth, startMs, uint32_t(s.nodes)});
    }
    stopHelpers();
    searchControl.pondering = 0;
    out.ponderEnds();
    // Every depth done: nothing more to learn until the opponent moves.
    if (depth > modernMaxDepth) {
        while (gameBoard.sideToMove != gameBoard.engineColor && gameControl.gameInProgress && !gameControl.forceMode &&
               !gameControl.analyzeMode)
            waitForInput();
    }
}

FixedDepthResult modernSearchToDepth(SearchThread& t, int depth) {
    ModernSearch& s = engineSearch.modern;
    clearSearchTables();
    s.reset(t);
    RootMoves root;
    root.count = legalMoves(t.board, root.moves);
    FixedDepthResult result = {0, root.count > 0 ? root.moves[0] : noMove, -infiniteScore};
    double unused = unlimitedMs;
    int previous = 0;
    startHelpers(t, modernHelperSearch);
    for (int d = 1; d <= depth && root.count > 0; ++d) {
        s.rootDepth = d;
        previous = searchWithWindow(s, root, previous, d, unused);
        result.best = root.moves[0];
        result.score = rootScale(previous);
    }
    stopHelpers();
    result.nodes = s.nodes + helperNodes();
    return result;
}

FixedDepthResult modernSearchToNodes(SearchThread& t, ModernSearch& s, uint64_t nodes) {
    s.reset(t);
    // The first iteration runs on a loose limit of its own: in a rare
    // position with full hands a depth-1 search can take millions of nodes.
    s.nodeLimit = std::max<uint64_t>(nodes * firstIterationFactor, firstIterationFloor);
    RootMoves root;
    root.count = legalMoves(t.board, root.moves);
    FixedDepthResult result = {0, root.count > 0 ? root.moves[0] : noMove, -infiniteScore};
    double unused = unlimitedMs;
    int previous = 0;
    for (int depth = 1; depth <= modernMaxDepth && root.count > 0; ++depth) {
        s.rootDepth = depth;
        const int score = searchWithWindow(s, root, previous, depth, unused);
        if (t.stopRequested()) {
            // As at the engine's root: within the first iteration no move
            // has a searched score yet; later a move that beat the best one
            // before the stop is the better guess.
            if (depth == 1) {
                result.score = rootScale(bestStaticMove(s, root, result.best));
            } else if (root.moves[0] != result.best) {
                result.best = root.moves[0];
                result.score = rootScale(root.scores[0]);
            }
            break;
        }
        previous = score;
        result.best = root.moves[0];
        result.score = rootScale(score);
        result.depth = depth;
        if (std::abs(score) >= mateBound && depth >= matePlies(score) + std::min(matePlies(score), 6)) break;
        // The first iteration's loose limit leaves a move with a score
        // however small the limit.
        if (s.nodes >= nodes) break;
        s.nodeLimit = nodes;
    }
    s.nodeLimit = UINT64_MAX;
    result.nodes = s.nodes;
    return result;
}

void modernHelperSearch(SearchThread& t, ModernSearch& s, int helperIndex) {
    s.reset(t);
    RootMoves root;
    root.count = legalMoves(t.board, root.moves);
    if (root.count == 0) return;
    // Other helpers start elsewhere in the list and one ply deeper every
    // other helper, so that their trees differ from the main search's.
    std::rotate(root.moves, root.moves + helperIndex % root.count, root.moves + root.count);
    double unused = unlimitedMs;
    int previous = 0;
    for (int depth = 1 + helperIndex % 2; depth <= modernMaxDepth && !t.stopRequested(); ++depth) {
        s.rootDepth = depth;
        const int score = searchWithWindow(s, root, previous, depth, unused);
        if (!t.stopRequested()) previous = score;
    }
}

void searchRoot(SearchThread& t, const SearchLimits& limits, SearchObserver& out, Move& move, int& score) {
    if (engineSettings.search.kind == SearchKind::modern) modernRootSearch(t, limits, out, move, score);
    else rootSearch(t, limits, out, maxIterations, move, score);
}

bool searchStartsAgainOnNewHands() {
    return searchControl.handsChanged && !searchControl.moveNow && gameControl.gameInProgress &&
           !gameControl.forceMode;
}
