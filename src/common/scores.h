// The scale of every score the searches, the position table and the
// protocols share, from the side to move's point of view.
#pragma once

// Beyond every score: the widest window, and what a node starts from.
constexpr int infiniteScore = 32000;
// The classic search's answer when the side that just moved left its king
// attacked; above every real score.
constexpr int illegalScore = infiniteScore;
// Being mated at the root scores -mateScore; each ply nearer the root a mate
// comes is worth matePlyStep more, so a mate in p plies scores
// mateScore - matePlyStep * p.
constexpr int mateScore = 30000;
constexpr int matePlyStep = 10;
// At least this far from 0 is a mate score.
constexpr int mateBound = 20000;
// Bughouse: no legal move, but a dropped piece could block the check.
constexpr int awaitingPieceScore = -18000;
// The classic quiescence search's score of a side that may not stand pat.
constexpr int noStandPatScore = -10000;
constexpr int drawScore = 0;

constexpr int matedAt(int ply) { return -mateScore + matePlyStep * ply; }
constexpr int mateAt(int ply) { return mateScore - matePlyStep * ply; }

static_assert(mateBound < mateScore && mateScore < infiniteScore, "mate scores lie beyond the bound, inside the window");
static_assert(-mateBound < awaitingPieceScore && awaitingPieceScore < noStandPatScore,
              "waiting for a piece is no mate, and worse than any position with a move");
