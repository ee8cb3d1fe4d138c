// The modern node search and quiescence search. Depth is in plies here;
// every step that prunes, reduces or extends says why it is sound in drop
// chess, where a piece in hand can land anywhere at any moment.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "board/bittables.h"
#include "common/flags.h"
#include "eval/eval.h"
#include "eval/values.h"
#include "io/io.h"
#include "search/modern.h"
#include "search/params.h"
#include "search/search.h"
#include "tables/tt.h"

SearchKind searchKind = SearchKind::modern;

namespace {

// Reductions by depth and move number, from a logarithmic rule.
struct ReductionTable {
    int8_t r[modernMaxDepth + 1][64];
    ReductionTable() : r{} {
        for (int d = 1; d <= modernMaxDepth; ++d)
            for (int m = 1; m < 64; ++m) r[d][m] = int8_t(0.75 + std::log(d) * std::log(m) / 2.25);
    }
};
const ReductionTable reductions;

int reductionFor(int depth, int moveNumber) {
    return reductions.r[std::min(depth, modernMaxDepth)][std::min(moveNumber, 63)];
}

// Quiet moves tried at low depth before the rest are left out.
constexpr int lateMoveLimit(int depth, bool improving) { return (3 + depth * depth) / (improving ? 1 : 2) + 2; }

constexpr int historyIndex(Move m) { return movedPiece(m) + (isDrop(m) ? 7 : 0); }

// Mate scores in the table count from the node, not from the root.
int scoreToTable(int score, int ply) {
    if (score >= mateThreshold) return score + matePlyStep * ply;
    if (score <= -mateThreshold) return score - matePlyStep * ply;
    return score;
}
int scoreFromTable(int score, int ply) {
    if (score >= mateThreshold) return score - matePlyStep * ply;
    if (score <= -mateThreshold) return score + matePlyStep * ply;
    return score;
}

bool isCapture(const Board& b, Move m) { return !isDrop(m) && b.mailbox[toSquare(m)] != noPiece; }
bool isQuiet(const Board& b, Move m) { return !isCapture(b, m) && promotionOf(m) == noPiece; }

// The exchange value of a capture; promotions and en passant count as a
// knight's gain, as the capture ordering counts them.
int captureValue(const Board& b, Move m) {
    return b.mailbox[toSquare(m)] ? staticExchange(b, b.sideToMove, m) : pieceValue[knight];
}

// Sorts the first n moves by their scores, highest first; equal scores keep
// the order of generation.
void sortByScore(Move* moves, int* scores, int n) {
    for (int i = 1; i < n; ++i) {
        const Move m = moves[i];
        const int s = scores[i];
        int j = i - 1;
        for (; j >= 0 && scores[j] < s; --j) {
            moves[j + 1] = moves[j];
            scores[j + 1] = scores[j];
        }
        moves[j + 1] = m;
        scores[j + 1] = s;
    }
}

// Quiet moves that check or land next to the enemy king come first: in drop
// chess that is where games are won, and late-move pruning must not lose them.
constexpr int checkBonus = 6000;
constexpr int kingZoneBonus = 1500;

// Does the quiet move m check directly (a discovered check aside)?
bool checksDirectly(const Board& b, Move m, Bitboard enemyKing) {
    const Square to = toSquare(m);
    const PieceType p = promotionOf(m) != noPiece ? promotionOf(m) : movedPiece(m);
    if (p == pawn) return (pawnAttacks[b.sideToMove][to] & enemyKing) != 0;
    if (p == king) return false;
    if (p == knight) return (knightAttacks[to] & enemyKing) != 0;
    // The slider's own square is empty after the move; from a drop it was already.
    return (b.attacksFrom(p, to) & enemyKing) != 0;
}

int quietOrderScore(const Board& b, const QuietTables& tables, Move m) {
    const Color side = b.sideToMove;
    const Square enemyKing = b.kingSquare[otherColor(side)];
    int score = tables.score(m);
    if (checksDirectly(b, m, squareBit(enemyKing))) score += checkBonus;
    else if (kingZone[enemyKing][otherColor(side)] & squareBit(toSquare(m))) score += kingZoneBonus;
    return score;
}

// The stages of the move picker, in the order they are tried.
enum class Stage { hashMove, captures, killers, counterMove, quiets, badCaptures, evasions, done };

// Hands out a node's moves one at a time: the hash move, the captures that
// win or keep material, the killers and the counter-move, the quiet moves in
// history order, the captures that lose material. A node in check takes the
// hash move and then every evasion. Moves it hands out twice are skipped.
class MovePicker {
public:
    MovePicker(ModernSearch& s, int ply, Move hashMove, bool inCheck, bool capturesOnly)
        : s_(s), b_(s.thread->board), list_(s.lists[ply]), scores_(s.orderScores[ply]), ply_(ply),
          capturesOnly_(capturesOnly) {
        hashMove_ = isPseudoLegal(b_, hashMove) && (!capturesOnly || !isQuiet(b_, hashMove)) ? hashMove : noMove;
        stage_ = inCheck ? Stage::evasions : Stage::captures;
        if (isMove(hashMove_)) {
            next_ = stage_;
            stage_ = Stage::hashMove;
        }
    }

    // The next move, or noMove when none is left.
    Move next(bool skipQuiets) {
        for (;;) {
            switch (stage_) {
            case Stage::hashMove:
                stage_ = next_;
                return hashMove_;
            case Stage::captures:
                if (!generated_) {
                    count_ = genCaptures(b_, list_);
                    for (int i = 0; i < count_; ++i) scores_[i] = captureOrderScore(list_[i]);
                    sortByScore(list_, scores_, count_);
                    generated_ = true;
                    index_ = 0;
                }
                while (index_ < count_ && scores_[index_] >= 0) {
                    const Move m = list_[index_++];
                    if (m != hashMove_) return m;
                }
                badStart_ = index_;
                stage_ = capturesOnly_ ? Stage::done : Stage::killers;
                killerIndex_ = 0;
                break;
            case Stage::killers:
                while (killerIndex_ < 2) {
                    const Move m = s_.killers[ply_][killerIndex_++];
                    if (!skipQuiets && usable(m)) return m;
                }
                stage_ = Stage::counterMove;
                break;
            case Stage::counterMove: {
                stage_ = Stage::quiets;
                const Move previous = ply_ > 0 ? s_.playedMove[ply_ - 1] : noMove;
                if (!skipQuiets && isMove(previous)) {
                    const Move m = s_.counterMoves[historyIndex(previous)][toSquare(previous)];
                    if (m != s_.killers[ply_][0] && m != s_.killers[ply_][1] && usable(m)) {
                        counter_ = m;
                        return m;
                    }
                }
                break;
            }
            case Stage::quiets:
                if (skipQuiets) {
                    stage_ = Stage::badCaptures;
                    index_ = badStart_;
                    break;
                }
                if (quietStart_ < 0) {
                    quietStart_ = count_;
                    const int n = genQuietMoves(b_, clearedHistory(), list_ + quietStart_);
                    quietEnd_ = quietStart_ + n;
                    const QuietTables tables = s_.quietTables(ply_);
                    for (int i = quietStart_; i < quietEnd_; ++i)
                        scores_[i] = quietOrderScore(b_, tables, list_[i]);
                    quietIndex_ = quietStart_;
                }
                while (quietIndex_ < quietEnd_) {
                    // Selection: most nodes cut or prune long before the end.
                    int best = quietIndex_;
                    for (int i = quietIndex_ + 1; i < quietEnd_; ++i)
                        if (scores_[i] > scores_[best]) best = i;
                    std::swap(list_[best], list_[quietIndex_]);
                    std::swap(scores_[best], scores_[quietIndex_]);
                    const Move m = list_[quietIndex_++];
                    if (m != hashMove_ && m != s_.killers[ply_][0] && m != s_.killers[ply_][1] && m != counter_)
                        return m;
                }
                stage_ = Stage::badCaptures;
                index_ = badStart_;
                break;
            case Stage::badCaptures:
                while (index_ < count_) {
                    const Move m = list_[index_++];
                    if (m != hashMove_) return m;
                }
                stage_ = Stage::done;
                break;
            case Stage::evasions:
                if (!generated_) {
                    count_ = genEvasionCaptures(b_, list_);
                    count_ += genEvasionMoves(b_, list_ + count_);
                    const QuietTables tables = s_.quietTables(ply_);
                    for (int i = 0; i < count_; ++i) {
                        const Move m = list_[i];
                        scores_[i] = isCapture(b_, m) ? 100000 + captureValue(b_, m) : tables.score(m);
                    }
                    sortByScore(list_, scores_, count_);
                    generated_ = true;
                    index_ = 0;
                }
                while (index_ < count_) {
                    const Move m = list_[index_++];
                    if (m != hashMove_) return m;
                }
                stage_ = Stage::done;
                break;
            case Stage::done: return noMove;
            }
        }
    }

    Stage stage() const { return stage_; }

private:
    // Captures that keep material first, by the piece taken and then by how
    // such captures did; the rest after the quiet moves, by the exchange.
    int captureOrderScore(Move m) const {
        const int exchange = captureValue(b_, m);
        if (exchange < 0) return exchange;
        const PieceType victim = PieceType(b_.mailbox[toSquare(m)]);
        return 100000 + 8 * pieceValue[victim] + s_.captureHistory[b_.sideToMove][movedPiece(m)][toSquare(m)][victim] / 8;
    }

    // A killer or counter-move from another node: still a quiet move here?
    bool usable(Move m) const { return isMove(m) && m != hashMove_ && isPseudoLegal(b_, m) && isQuiet(b_, m); }

    ModernSearch& s_;
    Board& b_;
    Move* list_;
    int* scores_;
    int ply_;
    bool capturesOnly_;
    Move hashMove_ = noMove;
    Move counter_ = noMove;
    Stage stage_;
    Stage next_ = Stage::done;
    bool generated_ = false;
    int count_ = 0;
    int index_ = 0;
    int badStart_ = 0;
    int killerIndex_ = 0;
    int quietStart_ = -1;
    int quietEnd_ = 0;
    int quietIndex_ = 0;
};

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

bool isPseudoLegal(const Board& b, Move m) {
    if (!isMove(m)) return false;
    const Color side = b.sideToMove;
    const Square from = fromSquare(m), to = toSquare(m);
    const PieceType piece = movedPiece(m), promotion = promotionOf(m);
    if (to >= 64 || piece < pawn || piece > king) return false;
    if (isDrop(m)) {
        if (piece == king || promotion != noPiece || b.holdings[side][piece] <= 0) return false;
        if (b.mailbox[to] != noPiece) return false;
        return piece != pawn || (pawnDropRanks & squareBit(to));
    }
    if (from >= 64 || b.mailbox[from] != piece || !(b.colorBits[side] & squareBit(from))) return false;
    if (b.colorBits[side] & squareBit(to)) return false;
    const bool capture = (b.colorBits[otherColor(side)] & squareBit(to)) != 0;
    if (piece != pawn) {
        if (promotion != noPiece) return false;
        // Castling is the king's two-file step: left to the generated lists.
        return (b.attacksFrom(piece, from) & squareBit(to)) != 0;
    }
    const int forward = side == white ? 1 : -1;
    const bool lastRank = rankOf(to) == (side == white ? 7 : 0);
    if ((promotion != noPiece) != lastRank) return false;
    if (promotion != noPiece && (promotion < rook || promotion > queen)) return false;
    if (capture) return (pawnAttacks[side][from] & squareBit(to)) != 0;
    // En passant is left to the generated lists as well.
    if (fileOf(to) != fileOf(from)) return false;
    const Bitboard occupied = b.occupied();
    if (to == from + forward) return !(occupied & squareBit(to));
    const int startRank = side == white ? 1 : 6;
    return to == from + 2 * forward && rankOf(from) == startRank && !(occupied & squareBit(from + forward)) &&
           !(occupied & squareBit(to));
}

ModernSearch mainModern;

void ModernSearch::reset(SearchThread& t) {
    thread = &t;
    for (auto& k : killers) k[0] = k[1] = noMove;
    for (Move& m : playedMove) m = noMove;
    for (Move& m : excluded) m = noMove;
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
    for (auto& k : killers) k[0] = k[1] = noMove;
}

int ModernSearch::evaluate() {
    return modernEval == EvalKind::nnue ? accumulators.evaluate(thread->board) : evaluateModern(thread->board);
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

int QuietTables::score(Move m) const {
    const int piece = historyIndex(m), to = toSquare(m);
    int score = (*own)[piece][to];
    for (QuietTable* t : after)
        if (t) score += (*t)[piece][to];
    return score;
}

void QuietTables::reward(Move m, int amount) const {
    const int piece = historyIndex(m), to = toSquare(m);
    addToHistory((*own)[piece][to], amount);
    for (QuietTable* t : after)
        if (t) addToHistory((*t)[piece][to], amount);
}

QuietTables ModernSearch::quietTables(int ply) {
    const Color side = thread->board.sideToMove;
    QuietTables tables{&history[side], {nullptr, nullptr}};
    // The root and a null move leave no move to continue from.
    for (int back = 0; back < 2 && back < ply; ++back) {
        const Move before = playedMove[ply - 1 - back];
        if (isMove(before)) tables.after[back] = &continuation[back][side][movedPiece(before)][toSquare(before)];
    }
    return tables;
}

void ModernSearch::updateQuietHistory(const QuietTables& tables, Move best, const Move* quiets, int quietCount,
                                      int depth, int ply) {
    const int bonus = historyBonus(depth);
    tables.reward(best, bonus);
    for (int i = 0; i < quietCount; ++i)
        if (quiets[i] != best) tables.reward(quiets[i], -bonus);
    if (killers[ply][0] != best) {
        killers[ply][1] = killers[ply][0];
        killers[ply][0] = best;
    }
    if (ply > 0 && isMove(playedMove[ply - 1])) {
        const Move previous = playedMove[ply - 1];
        counterMoves[historyIndex(previous)][toSquare(previous)] = best;
    }
}

int ModernSearch::quiesce(int alpha, int beta, int ply, bool firstPly) {
    Board& b = thread->board;
    if (ply > 0) accumulators.enter(b);
    thread->pollInput();
    ++nodes;
    ++quiesceNodes;
    pvLength[ply] = 0;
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

    MovePicker picker(*this, ply, found ? hit.move : noMove, inCheck, !inCheck);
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
        playedMove[ply] = m;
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
        if (!inCheck && promotionOf(m) == noPiece && standPat + pieceValue[b.mailbox[toSquare(m)]] + 150 <= alpha)
            continue;
        if (!tryMove(m)) return 0;
    }
    // A drop or move next to the enemy king that only the king defends is
    // the tactic of drop chess that captures alone never see.
    if (firstPly && !inCheck && best < beta) {
        Move* checks = contactChecks[ply];
        const int n = genContactChecks(b, checks);
        for (int i = 0; i < n && best < beta; ++i)
            if (!tryMove(checks[i])) return 0;
    }
    if (inCheck && legal == 0) {
        // Mated, unless in bughouse a piece from the partner could block.
        if (gameControl.crazyhouseMode || b.unblockableCheck()) return matedAt(ply) + mateHandBonus(b);
        return awaitingPieceScore;
    }
    const int bound = best >= beta ? lowerBound : (best > entryAlpha ? exactScore : upperBound);
    table().write(b, 0, bound, scoreToTable(best, ply), inCheck ? 0 : rawStatic, bestMove);
    return best;
}

int ModernSearch::search(int alpha, int beta, int depth, int ply, bool cutNode, bool nullAllowed) {
    Board& b = thread->board;
    const bool pvNode = beta - alpha > 1;
    const bool root = ply == 0;
    if (depth <= 0) return quiesce(alpha, beta, ply);
    // A node below the root is new: its accumulator waits for an evaluation.
    if (ply > 0) accumulators.enter(b);
    thread->pollInput();
    ++nodes;
    pvLength[ply] = 0;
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
    const Move excludedMove = excluded[ply];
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
        staticEval[ply] = -infiniteScore;
    } else {
        rawStatic = found ? hit.staticEval : evaluate();
        staticScore = corrected(rawStatic);
        staticEval[ply] = staticScore;
        improving = ply >= 2 && staticScore > staticEval[ply - 2];
        if (!found) table().write(b, 0, noBound, 0, rawStatic, noMove);
    }

    if (!pvNode && !inCheck && !isMove(excludedMove)) {
        // Far above beta with little depth left: a reply that changes this
        // much is a tactic the quiescence search at the leaves still sees.
        if (depth <= 6 && std::abs(beta) < mateThreshold && staticScore - 90 * (depth - improving) >= beta)
            return staticScore;
        // Far below alpha: only captures could save it, and they are what
        // the quiescence search tries.
        if (depth <= 2 && staticScore + 260 * depth < alpha) {
            const int score = quiesce(alpha, alpha + 1, ply);
            if (score <= alpha) return score;
        }
        // The null move: if passing still holds beta, a real move will. With
        // pieces in hand zugzwang hardly exists; a king the other side can
        // drop next to is the danger, so the opponent's checks are left to
        // the reduced search, which still sees them.
        if (nullAllowed && nullReduction > 0 && depth >= 3 && staticScore >= beta && std::abs(beta) < mateThreshold) {
            const int r = nullReduction + 1 + depth / 4 + std::min((staticScore - beta) / 200, 2);
            playedMove[ply] = noMove;
            b.makeNullMove();
            const int score = -search(-beta, -beta + 1, depth - 1 - r, ply + 1, !cutNode, false);
            b.unmakeNullMove();
            if (thread->stopRequested()) return 0;
            if (score >= beta) return score >= mateThreshold ? beta : score;
        }
    }

    // ProbCut: a good capture whose shallow search holds well above beta
    // tells that the full search would too.
    const int probBeta = beta + 200;
    if (!pvNode && !inCheck && !isMove(excludedMove) && depth >= 5 && std::abs(beta) < mateThreshold &&
        !(found && hit.depth >= depth - 3 && hit.bound != noBound && hit.bound != lowerBound && hashScore < probBeta)) {
        MovePicker captures(*this, ply, hashMove, false, true);
        const Color side = b.sideToMove;
        for (Move m = captures.next(false); isMove(m); m = captures.next(false)) {
            b.makeMove(m);
            if (b.inCheck(side)) {
                b.unmakeMove();
                continue;
            }
            table().prefetch(b);
            playedMove[ply] = m;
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
    if (!root && depth >= 8 && isMove(hashMove) && !isMove(excludedMove) && hit.depth >= depth - 3 &&
        (hit.bound == lowerBound || hit.bound == exactScore) && std::abs(hashScore) < mateThreshold &&
        ply < 2 * rootDepth) {
        const int singularBeta = hashScore - 2 * depth;
        excluded[ply] = hashMove;
        const int score = search(singularBeta - 1, singularBeta, (depth - 1) / 2, ply, cutNode, false);
        excluded[ply] = noMove;
        if (thread->stopRequested()) return 0;
        if (score < singularBeta) singularExtension = 1;
        else if (singularBeta >= beta) return singularBeta;
    }

    MovePicker picker(*this, ply, hashMove, inCheck, false);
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
        const bool losingCapture = !quiet && picker.stage() == Stage::badCaptures;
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
        if (!root && best > -mateThreshold && !inCheck && !givesCheck) {
            if (quiet && depth <= 7 && legal > lateMoveLimit(depth, improving)) {
                b.unmakeMove();
                skipQuiets = true;
                continue;
            }
            // Futility: a quiet move that cannot lift the static score to alpha.
            if (quiet && depth <= 5 && staticScore + 120 + 100 * depth <= alpha) {
                b.unmakeMove();
                skipQuiets = true;
                continue;
            }
            // A capture that loses material at low depth is no defence here.
            if (losingCapture && depth <= 4) {
                b.unmakeMove();
                continue;
            }
        }

        table().prefetch(b);
        // A check whose piece stands safe keeps the line going one more ply:
        // in drop chess such checks are how attacks on the king are won.
        int extension = 0;
        if (givesCheck && checkExtension > 0 && ply < 2 * rootDepth && givesSafeCheck(b, to)) extension = 1;
        if (m == hashMove) extension = std::max(extension, singularExtension);
        const int newDepth = depth - 1 + extension;
        playedMove[ply] = m;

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
                if (m == killers[ply][0] || m == killers[ply][1]) r -= 1;
                r -= quietHistory / 8000;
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
                pv[ply][0] = m;
                for (int i = 0; i < pvLength[ply + 1]; ++i) pv[ply][i + 1] = pv[ply + 1][i];
                pvLength[ply] = pvLength[ply + 1] + 1;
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
        // Mated, unless in bughouse a piece from the partner could block.
        if (gameControl.crazyhouseMode || b.unblockableCheck()) return matedAt(ply) + mateHandBonus(b);
        return awaitingPieceScore;
    }
    if (isMove(excludedMove)) return best;
    const int bound = best >= beta ? lowerBound : (best > entryAlpha ? exactScore : upperBound);
    // A quiet best move (or none) says how far the static score was off, as
    // far as the bound tells.
    if (!inCheck && (!isMove(bestMove) || isQuiet(b, bestMove)) && std::abs(best) < mateThreshold &&
        !(bound == lowerBound && best <= staticScore) && !(bound == upperBound && best >= staticScore))
        updateCorrection(rawStatic, best, depth);
    table().write(b, depth, bound, scoreToTable(best, ply), inCheck ? 0 : rawStatic, bestMove);
    return best;
}
