// The static evaluation: running material and placement sums, centre
// control, king danger weighted by the enemy hand, and the bughouse hand term.
#pragma once

#include <cstddef>

#include "board/board.h"

// What the evaluation knows of the partner in bughouse, handed in by the
// search: pieces may still come from the partner's board unless the
// partner sits or has told the engine to go. Crazyhouse never reads it.
struct PartnerContext {
    bool partnerSitting = false;
    bool partnerSaidGo = false;
    // The partner's wishes, one bit per piece type (1 << pawn ... 1 << queen),
    // for the board's engine side (Board::engineColor): the types it needs
    // (taking one sends it over) and the types its opponent must not get
    // (losing one sends it there).
    uint8_t needs = 0;
    uint8_t refuses = 0;
    bool mayStillSend() const { return !partnerSitting && !partnerSaidGo; }
};

// Score of the position for the side to move.
int eval(const Board& b, const PartnerContext& partner);

// The modern search's evaluation, for the side to move.
int evaluateModern(const Board& b, const PartnerContext& partner);
// The part of evaluateModern that only bughouse has (pieces the partner may
// still send, every piece's worth to the team), for the side to move: the
// neural evaluation, trained on crazyhouse, adds it to its score. 0 in
// crazyhouse.
int bughouseOnlyTerms(const Board& b, const PartnerContext& partner);

// The terms, each from White's point of view.
int centreControl(const Board& b);
int kingDanger(const Board& b, Color c);  // danger to c's king, never negative
int handFactor(const Board& b, Color c);  // 2 (empty hand) to 12
int handGapTerm(const Board& b, const PartnerContext& partner);

// The whisper's view of the terms, from the engine's side: "#" for a side
// to move that is mated, else "(M: +x D: +x C: +x KW: +x KB: +x )".
void evalBreakdown(Board& b, char* text, size_t size);
