// The node search on a search object's board. Full nodes try the null move,
// then take from the move picker the hash move, every capture and every quiet
// move (quiet ones half a ply shallower unless they are tactical); frontier
// nodes stand pat and take only the hash move, good captures and contact
// checks; nodes in check search every evasion.
#include "board/settings.h"
#include "common/flags.h"
#include "eval/eval.h"
#include "io/io.h"
#include "search/picker.h"
#include "search/search.h"
#include "tables/tt.h"

namespace {

// Past this ply a node goes to the quiescence search unless it is in check.
constexpr int maxFullPly = 32;
// Quarter plies a quiet move without tactical content is searched shorter.
constexpr int quietReduction = 2;
// The depth stored with a quiescence result.
constexpr int quiesceStoreDepth = 3;

constexpr int atLeastZero(int depth) { return depth < 0 ? 0 : depth; }

// The line of the node at ply becomes m followed by the child's line.
inline void updatePv(PvTable& pv, int ply, Move m) {
    Move* row = pv.line[ply + 1];
    row[0] = m;
    const int childLength = pv.length[ply + 1];
    for (int i = 0; i < childLength; ++i) row[i + 1] = pv.line[ply + 2][i];
    pv.length[ply] = childLength + 1;
}

// Takes a child's score into the node.
inline void takeScore(SearchThread& t, int score, Move m, int& alpha, int& best, Move& bestMove, int ply) {
    if (score > best) {
        best = score;
        bestMove = m;
        updatePv(t.pv, ply, m);
    }
    if (best > alpha) alpha = best;
}

// Searches the picker's moves until one cuts off. The hash move is tried
// whatever the score already is, every other move only while the node is
// below beta; a quiet move with no tactical content is searched a little
// shallower, since it rarely changes the score where nothing is attacked.
template <NodeKind kind>
void searchMoves(SearchThread& t, MovePicker<kind>& picker, int& alpha, int beta, int& best, Move& bestMove,
                 int childDepth, int ply) {
    Board& b = t.board;
    // Only the hash move is tried at a node already at beta.
    if (best >= beta && !picker.beforeHashMove()) return;
    for (Move m; isMove(m = picker.next());) {
        b.makeMove(m);
        int depthHere = childDepth;
        if (picker.template from<Stage::quiets>()) {
            const Square from = fromSquare(m), to = toSquare(m);
            const bool tactical = b.inCheck(b.toMove()) || isThreatMove(b, to) || isEscapeOrDefence(b, from, to);
            if (!tactical) depthHere -= quietReduction;
        }
        const int score = -alphaBeta(t, -beta, -alpha, depthHere, ply + 1, NullMove::allowed);
        b.unmakeMove();
        takeScore(t, score, m, alpha, best, bestMove, ply);
        if (best >= beta) break;
    }
}

}  // namespace

int alphaBeta(SearchThread& t, int alpha, int beta, int depth, int ply, NullMove null) {
    Board& b = t.board;
    int best = -infiniteScore;
    Move bestMove = noMove;
    int ext = -onePly;
    const bool afterNull = null == NullMove::barred;
    t.pollInput();
    ++t.counters.searches;
    t.pv.length[ply] = 0;
    if (t.stopRequested()) return 0;
    if (b.inCheck(b.notToMove())) return illegalScore;
    if (ply > t.counters.selectiveDepth) t.counters.selectiveDepth = ply;
    // A long run of checks and evasions never reaches the quiescence
    // search; at the end of the arrays the node takes its static score.
    if (ply >= maxSearchPly) return eval(b, t.partner);

    const int entryAlpha = alpha, entryBeta = beta;
    Move hashMove = noMove;
    if (const TableEntry* e = t.table().probe(b)) {
        ++t.counters.hashHits;
        const int score = e->score;
        if (e->depth >= depth) {
            switch (entryType(*e)) {
            case exactScore: return score;
            case lowerBound:
                if (score >= beta) return score;
                if (score > alpha) alpha = best = score;
                break;
            case upperBound:
                if (score <= alpha) return score;
                if (score < beta) beta = score;
                break;
            default: break;
            }
        }
        hashMove = e->move;
    }
    const bool haveHashMove = isMove(hashMove);

    // A recapture only restores the balance: looking a little deeper after it
    // keeps an exchange from being cut off half way at the horizon.
    if (!afterNull && isRecapture(b)) ext = engineSettings.search.captureExtension - onePly;

    if (b.inCheck(b.toMove())) {
        b.setInCheckAt(1);
        // Checks near the root go deeper: with drops a check can lead to
        // mate from nowhere, and the horizon must not cut the attack short.
        if (ply < 2 * t.root.iteration) ext += engineSettings.search.checkExtension;
        int childDepth = depth + ext;
        MovePicker<NodeKind::evasions> picker(b, t.moves[ply], t.history, hashMove);
        // A single reply (the hash move counted as one more) is forced: it
        // costs nothing to look deeper along it.
        const int n = picker.generated() + (haveHashMove ? 1 : 0);
        if (n == 1 || (n == 2 && haveHashMove)) childDepth += engineSettings.search.forceExtension;
        searchMoves(t, picker, alpha, beta, best, bestMove, childDepth, ply);
    } else {
        b.setInCheckAt(0);
        if (depth < onePly || ply > maxFullPly) {
            const int score = quiesce(t, alpha, beta, ply);
            t.table().store(b, quiesceStoreDepth, noMove, score, entryAlpha, entryBeta);
            return score;
        }
        const int childDepth = depth + ext;
        if (depth <= onePly * engineSettings.search.frontierPlies) {
            // Near the leaves the static score stands in for the quiet moves,
            // unless the last two moves left an exchange on one square open.
            if (afterNull || standPatAllowed(b)) {
                best = eval(b, t.partner);
                if (best > alpha) alpha = best;
                if (best >= beta) {
                    t.table().store(b, depth, noMove, best, entryAlpha, entryBeta);
                    return best;
                }
            } else {
                best = noStandPatScore;
            }
            // Only what can change the score at once: good captures, and the
            // contact checks that end many drop-chess games.
            MovePicker<NodeKind::frontier> picker(b, t.moves[ply], t.history, hashMove);
            searchMoves(t, picker, alpha, beta, best, bestMove, childDepth, ply);
        } else {
            // A position still at beta after passing the move is cut off:
            // with pieces in hand a side can nearly always drop instead of
            // weakening itself, so zugzwang hardly ever fools the test.
            if (!afterNull && engineSettings.search.nullReduction != 0) {
                b.makeNullMove();
                const int score = -alphaBeta(t, -beta, -beta + 1, depth - onePly * engineSettings.search.nullReduction - onePly, ply + 1,
                                             NullMove::barred);
                b.unmakeNullMove();
                if (score >= beta) {
                    // A stopped search proves nothing: keep it out of the table.
                    if (!t.stopRequested())
                        t.table().store(b, atLeastZero(depth), noMove, score, entryAlpha, entryBeta);
                    return score;
                }
            }
            MovePicker<NodeKind::full> picker(b, t.moves[ply], t.history, hashMove);
            searchMoves(t, picker, alpha, beta, best, bestMove, childDepth, ply);
        }
    }

    if (best == -infiniteScore) best = matedOrAwaitingScore(b, -mateScore, t.partner);
    if (best <= -mateBound) best += matePlyStep;
    if (t.stopRequested()) return best;
    t.table().store(b, atLeastZero(depth), bestMove, best, entryAlpha, entryBeta);
    if (isMove(bestMove) && b.mailbox[toSquare(bestMove)] == noPiece)
        t.history.update(b.sideToMove, bestMove, atLeastZero(depth));
    return best;
}
