#include "search/modernpicker.h"

#include <utility>

#include "board/bittables.h"
#include "board/values.h"
#include "movegen/movegen.h"

namespace {

// The exchange value of a capture; promotions and en passant count as a
// knight's gain, as the capture ordering counts them.
int captureValue(const Board& b, Move m) {
    return b.mailbox[toSquare(m)] ? staticExchange(b, b.sideToMove, m) : engineSettings.board.pieceValue[knight];
}

// Quiet moves that check or land next to the enemy king come first: in drop
// chess that is where games are won, and late-move pruning must not lose them.
constexpr int checkBonus = 6000;
constexpr int kingZoneBonus = 1500;
// Evasions that capture come before the rest, by the exchange.
constexpr int evasionCaptureBonus = 100000;
// Captures that keep material come before every quiet move.
constexpr int goodCaptureBonus = 100000;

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

}  // namespace

ModernPicker::ModernPicker(ModernSearch& s, int ply, Move hashMove, bool inCheck, bool capturesOnly)
    : s_(s), b_(s.thread->board), ss_(s.at(ply)), list_(ss_->moves), scores_(ss_->orderScores), ply_(ply),
      capturesOnly_(capturesOnly) {
    hashMove_ = isPseudoLegal(b_, hashMove) && (!capturesOnly || !isQuiet(b_, hashMove)) ? hashMove : noMove;
    stage_ = inCheck ? ModernStage::evasions : ModernStage::captures;
    if (isMove(hashMove_)) {
        next_ = stage_;
        stage_ = ModernStage::hashMove;
    }
}

Move ModernPicker::next(bool skipQuiets) {
    for (;;) {
        switch (stage_) {
        case ModernStage::hashMove:
            stage_ = next_;
            return hashMove_;
        case ModernStage::captures:
            if (!generated_) {
                count_ = genCaptures(b_, list_);
                for (int i = 0; i < count_; ++i) scores_[i] = captureOrderScore(list_[i]);
                sortMovesByScore(list_, scores_, count_);
                generated_ = true;
                index_ = 0;
            }
            while (index_ < count_ && scores_[index_] >= 0) {
                const Move m = list_[index_++];
                if (m != hashMove_) return m;
            }
            badStart_ = index_;
            stage_ = capturesOnly_ ? ModernStage::done : ModernStage::killers;
            killerIndex_ = 0;
            break;
        case ModernStage::killers:
            while (killerIndex_ < 2) {
                const Move m = ss_->killers[killerIndex_++];
                if (!skipQuiets && usable(m)) return m;
            }
            stage_ = ModernStage::counterMove;
            break;
        case ModernStage::counterMove: {
            stage_ = ModernStage::quiets;
            const Move previous = ply_ > 0 ? (ss_ - 1)->played : noMove;
            if (!skipQuiets && isMove(previous)) {
                const Move m = s_.counterMoves[historyIndex(previous)][toSquare(previous)];
                if (m != ss_->killers[0] && m != ss_->killers[1] && usable(m)) {
                    counter_ = m;
                    return m;
                }
            }
            break;
        }
        case ModernStage::quiets:
            if (skipQuiets) {
                stage_ = ModernStage::badCaptures;
                index_ = badStart_;
                break;
            }
            if (quietStart_ < 0) {
                quietStart_ = count_;
                const int n = genQuietMoves(b_, clearedHistory(), list_ + quietStart_);
                quietEnd_ = quietStart_ + n;
                const QuietTables tables = s_.quietTables(ply_);
                for (int i = quietStart_; i < quietEnd_; ++i) scores_[i] = quietOrderScore(b_, tables, list_[i]);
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
                if (m != hashMove_ && m != ss_->killers[0] && m != ss_->killers[1] && m != counter_) return m;
            }
            stage_ = ModernStage::badCaptures;
            index_ = badStart_;
            break;
        case ModernStage::badCaptures:
            while (index_ < count_) {
                const Move m = list_[index_++];
                if (m != hashMove_) return m;
            }
            stage_ = ModernStage::done;
            break;
        case ModernStage::evasions:
            if (!generated_) {
                count_ = genEvasionCaptures(b_, list_);
                count_ += genEvasionMoves(b_, list_ + count_);
                const QuietTables tables = s_.quietTables(ply_);
                for (int i = 0; i < count_; ++i) {
                    const Move m = list_[i];
                    scores_[i] = isCapture(b_, m) ? evasionCaptureBonus + captureValue(b_, m) : tables.score(m);
                }
                sortMovesByScore(list_, scores_, count_);
                generated_ = true;
                index_ = 0;
            }
            while (index_ < count_) {
                const Move m = list_[index_++];
                if (m != hashMove_) return m;
            }
            stage_ = ModernStage::done;
            break;
        case ModernStage::done: return noMove;
        }
    }
}

// Captures that keep material first, by the piece taken and then by how
// such captures did; the rest after the quiet moves, by the exchange.
int ModernPicker::captureOrderScore(Move m) const {
    const int exchange = captureValue(b_, m);
    if (exchange < 0) return exchange;
    const PieceType victim = PieceType(b_.mailbox[toSquare(m)]);
    return goodCaptureBonus + 8 * engineSettings.board.pieceValue[victim] +
           s_.captureHistory[b_.sideToMove][movedPiece(m)][toSquare(m)][victim] / 8;
}

bool ModernPicker::usable(Move m) const {
    return isMove(m) && m != hashMove_ && isPseudoLegal(b_, m) && isQuiet(b_, m);
}
