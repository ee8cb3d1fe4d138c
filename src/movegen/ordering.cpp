// Move ordering: captures ranked by static exchange, quiet moves by history.
#include <algorithm>
#include <utility>

#include "board/bittables.h"
#include "board/values.h"
#include "movegen/movegen.h"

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
    gain[0] = engineSettings.board.pieceValue[b.mailbox[to]];
    int pieceOnTarget = engineSettings.board.pieceValue[b.mailbox[from]];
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
        pieceOnTarget = engineSettings.board.pieceValue[b.mailbox[next]];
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
        score[count] = b.mailbox[toSquare(m)] ? staticExchange(b, b.sideToMove, m) : engineSettings.board.pieceValue[knight];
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

void HistoryTable::update(Color side, Move m, int amount) {
    const Square to = toSquare(m);
    const PieceType piece = movedPiece(m);
    const int kind = isDrop(m) ? dropMove : boardMove;
    uint64_t& count = counts[to][piece][side][kind];
    count += uint64_t(amount);
    if (preferred[piece][side][kind] & squareBit(to)) return;
    // The first member with a smaller count gives up its place, not the smallest one.
    for (PieceType t = pawn; t <= queen; ++t) {
        for (int moveKind = boardMove; moveKind <= dropMove; ++moveKind) {
            Bitboard members = preferred[t][side][moveKind];
            while (members) {
                Square q = popLowest(members);
                if (count > counts[q][t][side][moveKind]) {
                    preferred[t][side][moveKind] &= ~squareBit(q);
                    preferred[piece][side][kind] |= squareBit(to);
                    return;
                }
            }
        }
    }
}

namespace {

// No counts, and the centre preferred for every board move.
constexpr HistoryTable cleared = [] {
    // d3 to d6 and e3 to e6.
    constexpr Bitboard centre = 0xFull << 26 | 0xFull << 34;
    HistoryTable h{};
    for (int t = pawn; t <= king; ++t)
        for (int side = white; side <= black; ++side) h.preferred[t][side][boardMove] = centre;
    return h;
}();

}  // namespace

void HistoryTable::clear() { *this = cleared; }

void HistoryTable::age() {
    for (Square s = 0; s < 64; ++s)
        for (PieceType t = pawn; t <= king; ++t)
            for (Color side : {white, black})
                for (int moveKind = boardMove; moveKind <= dropMove; ++moveKind) counts[s][t][side][moveKind] /= 5;
}

const HistoryTable& clearedHistory() { return cleared; }

void sortMovesByScore(Move* moves, int* scores, int n) {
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
