// The drop-chess evaluation: a weighted sum of terms about the kings, the
// hands, mobility, threats and the initiative. One walk over the position
// feeds either the score or the tuner's table of terms.
#include "common/flags.h"
#include "eval/dropterms.h"
#include "eval/eval.h"
#include "movegen/movegen.h"

namespace {

struct ScoreSink {
    const int32_t* weights;
    int32_t sum = 0;
    void add(DropTerm t, int count) { sum += weights[t] * count; }
};

struct TermSink {
    int32_t* terms;
    void add(DropTerm t, int count) { terms[t] += count; }
};

constexpr Bitboard fileBits(int file) { return fileABits << (8 * file); }

// The squares a colour's pawns attack. A square's file is worth 8 and its
// rank 1, and no pawn stands on either last rank, so no step wraps.
constexpr Bitboard pawnReach(Color c, Bitboard pawns) {
    return c == white ? (pawns << 9) | (pawns >> 7) : (pawns << 7) | (pawns >> 9);
}

int capped(int count, int most) { return count < most ? count : most; }

// What a side holds, in the units its king terms use.
struct Hand {
    int pieces;  // rooks, knights, bishops, queens
    int pawns;
    bool pawn, rook, knight, bishop, queen;
};

Hand handOf(const Board& b, Color c) {
    const auto& h = b.holdings[c];
    return {capped(h[rook] + h[knight] + h[bishop] + h[queen], 4), capped(h[pawn], 3), h[pawn] > 0, h[rook] > 0,
            h[knight] > 0, h[bishop] > 0, h[queen] > 0};
}

// The terms of side c against the king of o, with c's hand and the squares
// each side attacks. Returns the safe drop checks c has at hand.
template <class Sink>
int attackTerms(const Board& b, Color c, const Hand& hand, Bitboard pieceReach, int sign, Sink& sink) {
    const Color o = otherColor(c);
    const Square k = b.kingSquare[o];
    const Bitboard empty = b.empty();
    const Bitboard zone = kingZone[k][o];

    int attacks = 0, weak = 0;
    for (Bitboard z = zone; z;) {
        const Square s = popLowest(z);
        const int a = b.attackCount[c][s], d = b.attackCount[o][s];
        attacks += capped(a, 3);
        weak += a > 0 && a >= d;
    }
    sink.add(zoneAttacks, sign * attacks);
    sink.add(zoneWeak, sign * weak);
    sink.add(zoneWeakTimesHand, sign * weak * hand.pieces);
    sink.add(zoneWeakTimesPawns, sign * weak * hand.pawns);
    const int attackers = countBits(pieceReach);
    sink.add(zoneAttackers, sign * attackers);
    sink.add(zoneAttackersTimesHand, sign * attackers * hand.pieces);

    const int exposure = countBits(kingAttacks[k] & empty);
    sink.add(exposureTimesHand, sign * exposure * hand.pieces);
    sink.add(exposureTimesPawns, sign * exposure * hand.pawns);

    // A drop is safe where o's pieces do not cover the square (its king
    // always covers the squares next to it, so there c must cover it too).
    auto unguarded = [&](Bitboard squares) {
        int n = 0;
        for (Bitboard set = squares & empty; set;) {
            const Square s = popLowest(set);
            n += b.attackCount[o][s] == 0;
        }
        return n;
    };
    int contact = 0;
    for (Bitboard set = kingAttacks[k] & empty; set;) {
        const Square s = popLowest(set);
        if (b.attackCount[c][s] > 0 && b.attackCount[o][s] == 1) {
            const bool straight = lineKind[k][s] == 2;
            contact += hand.queen || (straight ? hand.rook : hand.bishop);
        }
    }
    const int knightChecks = hand.knight ? unguarded(knightAttacks[k]) : 0;
    // A pawn checks from next to the king, so it must be supported as often
    // as it is attacked, the king included.
    int pawnChecks = 0;
    if (hand.pawn) {
        for (Bitboard set = pawnAttacks[o][k] & pawnDropRanks & empty; set;) {
            const Square s = popLowest(set);
            pawnChecks += b.attackCount[c][s] >= b.attackCount[o][s];
        }
    }
    const Reach lines = b.reachOf(k);
    const Bitboard far = ~kingAttacks[k];
    const int lineChecks = (hand.rook || hand.queen ? unguarded(lines.straight & far) : 0) +
                           (hand.bishop || hand.queen ? unguarded(lines.diagonal & far) : 0);
    sink.add(knightDropChecks, sign * knightChecks);
    sink.add(pawnDropChecks, sign * pawnChecks);
    sink.add(contactDropChecks, sign * contact);
    sink.add(lineDropChecks, sign * lineChecks);
    return knightChecks + pawnChecks + contact + lineChecks;
}

template <class Sink>
void shelterTerms(const Board& b, Color c, int sign, Sink& sink) {
    const Square k = b.kingSquare[c];
    const int file = fileOf(k), rank = rankOf(k);
    const int ahead = c == white ? 1 : -1;
    const Bitboard ownPawns = b.piecesOf(c, pawn), allPawns = b.pieceBits[pawn];
    int near = 0, farther = 0, ownOpen = 0, open = 0;
    for (int f = file - 1; f <= file + 1; ++f) {
        if (f < 0 || f > 7) continue;
        const int r1 = rank + ahead, r2 = rank + 2 * ahead;
        if (r1 >= 0 && r1 <= 7) near += (ownPawns >> squareAt(f, r1)) & 1;
        if (r2 >= 0 && r2 <= 7) farther += (ownPawns >> squareAt(f, r2)) & 1;
        ownOpen += (ownPawns & fileBits(f)) == 0;
        open += (allPawns & fileBits(f)) == 0;
    }
    sink.add(shieldNear, sign * near);
    sink.add(shieldFar, sign * farther);
    sink.add(ownFileOpen, sign * ownOpen);
    sink.add(fileOpen, sign * open);
}

constexpr DropTerm mobilityTerm[7] = {tempo, tempo, mobilityRook, mobilityKnight, mobilityBishop, mobilityQueen, tempo};

// Mobility of c's pieces; returns which of them reach the enemy king's zone.
template <class Sink>
Bitboard mobilityTerms(const Board& b, Color c, int sign, Sink& sink) {
    const Bitboard own = b.colorBits[c];
    const Bitboard zone = kingZone[b.kingSquare[otherColor(c)]][otherColor(c)];
    const Occupancy occupancy = b.occupancy();
    Bitboard reaching = 0;
    for (PieceType t = rook; t <= queen; ++t) {
        int squares = 0;
        for (Bitboard set = b.piecesOf(c, t); set;) {
            const Square s = popLowest(set);
            const Bitboard reach = pieceAttacks(c, t, s, reachIn(occupancy, s));
            squares += countBits(reach & ~own);
            if (reach & zone) reaching |= squareBit(s);
        }
        sink.add(mobilityTerm[t], sign * squares);
    }
    return reaching;
}

template <class Sink>
void threatTerms(const Board& b, Color c, bool mover, int sign, Sink& sink) {
    const Color o = otherColor(c);
    int hangingPawns = 0, hangingPieces = 0;
    for (Bitboard set = b.colorBits[c] & ~b.pieceBits[king]; set;) {
        const Square s = popLowest(set);
        if (b.attackCount[o][s] == 0 || b.attackCount[c][s] > 0) continue;
        if (b.mailbox[s] == pawn) ++hangingPawns;
        else ++hangingPieces;
    }
    // Pieces worth more than the pawn that attacks them.
    const Bitboard enemyPawnReach = pawnReach(o, b.piecesOf(o, pawn));
    const int threatened = countBits(enemyPawnReach & b.colorBits[c] & ~b.pieceBits[pawn] & ~b.pieceBits[king]);
    sink.add(mover ? moverHangingPawns : waiterHangingPawns, sign * hangingPawns);
    sink.add(mover ? moverHangingPieces : waiterHangingPieces, sign * hangingPieces);
    sink.add(mover ? moverPawnThreatened : waiterPawnThreatened, sign * threatened);
}

template <class Sink>
void collect(const Board& b, Sink& sink) {
    constexpr DropTerm onBoard[7] = {tempo, boardPawn, boardRook, boardKnight, boardBishop, boardQueen, tempo};
    constexpr DropTerm inHand[7] = {tempo, handPawn, handRook, handKnight, handBishop, handQueen, tempo};
    // Only while pieces may still arrive from the partner's board.
    const bool promising = !crazyhouseMode && !partnerSitting && !partnerSaidGo;
    for (Color c : {white, black}) {
        const int sign = whiteSign(c);
        for (PieceType t = pawn; t <= queen; ++t) {
            sink.add(onBoard[t], sign * countBits(b.piecesOf(c, t)));
            int held = b.holdings[c][t];
            if (promising && t != bishop && t != queen && held > 0) {
                sink.add(t == rook ? promisedRook : t == knight ? promisedKnight : promisedPawn, sign);
                --held;
            }
            sink.add(inHand[t], sign * held);
        }
    }
    sink.add(classicMaterial, b.materialSum);
    sink.add(placement, b.placementSum);
    int centreSum = 0;
    for (Square s = squareAt(2, 0); s < squareAt(7, 0); ++s) centreSum += b.attackCount[white][s] - b.attackCount[black][s];
    sink.add(centre, centreSum);
    sink.add(classicKingDanger,
             kingDanger(b, black) * handFactor(b, white) - kingDanger(b, white) * handFactor(b, black));
    sink.add(handGap, handGapTerm(b));

    const Color mover = b.sideToMove;
    int dropChecks[2];
    for (Color c : {white, black}) {
        const int sign = whiteSign(c);
        const Bitboard reaching = mobilityTerms(b, c, sign, sink);
        dropChecks[c] = attackTerms(b, c, handOf(b, c), reaching, sign, sink);
        shelterTerms(b, c, sign, sink);
        threatTerms(b, c, c == mover, sign, sink);
    }
    const int moverSign = whiteSign(mover);
    sink.add(tempo, moverSign);
    sink.add(moverDropChecks, moverSign * capped(dropChecks[mover], 4));
    sink.add(waiterDropChecks, -moverSign * capped(dropChecks[otherColor(mover)], 4));
    sink.add(moverInCheck, moverSign * (b.inCheck(mover) > 0));
}

}  // namespace

void dropTerms(const Board& b, int32_t (&terms)[dropTermCount]) {
    for (int32_t& t : terms) t = 0;
    TermSink sink{terms};
    collect(b, sink);
}

int evaluateModern(const Board& b) {
    ScoreSink sink{dropWeights.data()};
    collect(b, sink);
    const int e = sink.sum / dropWeightScale;
    return b.sideToMove == white ? e : -e;
}
