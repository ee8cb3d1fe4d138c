// The modern search's move picker: a node's moves one at a time, in the
// order that makes cutoffs come early, each legal or pseudo-legal move once.
#pragma once

#include "board/board.h"
#include "search/modern.h"

// How the picker and the search tell moves apart.
inline bool isCapture(const Board& b, Move m) { return !isDrop(m) && b.mailbox[toSquare(m)] != noPiece; }
inline bool isQuiet(const Board& b, Move m) { return !isCapture(b, m) && promotionOf(m) == noPiece; }

// The stages of the picker, in the order they are tried.
enum class ModernStage { hashMove, captures, killers, counterMove, quiets, badCaptures, evasions, done };

// Hands out a node's moves one at a time: the hash move, the captures that
// win or keep material, the killers and the counter-move, the quiet moves in
// history order, the captures that lose material. A node in check takes the
// hash move and then every evasion. Moves it hands out twice are skipped.
// Its lists are those of the node's stack entry.
class ModernPicker {
public:
    ModernPicker(ModernSearch& s, int ply, Move hashMove, bool inCheck, bool capturesOnly);

    // The next move, or noMove when none is left; with skipQuiets the quiet
    // stages are passed over.
    Move next(bool skipQuiets);
    ModernStage stage() const { return stage_; }

private:
    int captureOrderScore(Move m) const;
    // A killer or counter-move from another node: still a quiet move here?
    bool usable(Move m) const;

    ModernSearch& s_;
    Board& b_;
    SearchStack* ss_;
    Move* list_;
    int* scores_;
    int ply_;
    bool capturesOnly_;
    Move hashMove_ = noMove;
    Move counter_ = noMove;
    ModernStage stage_;
    ModernStage next_ = ModernStage::done;
    bool generated_ = false;
    int count_ = 0;
    int index_ = 0;
    int badStart_ = 0;
    int killerIndex_ = 0;
    int quietStart_ = -1;
    int quietEnd_ = 0;
    int quietIndex_ = 0;
};
