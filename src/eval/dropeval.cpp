// The drop-chess evaluation: a weighted sum of terms about the kings, the
// hands, mobility, threats and the initiative. One walk over the position
// feeds either the score or the tuner's table of terms.
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cstdlib>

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

// Square sets from the attack counts: where each colour attacks at all,
// at least twice, at least three times, and at least as often as the other.
struct AttackSets {
    Bitboard once[2], twice[2], thrice[2], notFewer[2];
};

// The squares where a[s] > b[s], and where a[s] > v.
#if defined(__SSE2__)
Bitboard squaresAbove(const int16_t* a, __m128i (*load)(const int16_t*, int), const int16_t* b) {
    Bitboard set = 0;
    for (int i = 0; i < 64; i += 16) {
        const __m128i low = _mm_cmpgt_epi16(_mm_load_si128((const __m128i*)(a + i)), load(b, i));
        const __m128i high = _mm_cmpgt_epi16(_mm_load_si128((const __m128i*)(a + i + 8)), load(b, i + 8));
        set |= Bitboard(unsigned(_mm_movemask_epi8(_mm_packs_epi16(low, high)))) << i;
    }
    return set;
}
__m128i loadCounts(const int16_t* b, int i) { return _mm_load_si128((const __m128i*)(b + i)); }
__m128i loadValue(const int16_t* v, int) { return _mm_set1_epi16(*v); }
Bitboard countsAbove(const int16_t* a, const int16_t* b) { return squaresAbove(a, loadCounts, b); }
Bitboard countsOver(const int16_t* a, int16_t v) { return squaresAbove(a, loadValue, &v); }
#else
Bitboard countsAbove(const int16_t* a, const int16_t* b) {
    Bitboard set = 0;
    for (Square s = 0; s < 64; ++s) set |= Bitboard(a[s] > b[s]) << s;
    return set;
}
Bitboard countsOver(const int16_t* a, int16_t v) {
    Bitboard set = 0;
    for (Square s = 0; s < 64; ++s) set |= Bitboard(a[s] > v) << s;
    return set;
}
#endif

AttackSets attackSets(const Board& b) {
    AttackSets sets;
    for (Color c : {white, black}) {
        const int16_t* counts = b.attackCount[c];
        sets.once[c] = countsOver(counts, 0);
        sets.twice[c] = countsOver(counts, 1);
        sets.thrice[c] = countsOver(counts, 2);
        sets.notFewer[c] = ~countsAbove(b.attackCount[otherColor(c)], counts);
    }
    return sets;
}

// The terms of side c against the king of o, with c's hand and the squares
// each side attacks. Returns the safe drop checks c has at hand.
template <class Sink>
int attackTerms(const Board& b, const AttackSets& at, Color c, const Hand& hand, Bitboard pieceReach, int sign,
                Sink& sink) {
    const Color o = otherColor(c);
    const Square k = b.kingSquare[o];
    const Bitboard empty = b.empty();
    const Bitboard zone = kingZone[k][o];

    // Each square's attacks count up to three.
    const int attacks = countBits(zone & at.once[c]) + countBits(zone & at.twice[c]) + countBits(zone & at.thrice[c]);
    const int weak = countBits(zone & at.once[c] & at.notFewer[c]);
    sink.add(zoneAttacks, sign * attacks);
    sink.add(zoneWeak, sign * weak);
    sink.add(zoneWeakTimesHand, sign * weak * hand.pieces);
    sink.add(zoneWeakTimesPawns, sign * weak * hand.pawns);
    const int attackers = countBits(pieceReach);
    sink.add(zoneAttackers, sign * attackers);
    sink.add(zoneAttackersTimesHand, sign * attackers * hand.pieces);

    const Bitboard around = kingAttacks[k] & empty;
    const int exposure = countBits(around);
    sink.add(exposureTimesHand, sign * exposure * hand.pieces);
    sink.add(exposureTimesPawns, sign * exposure * hand.pawns);

    // A drop is safe where o's pieces do not cover the square. Next to the
    // king, which always covers it, c must cover it too and o nothing else.
    const Bitboard safe = empty & ~at.once[o];
    const Bitboard contactSquares = around & at.once[c] & ~at.twice[o];
    const Bitboard contactReach = hand.queen ? ~0ull
                                             : (hand.rook ? orthogonalNeighbours[k] : 0) |
                                                   (hand.bishop ? diagonalNeighbours[k] : 0);
    const int contact = countBits(contactSquares & contactReach);
    const int knightChecks = hand.knight ? countBits(knightAttacks[k] & safe) : 0;
    // A pawn checks from next to the king, so it must be supported as often
    // as it is attacked, the king included.
    const int pawnChecks = hand.pawn ? countBits(pawnAttacks[o][k] & pawnDropRanks & empty & at.notFewer[c]) : 0;
    const Reach lines = b.reachOf(k);
    const Bitboard far = ~kingAttacks[k] & safe;
    const int lineChecks = (hand.rook || hand.queen ? countBits(lines.straight & far) : 0) +
                           (hand.bishop || hand.queen ? countBits(lines.diagonal & far) : 0);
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
    const Bitboard enemyPawns = b.piecesOf(otherColor(c), pawn);
    int near = 0, farther = 0, ownOpen = 0, open = 0, storm = 0;
    for (int f = file - 1; f <= file + 1; ++f) {
        if (f < 0 || f > 7) continue;
        const int r1 = rank + ahead, r2 = rank + 2 * ahead;
        for (int r = r1, step = 0; step < 3 && r >= 0 && r <= 7; r += ahead, ++step)
            storm += (enemyPawns >> squareAt(f, r)) & 1;
        if (r1 >= 0 && r1 <= 7) near += (ownPawns >> squareAt(f, r1)) & 1;
        if (r2 >= 0 && r2 <= 7) farther += (ownPawns >> squareAt(f, r2)) & 1;
        ownOpen += (ownPawns & fileBits(f)) == 0;
        open += (allPawns & fileBits(f)) == 0;
    }
    sink.add(shieldNear, sign * near);
    sink.add(shieldFar, sign * farther);
    sink.add(ownFileOpen, sign * ownOpen);
    sink.add(fileOpen, sign * open);
    sink.add(pawnStorm, sign * storm);
    const Bitboard advanced = c == white ? rankBits(5) | rankBits(6) : rankBits(1) | rankBits(2);
    sink.add(advancedPawns, sign * countBits(ownPawns & advanced));
    const int advance = ownRank(c, k);
    sink.add(kingAdvance, sign * advance);
    sink.add(kingAdvanceSquared, sign * advance * advance);
    sink.add(kingCentre, sign * mirroredFile(k));
    sink.add(DropTerm(kingSquareTerm(c, k)), sign);
}

// Where a piece stands, as offsets into its type's square terms (by colour
// and square) and its terms from the enemy king and from its own (by colour,
// that king's square and its own): a load per piece instead of the
// arithmetic, which cost a sixth of the evaluation's time.
struct PlaceOffsets {
    uint8_t square[2][64];
    uint8_t fromKing[2][64][64];
    uint8_t fromOwnKing[2][64][64];
};
constexpr PlaceOffsets makePlaceOffsets() {
    PlaceOffsets table{};
    for (Color c : {white, black})
        for (Square s = 0; s < 64; ++s) {
            table.square[c][s] = uint8_t(squareTerm(pawn, c, s) - squareTerms);
            for (Square k = 0; k < 64; ++k) {
                table.fromKing[c][k][s] = uint8_t(kingRelativeTerm(pawn, c, s, k) - kingRelativeTerms);
                table.fromOwnKing[c][k][s] = uint8_t(kingGuardTerm(pawn, c, s, k) - kingGuardTerms);
            }
        }
    return table;
}
constexpr PlaceOffsets placeOffsets = makePlaceOffsets();
constexpr int squareStride = squareTerm(rook, white, 0) - squareTerm(pawn, white, 0);
constexpr int relativeStride = kingRelativeTerm(rook, white, 0, 0) - kingRelativeTerm(pawn, white, 0, 0);
constexpr int guardStride = kingGuardTerm(rook, white, 0, 0) - kingGuardTerm(pawn, white, 0, 0);
static_assert(squareStride <= 256 && relativeStride <= 256 && guardStride <= 256, "an offset within a type fits a byte");

// The square term and the terms from either king of c's piece of type t on s,
// for every t and s: squareTerm, kingRelativeTerm and kingGuardTerm, read
// from the table.
struct PlaceTerms {
    const uint8_t* square;
    const uint8_t* fromKing;
    const uint8_t* fromOwnKing;
    PlaceTerms(Color c, Square enemyKing, Square ownKing)
        : square(placeOffsets.square[c]), fromKing(placeOffsets.fromKing[c][enemyKing]),
          fromOwnKing(placeOffsets.fromOwnKing[c][ownKing]) {}
    template <class Sink>
    void add(PieceType t, Square s, int sign, Sink& sink) const {
        sink.add(DropTerm(squareTerms + squareStride * (t - 1) + square[s]), sign);
        sink.add(DropTerm(kingRelativeTerms + relativeStride * (t - 1) + fromKing[s]), sign);
        sink.add(DropTerm(kingGuardTerms + guardStride * (t - 1) + fromOwnKing[s]), sign);
    }
};

// By piece type; the entries of the types a loop skips are never read.
constexpr DropTerm mobilityTerm[7] = {tempo, tempo, mobilityRook, mobilityKnight, mobilityBishop, mobilityQueen, tempo};
constexpr DropTerm nearTerm[7] = {tempo, tempo, nearRook, nearKnight, nearBishop, nearQueen, tempo};
constexpr DropTerm checksTerm[7] = {tempo, tempo, checksRook, checksKnight, checksBishop, checksQueen, tempo};
constexpr DropTerm reachTerm[7] = {tempo, tempo, reachRook, reachKnight, reachBishop, reachQueen, tempo};

int distance(Square a, Square b) {
    const int files = fileOf(a) - fileOf(b), ranks = rankOf(a) - rankOf(b);
    return std::max(std::abs(files), std::abs(ranks));
}

// Mobility of c's pieces; returns which of them reach the enemy king's zone.
template <class Sink>
Bitboard mobilityTerms(const Board& b, const AttackSets& at, Color c, int sign, Sink& sink) {
    const Color o = otherColor(c);
    const Square enemyKing = b.kingSquare[o];
    const Reach kingLines = b.reachOf(enemyKing);
    // Where each piece type would check the enemy king from.
    const Bitboard checkFrom[7] = {0, 0, kingLines.straight, knightAttacks[enemyKing], kingLines.diagonal,
                                   kingLines.straight | kingLines.diagonal, 0};
    const Bitboard safe = ~b.colorBits[c] & ~at.once[o];
    const Bitboard majors = b.piecesOf(o, rook) | b.piecesOf(o, queen);
    int checks = 0, onMajor = 0;
    const Bitboard own = b.colorBits[c];
    const Bitboard zone = kingZone[enemyKing][o];
    const Occupancy occupancy = b.occupancy();
    Bitboard reaching = 0;
    const PlaceTerms place(c, enemyKing, b.kingSquare[c]);
    for (PieceType t = rook; t <= queen; ++t) {
        int squares = 0, near = 0, typeChecks = 0, typeReach = 0;
        for (Bitboard set = b.piecesOf(c, t); set;) {
            const Square s = popLowest(set);
            place.add(t, s, sign, sink);
            near += 7 - distance(s, enemyKing);
            // Only the sliders need the line lookups.
            const Bitboard reach = t == knight ? knightAttacks[s] : pieceAttacks(c, t, s, reachIn(occupancy, s));
            squares += countBits(reach & ~own);
            if (reach & zone) {
                reaching |= squareBit(s);
                ++typeReach;
            }
            typeChecks += countBits(reach & checkFrom[t] & safe);
            if (t == knight || t == bishop) onMajor += countBits(reach & majors);
            else if (t == rook) onMajor += countBits(reach & b.piecesOf(o, queen));
        }
        sink.add(mobilityTerm[t], sign * squares);
        sink.add(nearTerm[t], sign * near);
        sink.add(checksTerm[t], sign * typeChecks);
        sink.add(reachTerm[t], sign * typeReach);
        checks += typeChecks;
    }
    sink.add(boardChecks, sign * capped(checks, 6));
    sink.add(minorOnMajor, sign * onMajor);
    return reaching;
}

template <class Sink>
void threatTerms(const Board& b, const AttackSets& at, Color c, bool mover, int sign, Sink& sink) {
    const Color o = otherColor(c);
    const Bitboard hanging = b.colorBits[c] & ~b.pieceBits[king] & at.once[o] & ~at.once[c];
    const int hangingPawns = countBits(hanging & b.pieceBits[pawn]);
    const int hangingPieces = countBits(hanging & ~b.pieceBits[pawn]);
    // Pieces worth more than the pawn that attacks them.
    const Bitboard enemyPawnReach = pawnReach(o, b.piecesOf(o, pawn));
    const int threatened = countBits(enemyPawnReach & b.colorBits[c] & ~b.pieceBits[pawn] & ~b.pieceBits[king]);
    sink.add(mover ? moverHangingPawns : waiterHangingPawns, sign * hangingPawns);
    sink.add(mover ? moverHangingPieces : waiterHangingPieces, sign * hangingPieces);
    sink.add(mover ? moverPawnThreatened : waiterPawnThreatened, sign * threatened);
}

// The pieces on the board and in hand. In bughouse a capture feeds the
// capturer's partner instead of its own hand, yet costs the team about what
// it costs in crazyhouse. So every piece a side has, on the board or in
// hand, counts once more as a hand piece: losing one costs its hand value
// besides, while a drop, which only moves a piece from hand to board, is
// weighed as in crazyhouse.
template <class Sink>
void materialTerms(const Board& b, bool bughouse, const PartnerContext& partner, Sink& sink) {
    // By piece type, pawn to queen; entries 0 and 6 are never read.
    constexpr DropTerm onBoard[7] = {tempo, boardPawn, boardRook, boardKnight, boardBishop, boardQueen, tempo};
    constexpr DropTerm inHand[7] = {tempo, handPawn, handRook, handKnight, handBishop, handQueen, tempo};
    // Only while pieces may still arrive from the partner's board.
    const bool promising = bughouse && partner.mayStillSend();
    for (Color c : {white, black}) {
        const int sign = whiteSign(c);
        for (PieceType t = pawn; t <= queen; ++t) {
            const int standing = countBits(b.piecesOf(c, t));
            sink.add(onBoard[t], sign * standing);
            int held = b.holdings[c][t];
            if (promising && t != bishop && t != queen && held > 0) {
                // A promised first piece takes the place of the first in hand.
                sink.add(t == rook ? promisedRook : t == knight ? promisedKnight : promisedPawn, sign);
                --held;
            } else if (held > 0) {
                sink.add(DropTerm(handAnyPawn + (t - pawn)), sign);
            }
            sink.add(inHand[t], sign * held);
            if (bughouse) sink.add(inHand[t], sign * (standing + b.holdings[c][t]));
        }
    }
}

template <class Sink>
void collect(const Board& b, const PartnerContext& partner, Sink& sink) {
    materialTerms(b, b.isBughouse(), partner, sink);
    sink.add(classicMaterial, b.materialSum);
    sink.add(placement, b.placementSum);
    int centreSum = 0;
    for (Square s = squareAt(2, 0); s < squareAt(7, 0); ++s)
        centreSum += b.attackCount[white][s] - b.attackCount[black][s];
    sink.add(centre, centreSum);
    sink.add(classicKingDanger,
             kingDanger(b, black) * handFactor(b, white) - kingDanger(b, white) * handFactor(b, black));
    sink.add(handGap, handGapTerm(b, partner));

    // Pawns here; the pieces in the mobility walk, the kings in their shelter.
    for (Color c : {white, black}) {
        const PlaceTerms place(c, b.kingSquare[otherColor(c)], b.kingSquare[c]);
        for (Bitboard set = b.piecesOf(c, pawn); set;) place.add(pawn, popLowest(set), whiteSign(c), sink);
    }
    const Color mover = b.sideToMove;
    const AttackSets at = attackSets(b);
    int dropChecks[2];
    Hand hands[2];
    for (Color c : {white, black}) {
        const int sign = whiteSign(c);
        const Bitboard reaching = mobilityTerms(b, at, c, sign, sink);
        hands[c] = handOf(b, c);
        dropChecks[c] = attackTerms(b, at, c, hands[c], reaching, sign, sink);
        shelterTerms(b, c, sign, sink);
        const Square k = b.kingSquare[c];
        sink.add(kingFlight, sign * countBits(kingAttacks[k] & ~b.colorBits[c] & ~at.once[otherColor(c)]));
        sink.add(zoneDefenders,
                 sign * countBits(kingZone[k][c] & b.colorBits[c] & ~b.pieceBits[pawn] & ~b.pieceBits[king]));
        threatTerms(b, at, c, c == mover, sign, sink);
    }
    const int moverSign = whiteSign(mover);
    sink.add(tempo, moverSign);
    sink.add(moverHandPieces, moverSign * hands[mover].pieces);
    sink.add(moverDropChecks, moverSign * capped(dropChecks[mover], 4));
    sink.add(waiterDropChecks, -moverSign * capped(dropChecks[otherColor(mover)], 4));
    sink.add(moverInCheck, moverSign * (b.inCheck(mover) > 0));
}

}  // namespace

void dropTerms(const Board& b, const PartnerContext& partner, int32_t (&terms)[dropTermCount]) {
    for (int32_t& t : terms) t = 0;
    TermSink sink{terms};
    collect(b, partner, sink);
}

namespace {

// The partner's wishes from White's side: each piece of a type it needs
// counts this much more on the enemy's side, each of a type its opponent must
// not get this much more on the engine's own (hands included, so that a drop
// changes nothing; only a capture does).
constexpr int partnerWishValue = 100;

int partnerWishTerm(const Board& b, const PartnerContext& partner) {
    if (!b.isBughouse() || (partner.needs | partner.refuses) == 0) return 0;
    const Color us = b.engineColor, them = otherColor(us);
    int count = 0;
    for (PieceType t = pawn; t <= queen; ++t) {
        if (partner.needs & (1 << t)) count -= countBits(b.piecesOf(them, t)) + b.holdings[them][t];
        if (partner.refuses & (1 << t)) count += countBits(b.piecesOf(us, t)) + b.holdings[us][t];
    }
    return whiteSign(us) * count * partnerWishValue;
}

}  // namespace

int bughouseOnlyTerms(const Board& b, const PartnerContext& partner) {
    if (!b.isBughouse()) return 0;
    ScoreSink bughouse{dropWeights.data()}, crazyhouse{dropWeights.data()};
    materialTerms(b, true, partner, bughouse);
    materialTerms(b, false, partner, crazyhouse);
    const int e = (bughouse.sum - crazyhouse.sum + dropWeights[handGap] * handGapTerm(b, partner)) / dropWeightScale +
                  partnerWishTerm(b, partner);
    return b.sideToMove == white ? e : -e;
}

int evaluateModern(const Board& b, const PartnerContext& partner) {
    ScoreSink sink{dropWeights.data()};
    collect(b, partner, sink);
    const int e = sink.sum / dropWeightScale + partnerWishTerm(b, partner);
    return b.sideToMove == white ? e : -e;
}
