// The move picker: the moves of one node, stage by stage, each stage
// generated only when the one before it is used up, so that a cutoff spares
// the rest. The hash move comes first where a node has one and is skipped
// when a later stage generates it again.
#pragma once

#include <iterator>
#include <utility>

#include "movegen/movegen.h"

enum class Stage : uint8_t {
    hashMove,
    captures,       // every capture, best exchange first
    goodCaptures,   // the captures that win material, in the same order
    contactChecks,  // the frontier's checks from a neighbouring square
    quiets,         // quiet moves, preferred squares of the history first
    evasions,       // out of check: captures of the checker, then the rest
    done,
};

// The kinds of node, each with its sequence of stages.
enum class NodeKind { full, frontier, quiescence, evasions };

// Inline: each explicit specialization is defined once for the program,
// whichever files include this header.
template <NodeKind kind>
inline constexpr Stage stageSequence[] = {Stage::done};
template <>
inline constexpr Stage stageSequence<NodeKind::full>[] = {Stage::hashMove, Stage::captures, Stage::quiets, Stage::done};
template <>
inline constexpr Stage stageSequence<NodeKind::frontier>[] = {Stage::hashMove, Stage::goodCaptures, Stage::contactChecks,
                                                       Stage::done};
template <>
inline constexpr Stage stageSequence<NodeKind::quiescence>[] = {Stage::goodCaptures, Stage::done};
template <>
inline constexpr Stage stageSequence<NodeKind::evasions>[] = {Stage::hashMove, Stage::evasions, Stage::done};

template <NodeKind kind>
class MovePicker {
public:
    // A full node: the hash move, every capture, the quiet moves. A frontier
    // node: the hash move, the good captures, the contact checks.
    MovePicker(Board& b, Move* list, const HistoryTable& history, Move hashMove)
        : b_(b), list_(list), history_(history), hashMove_(hashMove) {
        // A quiescence node's captures are generated at once, so that a
        // position without any is known before the first move; so are the
        // evasions, so that the node knows how many there are.
        if constexpr (kind == NodeKind::quiescence) generated_ = genCaptures(b, list);
        if constexpr (kind == NodeKind::evasions) {
            const int captures = genEvasionCaptures(b, list);
            generated_ = captures + genEvasionMoves(b, list + captures);
        }
    }

    // The next move, noMove when every stage is done.
    Move next() {
        for (;;) {
            while (cursor_ < end_) {
                const Move m = *cursor_++;
                if (!hasHashStage || m != hashMove_) return m;
            }
            if (!enterNextStage()) return noMove;
            if (hasHashStage && index_ == 0) return hashMove_;
        }
    }

    // The stage of the move next() returned last.
    Stage stage() const { return stageSequence<kind>[index_ < 0 ? 0 : index_]; }
    // The move next() returned last comes from stage s.
    template <Stage s>
    bool from() const {
        return index_ == indexOf(s);
    }
    // The hash move is still to come: nothing has been tried yet.
    bool beforeHashMove() const { return hasHashStage && index_ < 0 && isMove(hashMove_); }
    // The moves the eager stages generated (captures in quiescence, evasions).
    int generated() const { return generated_; }

private:
    static constexpr int stageCount = int(std::size(stageSequence<kind>));
    static constexpr bool hasHashStage = stageSequence<kind>[0] == Stage::hashMove;
    // Where s stands in the sequence, -2 when the kind has no such stage.
    static constexpr int indexOf(Stage s) {
        for (int i = 0; i < stageCount; ++i)
            if (stageSequence<kind>[i] == s) return i;
        return -2;
    }

    // Moves on to the next stage that has moves and lays them out; false
    // when none is left. The sequence is known when the picker is compiled,
    // so each kind of node gets only the steps of its own stages.
    bool enterNextStage() {
        while (index_ + 1 < stageCount) {
            ++index_;
            cursor_ = end_ = list_;
            if (enterStageAt(std::make_integer_sequence<int, stageCount>())) return true;
        }
        return false;
    }

    template <int... i>
    bool enterStageAt(std::integer_sequence<int, i...>) {
        bool entered = false;
        (void)((index_ == i ? (entered = enter<stageSequence<kind>[i]>(), true) : false) || ...);
        return entered;
    }

    // Lays out the moves of stage s; false when it has none to offer.
    template <Stage s>
    bool enter() {
        if constexpr (s == Stage::hashMove) {
            return isMove(hashMove_);
        } else if constexpr (s == Stage::captures) {
            end_ = list_ + genCaptures(b_, list_);
            orderCaptures(b_, list_);
        } else if constexpr (s == Stage::goodCaptures) {
            if constexpr (kind != NodeKind::quiescence) genCaptures(b_, list_);
            end_ = orderCaptures(b_, list_);
        } else if constexpr (s == Stage::contactChecks) {
            end_ = list_ + genContactChecks(b_, list_);
        } else if constexpr (s == Stage::quiets) {
            end_ = list_ + genQuietMoves(b_, history_, list_);
        } else if constexpr (s == Stage::evasions) {
            end_ = list_ + generated_;
        } else {
            return false;
        }
        return true;
    }

    Board& b_;
    Move* list_;
    const HistoryTable& history_;
    Move hashMove_;
    int index_ = -1;
    const Move* cursor_ = nullptr;
    const Move* end_ = nullptr;
    int generated_ = 0;
};
