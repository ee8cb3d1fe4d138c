// The modern node search and quiescence search. Depth is in plies here;
// every step that prunes, reduces or extends says why it is sound in drop
// chess, where a piece in hand can land anywhere at any moment.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "board/bittables.h"
#include "board/settings.h"
#include "board/values.h"
#include "common/flags.h"
#include "eval/eval.h"
#include "io/io.h"
#include "search/modern.h"
#include "search/modernpicker.h"
#include "search/search.h"
#include "tables/tt.h"

namespace {

// The natural logarithm of a positive whole number, at compile time: the
// powers of two taken out, then the series of atanh for the rest in [1, 2).
// It stays within 1e-15 of std::log here, far inside the table's nearest
// approach to a rounding step (8e-4).
constexpr double logOf(int n) {
    constexpr double ln2 = 0.6931471805599453094;
    double x = n;
    int twos = 0;
    while (x >= 2) {
        x /= 2;
        ++twos;
    }
    const double y = (x - 1) / (x + 1);
    double term = y, sum = 0;
    for (int k = 1; k < 60; k += 2) {
        sum += term / k;
        term *= y * y;
    }
    return twos * ln2 + 2 * sum;
}

// Reductions by depth and move number, from a logarithmic rule.
struct ReductionTable {
    int8_t r[modernMaxDepth + 1][64];
};
constexpr ReductionTable reductions = [] {
    ReductionTable t{};
    for (int d = 1; d <= modernMaxDepth; ++d)
        for (int m = 1; m < 64; ++m) t.r[d][m] = int8_t(0.75 + logOf(d) * logOf(m) / 2.25);
    return t;
}();

int reductionFor(int depth, int moveNumber) {
    return reductions.r[std::min(depth, modernMaxDepth)][std::min(moveNumber, 63)];
}

// The pruning margins, in centipawns, and the depths they hold to. Those
// set with the first modern search were measured only as a whole (it beat
// the classic search 10-2 in 12 games at 10+0.1); the others say what their
// own self-play test gave when they came in.
// Quiet moves tried at low depth before the rest are left out.
constexpr int lateMoveLimit(int depth, bool improving) { return (3 + depth * depth) / (improving ? 1 : 2) + 2; }
constexpr int lateMoveDepth = 7;
// A static score this far above beta per ply of depth left returns at once.
constexpr int reverseFutilityDepth = 6;
constexpr int reverseFutilityMargin = 90;
// A static score this far below alpha per ply tries only the captures.
constexpr int razorDepth = 2;
constexpr int razorMargin = 260;
// Each step of the static score above beta reduces the null move a ply more (at most two).
constexpr int nullReductionStep = 200;
// ProbCut: +21 Elo ± 15 at 10+0.1, 1487 games, with this margin above beta.
constexpr int probCutDepth = 5;
constexpr int probCutMargin = 200;
// A quiet move that cannot lift the static score to alpha by this much.
constexpr int futilityDepth = 5;
constexpr int futilityBase = 120;
constexpr int futilityMargin = 100;
// Losing captures are left out at this depth and below.
constexpr int losingCaptureDepth = 4;
// The singular extension: +77 Elo ± 32 at 10+0.1, 422 games, from this
// depth with a margin of this much per ply.
constexpr int singularDepth = 8;
constexpr int singularMargin = 2;
// A quiet move's history this large reduces it a ply less (or more):
// with the continuation history, +30 Elo ± 18 at 10+0.1, 1041 games.
constexpr int historyReductionStep = 8000;
// The quiescence search leaves out a capture whose gain and this margin
// cannot reach alpha.
constexpr int deltaMargin = 150;

// Mate scores in the table count from the node, not from the root.
int scoreToTable(int score, int ply) {
    if (score >= mateBound) return score + matePlyStep * ply;
    if (score <= -mateBound) return score - matePlyStep * ply;
    return score;
}
int scoreFromTable(int score, int ply) {
    if (score >= mateBound) return score - matePlyStep * ply;
    if (score <= -mateBound) return score + matePlyStep * ply;
    return score;
}

// Room for the quiet moves, and for the captures, a node remembers to lower their history.
constexpr int maxTriedMoves = 64;

// A history entry's step toward a bonus or a malus: the larger the entry
// already is, the less it moves, so no entry leaves the int16 range.
constexpr int historyBonus(int depth) { return std::min(depth * depth * 16, 1600); }
void addToHistory(int16_t& entry, int amount) { entry = int16_t(entry + amount - entry * std::abs(amount) / 16384); }

// Every entry of a table of int16 entries, halved.
template <class Table>
void halveAll(Table& table) {
    static_assert(std::is_same_v<std::remove_all_extents_t<Table>, int16_t>, "read as flat int16 entries");
    int16_t* entries = reinterpret_cast<int16_t*>(&table);
    for (size_t i = 0; i < sizeof table / sizeof(int16_t); ++i) entries[i] = int16_t(entries[i] / 2);
}

}  // namespace



void ModernSearch::reset(SearchThread& t) {
    thread = &t;
    for (SearchStack& e : stack) e.killers[0] = e.killers[1] = e.played = e.excluded = noMove;
    nodes = quiesceNodes = tableHits = 0;
    selectiveDepth = 0;
    // Old history still orders well, but must give way to what this search learns.
    halveAll(history);
    halveAll(continuation);
    accumulators.reset(t.board);
}

void ModernSearch::clearTables() {
    std::memset(history, 0, sizeof history);
    std::memset(captureHistory, 0, sizeof captureHistory);
    std::memset(continuation, 0, sizeof continuation);
    std::memset(correction, 0, sizeof correction);
    for (auto& piece : counterMoves)
        for (Move& m : piece) m = noMove;
    for (SearchStack& e : stack) e.killers[0] = e.killers[1] = noMove;
}

int ModernSearch::staticScoreAfter(Move m) {
    Board& b = thread->board;
    b.makeMove(m);
    accumulators.enter(b);
    const int score = -evaluate();
    b.unmakeMove();
    return score;
}

int ModernSearch::evaluate() {
    const Board& b = thread->board;
    return engineSettings.eval.kind == EvalKind::nnue ? accumulators.evaluate(b, thread->partner) : evaluateModern(b, thread->partner);
}

namespace {

// The pawns of both sides, hashed to a correction entry.
int correctionIndex(const Board& b) {
    const uint64_t key = b.piecesOf(white, pawn) * 0x9E3779B97F4A7C15ull ^ b.piecesOf(black, pawn) * 0xC2B2AE3D27D4EB4Full;
    return int(key >> (64 - correctionBits));
}

// A correction is at most two pawns either way.
constexpr int maxCorrection = 200 * correctionGrain;

}  // namespace

int ModernSearch::corrected(int raw) const {
    const Board& b = thread->board;
    return raw + correction[b.sideToMove][correctionIndex(b)] / correctionGrain;
}

void ModernSearch::updateCorrection(int raw, int searched, int depth) {
    const Board& b = thread->board;
    int16_t& entry = correction[b.sideToMove][correctionIndex(b)];
    // Deeper searches weigh more; an old entry fades as new ones come.
    const int weight = std::min(depth + 1, 16);
    const int target = std::clamp((searched - raw) * correctionGrain, -maxCorrection, maxCorrection);
    entry = int16_t((entry * (256 - weight) + target * weight) / 256);
}

bool ModernSearch::isRepetition() const {
    const Board& b = thread->board;
    // Only positions with the same side to move can repeat; a null move
    // ends the walk, since the keys around it do not follow the game.
    const int stop = std::max(1, b.ply - 100);
    for (int j = b.ply - 1; j >= stop; --j) {
        if (!isMove(b.moveHistory[j])) return false;
        if (((b.ply - j) & 1) == 0 && b.undo[j].savedKey == b.hashKey) return true;
    }
    return false;
}

void ModernSearch::updateCaptureHistory(Move best, const Move* captures, int captureCount, int depth) {
    const Board& b = thread->board;
    const int bonus = historyBonus(depth);
    auto& h = captureHistory[b.sideToMove];
    auto entry = [&](Move m) -> int16_t& { return h[movedPiece(m)][toSquare(m)][b.mailbox[toSquare(m)]]; };
    if (isMove(best)) addToHistory(entry(best), bonus);
    for (int i = 0; i < captureCount; ++i)
        if (captures[i] != best) addToHistory(entry(captures[i]), -bonus);
}


void QuietTables::reward(Move m, int amount) const {
    const int piece = historyIndex(m), to = toSquare(m);
    addToHistory((*own)[piece][to], amount);
    for (QuietTable* t : after)
        if (t) addToHistory((*t)[piece][to], amount);
}


void ModernSearch::updateQuietHistory(const QuietTables& tables, Move best, const Move* quiets, int quietCount,
                                      int depth, int ply) {
    const int bonus = historyBonus(depth);
    tables.reward(best, bonus);
    for (int i = 0; i < quietCount; ++i)
        if (quiets[i] != best) tables.reward(quiets[i], -bonus);
    SearchStack* ss = at(ply);
    if (ss->killers[0] != best) {
        ss->killers[1] = ss->killers[0];
        ss->killers[0] = best;
    }
    if (ply > 0 && isMove((ss - 1)->played)) {
        const Move previous = (ss - 1)->played;
        counterMoves[historyIndex(previous)][toSquare(previous)] = best;
    }
}

int ModernSearch::quiesce(int alpha, int beta, int ply, bool firstPly) {
    Board& b = thread->board;
    SearchStack* ss = at(ply);
    if (ply > 0) accumulators.enter(b);
    thread->pollInput();
    if (++nodes >= nodeLimit) thread->requestStop();
    ++quiesceNodes;
    ss->pvLength = 0;
    if (thread->stopRequested()) return 0;
    if (ply > selectiveDepth) selectiveDepth = ply;
    if (ply >= modernMaxPly) return evaluate();
    if (ply > 0 && isRepetition()) return drawScore;

    TableHit hit;
    const bool found = table().read(b, hit);
    if (found) {
        ++tableHits;
        const int score = scoreFromTable(hit.score, ply);
        if (hit.bound == exactScore || (hit.bound == lowerBound && score >= beta) ||
            (hit.bound == upperBound && score <= alpha))
            return score;
    }

    const bool inCheck = b.inCheck(b.toMove()) != 0;
    int best = -infiniteScore;
    int standPat = 0, rawStatic = 0;
    if (!inCheck) {
        rawStatic = found ? hit.staticEval : evaluate();
        standPat = corrected(rawStatic);
        if (standPat >= beta) return standPat;
        if (standPat > alpha) alpha = standPat;
        best = standPat;
    }
    const int entryAlpha = alpha;

    ModernPicker picker(*this, ply, found ? hit.move : noMove, inCheck, !inCheck);
    Move bestMove = noMove;
    int legal = 0;
    // Searches one move of the node into best, alpha and bestMove; false
    // when the stop request came meanwhile.
    auto tryMove = [&](Move m) {
        b.makeMove(m);
        if (b.inCheck(b.notToMove())) {
            b.unmakeMove();
            return true;
        }
        ++legal;
        table().prefetch(b);
        ss->played = m;
        const int score = -quiesce(-beta, -alpha, ply + 1, false);
        b.unmakeMove();
        if (thread->stopRequested()) return false;
        if (score > best) {
            best = score;
            if (score > alpha) {
                bestMove = m;
                alpha = score;
            }
        }
        return true;
    };
    for (Move m = picker.next(false); isMove(m) && best < beta; m = picker.next(false)) {
        // Out of check, a capture whose gain cannot lift the score to alpha
        // is left out; a losing one was never handed out.
        if (!inCheck && promotionOf(m) == noPiece && standPat + engineSettings.board.pieceValue[b.mailbox[toSquare(m)]] + deltaMargin <= alpha)
            continue;
        if (!tryMove(m)) return 0;
    }
    // A drop or move next to the enemy king that only the king defends is
    // the tactic of drop chess that captures alone never see.
    if (firstPly && !inCheck && best < beta) {
        Move* checks = ss->contactChecks;
        const int n = genContactChecks(b, checks);
        for (int i = 0; i < n && best < beta; ++i)
            if (!tryMove(checks[i])) return 0;
    }
    if (inCheck && legal == 0) return matedOrAwaitingScore(b, matedAt(ply), thread->partner);
    const int bound = best >= beta ? lowerBound : (best > entryAlpha ? exactScore : upperBound);
    table().write(b, 0, bound, scoreToTable(best, ply), inCheck ? 0 : rawStatic, bestMove);
    return best;
}

int ModernSearch::search(int alpha, int beta, int depth, int ply, bool cutNode, bool nullAllowed) {
    Board& b = thread->board;
    const bool pvNode = beta - alpha > 1;
    const bool root = ply == 0;
    if (depth <= 0) return quiesce(alpha, beta, ply);
    SearchStack* ss = at(ply);
    // A node below the root is new: its accumulator waits for an evaluation.
    if (ply > 0) accumulators.enter(b);
    thread->pollInput();
    if (++nodes >= nodeLimit) thread->requestStop();
    ss->pvLength = 0;
    if (thread->stopRequested()) return 0;
    if (ply > selectiveDepth) selectiveDepth = ply;
    if (ply >= modernMaxPly) return evaluate();
    if (!root) {
        if (isRepetition()) return drawScore;
        // No line from here can end sooner than a mate already in hand.
        alpha = std::max(alpha, matedAt(ply));
        beta = std::min(beta, mateAt(ply + 1));
        if (alpha >= beta) return alpha;
    }

    // A singularity test searches this node again without one move: the
    // table's entry is the full node's, no cutoff or pruning for this one.
    const Move excludedMove = ss->excluded;
    TableHit hit;
    const bool found = table().read(b, hit);
    const Move hashMove = found ? hit.move : noMove;
    const int hashScore = found ? scoreFromTable(hit.score, ply) : 0;
    if (found) ++tableHits;
    if (found && !pvNode && !isMove(excludedMove) && hit.depth >= depth && hit.bound != noBound &&
        (hit.bound == exactScore || (hit.bound == lowerBound && hashScore >= beta) ||
         (hit.bound == upperBound && hashScore <= alpha)))
        return hashScore;

    const bool inCheck = b.inCheck(b.toMove()) != 0;
    int staticScore = 0, rawStatic = 0;
    bool improving = false;
    if (inCheck) {
        ss->staticEval = -infiniteScore;
    } else {
        rawStatic = found ? hit.staticEval : evaluate();
        staticScore = corrected(rawStatic);
        ss->staticEval = staticScore;
        improving = ply >= 2 && staticScore > (ss - 2)->staticEval;
        if (!found) table().write(b, 0, noBound, 0, rawStatic, noMove);
    }

    if (!pvNode && !inCheck && !isMove(excludedMove)) {
        // Far above beta with little depth left: a reply that changes this
        // much is a tactic the quiescence search at the leaves still sees.
        if (depth <= reverseFutilityDepth && std::abs(beta) < mateBound &&
            staticScore - reverseFutilityMargin * (depth - improving) >= beta)
            return staticScore;
        // Far below alpha: only captures could save it, and they are what
        // the quiescence search tries.
        if (depth <= razorDepth && staticScore + razorMargin * depth < alpha) {
            const int score = quiesce(alpha, alpha + 1, ply);
            if (score <= alpha) return score;
        }
        // The null move: if passing still holds beta, a real move will. With
        // pieces in hand zugzwang hardly exists; a king the other side can
        // drop next to is the danger, so the opponent's checks are left to
        // the reduced search, which still sees them.
        if (nullAllowed && engineSettings.search.nullReduction > 0 && depth >= 3 && staticScore >= beta && std::abs(beta) < mateBound) {
            const int r = engineSettings.search.nullReduction + 1 + depth / 4 + std::min((staticScore - beta) / nullReductionStep, 2);
            ss->played = noMove;
            b.makeNullMove();
            const int score = -search(-beta, -beta + 1, depth - 1 - r, ply + 1, !cutNode, false);
            b.unmakeNullMove();
            if (thread->stopRequested()) return 0;
            if (score >= beta) return score >= mateBound ? beta : score;
        }
    }

    // ProbCut: a good capture whose shallow search holds well above beta
    // tells that the full search would too.
    const int probBeta = beta + probCutMargin;
    if (!pvNode && !inCheck && !isMove(excludedMove) && depth >= probCutDepth && std::abs(beta) < mateBound &&
        !(found && hit.depth >= depth - 3 && hit.bound != noBound && hit.bound != lowerBound && hashScore < probBeta)) {
        ModernPicker captures(*this, ply, hashMove, false, true);
        const Color side = b.sideToMove;
        for (Move m = captures.next(false); isMove(m); m = captures.next(false)) {
            b.makeMove(m);
            if (b.inCheck(side)) {
                b.unmakeMove();
                continue;
            }
            table().prefetch(b);
            ss->played = m;
            int score = -quiesce(-probBeta, -probBeta + 1, ply + 1);
            if (score >= probBeta) score = -search(-probBeta, -probBeta + 1, depth - 4, ply + 1, !cutNode, true);
            b.unmakeMove();
            if (thread->stopRequested()) return 0;
            if (score >= probBeta) {
                table().write(b, depth - 3, lowerBound, scoreToTable(score, ply), rawStatic, m);
                return score;
            }
        }
    }

    // Without a hash move this node was never searched well: a shallower
    // search first is cheaper than ordering it blind.
    if (!isMove(hashMove) && depth >= 4 && (pvNode || cutNode)) depth -= 1;

    // Singular: when every other move falls well short of the hash move's
    // score, the hash move is the only one and is searched a ply deeper;
    // when another also holds beta, the node cuts without a full search.
    int singularExtension = 0;
    if (!root && depth >= singularDepth && isMove(hashMove) && !isMove(excludedMove) && hit.depth >= depth - 3 &&
        (hit.bound == lowerBound || hit.bound == exactScore) && std::abs(hashScore) < mateBound &&
        ply < 2 * rootDepth) {
        const int singularBeta = hashScore - singularMargin * depth;
        ss->excluded = hashMove;
        const int score = search(singularBeta - 1, singularBeta, (depth - 1) / 2, ply, cutNode, false);
        ss->excluded = noMove;
        if (thread->stopRequested()) return 0;
        if (score < singularBeta) singularExtension = 1;
        else if (singularBeta >= beta) return singularBeta;
    }

    ModernPicker picker(*this, ply, hashMove, inCheck, false);
    const int entryAlpha = alpha;
    int best = -infiniteScore;
    Move bestMove = noMove;
    int legal = 0;
    Move quiets[maxTriedMoves];
    int quietCount = 0;
    Move captures[maxTriedMoves];
    int captureCount = 0;
    bool skipQuiets = false;
    const Color mover = b.sideToMove;
    const QuietTables quietHistories = quietTables(ply);

    for (Move m = picker.next(skipQuiets); isMove(m); m = picker.next(skipQuiets)) {
        if (m == excludedMove) continue;
        const bool capture = isCapture(b, m);
        const bool quiet = isQuiet(b, m);
        const bool losingCapture = !quiet && picker.stage() == ModernStage::badCaptures;
        const int quietHistory = quiet ? quietHistories.score(m) : 0;
        b.makeMove(m);
        if (b.inCheck(mover)) {
            b.unmakeMove();
            continue;
        }
        ++legal;
        const bool givesCheck = b.inCheck(b.toMove()) != 0;
        const int to = toSquare(m);

        // Late quiet moves at low depth: after the first few, the rest are
        // left out unless they check, since a check by a drop can mate.
        if (!root && best > -mateBound && !inCheck && !givesCheck) {
            if (quiet && depth <= lateMoveDepth && legal > lateMoveLimit(depth, improving)) {
                b.unmakeMove();
                skipQuiets = true;
                continue;
            }
            // Futility: a quiet move that cannot lift the static score to alpha.
            if (quiet && depth <= futilityDepth && staticScore + futilityBase + futilityMargin * depth <= alpha) {
                b.unmakeMove();
                skipQuiets = true;
                continue;
            }
            // A capture that loses material at low depth is no defence here.
            if (losingCapture && depth <= losingCaptureDepth) {
                b.unmakeMove();
                continue;
            }
        }

        table().prefetch(b);
        // A check whose piece stands safe keeps the line going one more ply:
        // in drop chess such checks are how attacks on the king are won.
        int extension = 0;
        if (givesCheck && engineSettings.search.checkExtension > 0 && ply < 2 * rootDepth && givesSafeCheck(b, to)) extension = 1;
        if (m == hashMove) extension = std::max(extension, singularExtension);
        const int newDepth = depth - 1 + extension;
        ss->played = m;

        int score;
        if (legal == 1) {
            score = -search(-beta, -alpha, newDepth, ply + 1, !pvNode && !cutNode, true);
        } else {
            // Late moves are searched shallower with a null window; one that
            // beats alpha anyway is searched again in full.
            int r = 0;
            if (depth >= 3 && (quiet || losingCapture) && legal > 1 + (pvNode ? 1 : 0)) {
                r = reductionFor(depth, legal);
                if (!pvNode) r += 1;
                if (cutNode) r += 1;
                if (improving) r -= 1;
                if (givesCheck || inCheck) r -= 1;
                if (m == ss->killers[0] || m == ss->killers[1]) r -= 1;
                r -= quietHistory / historyReductionStep;
                r = std::clamp(r, 0, newDepth - 1);
            }
            score = -search(-alpha - 1, -alpha, newDepth - r, ply + 1, true, true);
            if (score > alpha && r > 0) score = -search(-alpha - 1, -alpha, newDepth, ply + 1, !cutNode, true);
            if (pvNode && score > alpha && score < beta)
                score = -search(-beta, -alpha, newDepth, ply + 1, false, true);
        }
        b.unmakeMove();
        if (thread->stopRequested()) return 0;
        if (quiet && quietCount < maxTriedMoves) quiets[quietCount++] = m;
        if (capture && captureCount < maxTriedMoves) captures[captureCount++] = m;

        if (score > best) {
            best = score;
            if (score > alpha) {
                bestMove = m;
                ss->pv[0] = m;
                for (int i = 0; i < (ss + 1)->pvLength; ++i) ss->pv[i + 1] = (ss + 1)->pv[i];
                ss->pvLength = (ss + 1)->pvLength + 1;
                if (score >= beta) {
                    if (quiet) updateQuietHistory(quietHistories, m, quiets, quietCount, depth, ply);
                    updateCaptureHistory(capture ? m : noMove, captures, captureCount, depth);
                    break;
                }
                alpha = score;
            }
        }
    }

    if (legal == 0) {
        // Without the excluded move nothing is left: the move is singular.
        if (isMove(excludedMove)) return alpha;
        return matedOrAwaitingScore(b, matedAt(ply), thread->partner);
    }
    if (isMove(excludedMove)) return best;
    const int bound = best >= beta ? lowerBound : (best > entryAlpha ? exactScore : upperBound);
    // A quiet best move (or none) says how far the static score was off, as
    // far as the bound tells.
    if (!inCheck && (!isMove(bestMove) || isQuiet(b, bestMove)) && std::abs(best) < mateBound &&
        !(bound == lowerBound && best <= staticScore) && !(bound == upperBound && best >= staticScore))
        updateCorrection(rawStatic, best, depth);
    table().write(b, depth, bound, scoreToTable(best, ply), inCheck ? 0 : rawStatic, bestMove);
    return best;
}
