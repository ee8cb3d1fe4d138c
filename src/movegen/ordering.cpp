// Move ordering: captures ranked by static exchange, quiet moves by history.
#include <algorithm>
#include <utility>

#include "board/bittables.h"
#include "eval/values.h"
#include "movegen/movegen.h"

uint64_t historyCounts[64][7][2][2];
Bitboard preferredSquares[7][2][2];

namespace {

// Room of the exchange sequence: the capture and 31 replies. No square can
// see more, since at most 30 pieces besides the kings stand on the board.
constexpr int maxExchange = 32;
constexpr int goodCaptureScore = 20;

constexpr PieceType cheapestFirst[5] = {pawn, knight, bishop, rook, queen};

}  // namespace

Bitboard xrayBehind(const Board& b, Square through, Square target) {
    int kind = lineKind[through][target];
    if (!kind) return 0;
    return b.attacksFrom(kind, through) & beyond[target][through] & (b.pieceBits[kind] | b.pieceBits[queen]);
}

int staticExchange(const Board& b, Color side, Move m) {
    const Square to = toSquare(m), from = fromSquare(m);
    int gain[maxExchange];
    gain[0] = pieceValue[b.mailbox[to]];
    int pieceOnTarget = pieceValue[b.mailbox[from]];
    int sign = -1;
    int n = 1;
    Bitboard attackers = (b.attackersTo(to) & ~squareBit(from)) | xrayBehind(b, from, to);
    Color mover = side;
    while (n < maxExchange) {
        mover = otherColor(mover);
        Square next = -1;
        for (PieceType kind : cheapestFirst) {
            Bitboard candidates = attackers & b.piecesOf(mover, kind);
            if (candidates) {
                next = lowestSquare(candidates);
                break;
            }
        }
        if (next < 0) break;
        gain[n] = gain[n - 1] + sign * pieceOnTarget;
        ++n;
        pieceOnTarget = pieceValue[b.mailbox[next]];
        attackers &= ~squareBit(next);
        sign = -sign;
        attackers |= xrayBehind(b, next, to);
    }
    for (int k = n - 1; k >= 1; --k) {
        // After an odd number of captures the opponent chooses, after an even one the side.
        gain[k - 1] = (k & 1) ? std::min(gain[k - 1], gain[k]) : std::max(gain[k - 1], gain[k]);
    }
    return gain[0];
}

Move* orderCaptures(Board& b, Move* list) {
    int score[moveListSize];
    int count = 0;
    for (; isMove(list[count]); ++count) {
        Move m = list[count];
        score[count] = b.mailbox[toSquare(m)] ? staticExchange(b, b.sideToMove, m) : pieceValue[knight];
    }
    // Bubble sort: captures lists are short, and equal scores keep generation order.
    for (bool swapped = count > 1; swapped;) {
        swapped = false;
        for (int i = 0; i + 1 < count; ++i) {
            if (score[i] < score[i + 1]) {
                std::swap(score[i], score[i + 1]);
                std::swap(list[i], list[i + 1]);
                swapped = true;
            }
        }
    }
    b.bestCaptureGain[b.ply] = count > 0 && score[0] > 0 ? score[0] : 0;
    if (count == 0 || score[0] < goodCaptureScore) return list;
    int good = 0;
    while (good < count && score[good] >= goodCaptureScore) ++good;
    return list + good;
}

void updateHistory(Move m, int amount) {
    const Square to = toSquare(m);
    const PieceType piece = movedPiece(m);
    const int drop = isDrop(m) ? 1 : 0;
    const Color side = searchBoard.sideToMove;
    uint64_t& count = historyCounts[to][piece][side][drop];
    count += uint64_t(amount);
    if (preferredSquares[piece][side][drop] & squareBit(to)) return;
    // The first member with a smaller count gives up its place, not the smallest one.
    for (PieceType kind = pawn; kind <= queen; ++kind) {
        for (int moveKind = 0; moveKind < 2; ++moveKind) {
            Bitboard members = preferredSquares[kind][side][moveKind];
            while (members) {
                Square q = popLowest(members);
                if (count > historyCounts[q][kind][side][moveKind]) {
                    preferredSquares[kind][side][moveKind] &= ~squareBit(q);
                    preferredSquares[piece][side][drop] |= squareBit(to);
                    return;
                }
            }
        }
    }
}

void clearHistory() {
    // d3 to d6 and e3 to e6.
    constexpr Bitboard centre = 0xFull << 26 | 0xFull << 34;
    for (PieceType kind = pawn; kind <= king; ++kind) {
        for (Color side : {white, black}) {
            preferredSquares[kind][side][0] = centre;
            preferredSquares[kind][side][1] = 0;
            for (Square s = 0; s < 64; ++s) historyCounts[s][kind][side][0] = historyCounts[s][kind][side][1] = 0;
        }
    }
}

void ageHistory() {
    for (Square s = 0; s < 64; ++s)
        for (PieceType kind = pawn; kind <= king; ++kind)
            for (Color side : {white, black})
                for (int moveKind = 0; moveKind < 2; ++moveKind) historyCounts[s][kind][side][moveKind] /= 5;
}
