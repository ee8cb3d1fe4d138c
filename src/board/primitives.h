// The board operations that make and unmake are built from, and the attack
// lookups the generators call for every piece. They are inline so that each
// rule handler compiles them with its key and attack flags known. Included
// at the end of board.h; include board.h, not this file.
#pragma once

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <cstring>
#include <utility>

#include "board/board.h"

// Attack lookups.

// The rook and bishop reach of s in the given occupancy, each line one
// lookup of its 8-bit pattern.
inline Reach reachIn(const Occupancy& occupancy, Square s) {
    return {fileAttacks[s][lineIndex(occupancy.normal, fileOf(s) * 8)] |
                rankAttacks[s][lineIndex(occupancy.rotated90, rankOf(s) * 8)],
            a1h8Attacks[s][lineIndex(occupancy.a1h8, a1h8Shift[s])] |
                a8h1Attacks[s][lineIndex(occupancy.a8h1, a8h1Shift[s])]};
}

inline Occupancy Board::occupancy() const { return {occupied(), rotated90, rotatedA1H8, rotatedA8H1}; }

inline Reach Board::reachOf(Square s) const { return reachIn(occupancy(), s); }

inline Bitboard Board::rookAttacks(Square s) const { return reachOf(s).straight; }

inline Bitboard Board::bishopAttacks(Square s) const { return reachOf(s).diagonal; }

inline Bitboard Board::attacksFrom(PieceType t, Square s) const {
    switch (t) {
    case rook: return rookAttacks(s);
    case knight: return knightAttacks[s];
    case bishop: return bishopAttacks(s);
    case queen: return bishopAttacks(s) | rookAttacks(s);
    case king: return kingAttacks[s];
    default: return 0;
    }
}

inline Sliders Board::sliders() const {
    return {pieceBits[rook] | pieceBits[queen], pieceBits[bishop] | pieceBits[queen], colorBits[black]};
}

// Both colours' x-rays through the empty square s, whose reach is r. The
// first piece met on a line through s is the only one whose line can run
// through it, and past s that line covers what s's own reach covers on
// that side.
inline void xraysThrough(Square s, Reach r, const Sliders& sliders, Bitboard (&through)[2]) {
    Bitboard hits = (r.straight & sliders.straight) | (r.diagonal & sliders.diagonal);
    const Bitboard reach = r.straight | r.diagonal;
    through[white] = through[black] = 0;
    for (; hits; hits &= hits - 1) {
        const unsigned g = unsigned(__builtin_ctzll(hits));
        through[(sliders.black >> g) & 1] |= reach & beyond[g][s];
    }
}

inline Lifted Board::liftedFrom(Square from) const {
    const Occupancy& left = occupancyBits.of[from];
    const Occupancy all = occupancy();
    const Sliders both = sliders();
    return {{all.normal & ~left.normal, all.rotated90 & ~left.rotated90, all.a1h8 & ~left.a1h8, all.a8h1 & ~left.a8h1},
            {both.straight & ~left.normal, both.diagonal & ~left.normal, both.black}};
}

// Occupancy sets.

inline void Board::addPieceBits(Color c, PieceType t, Square s) {
    const Occupancy& bits = occupancyBits.of[s];
    colorBits[c] |= bits.normal;
    pieceBits[t] |= bits.normal;
    rotated90 |= bits.rotated90;
    rotatedA1H8 |= bits.a1h8;
    rotatedA8H1 |= bits.a8h1;
}

inline void Board::removePieceBits(Color c, PieceType t, Square s) {
    const Occupancy& bits = occupancyBits.of[s];
    colorBits[c] &= ~bits.normal;
    pieceBits[t] &= ~bits.normal;
    rotated90 &= ~bits.rotated90;
    rotatedA1H8 &= ~bits.a1h8;
    rotatedA8H1 &= ~bits.a8h1;
}

// A piece moving from an occupied square to an empty one flips both in
// every set at once.
inline void Board::movePieceBits(Color c, PieceType t, Square from, Square to) {
    const Occupancy &left = occupancyBits.of[from], &entered = occupancyBits.of[to];
    colorBits[c] ^= left.normal | entered.normal;
    pieceBits[t] ^= left.normal | entered.normal;
    rotated90 ^= left.rotated90 | entered.rotated90;
    rotatedA1H8 ^= left.a1h8 | entered.a1h8;
    rotatedA8H1 ^= left.a8h1 | entered.a8h1;
}

// Attack counts.

inline void addToCounts(int16_t* counts, Bitboard squares, int amount) {
    for (; squares; squares &= squares - 1) counts[unsigned(__builtin_ctzll(squares))] += int16_t(amount);
}

#if defined(__SSE2__)
// A colour's counts change a row of eight squares (a file, one byte of a
// set) at a time, with no walk over the squares: the lanes of the squares
// in plus gain one, those in minus lose one. With saved, the row is first
// copied there as it was.
template <int r>
inline void changeCountRow(int16_t* counts, int16_t* saved, __m128i plusBytes, __m128i minusBytes) {
    // Lane j keeps bit j of the row's byte, which fills its word twice.
    const __m128i lanes = _mm_set_epi16(int16_t(0x8080), 0x4040, 0x2020, 0x1010, 0x0808, 0x0404, 0x0202, 0x0101);
    constexpr int broadcast = (r & 3) * 0x55;
    const __m128i plus = _mm_shuffle_epi32(plusBytes, broadcast), minus = _mm_shuffle_epi32(minusBytes, broadcast);
    __m128i* row = reinterpret_cast<__m128i*>(counts + 8 * r);
    __m128i v = _mm_loadu_si128(row);
    if (saved) _mm_storeu_si128(reinterpret_cast<__m128i*>(saved + 8 * r), v);
    v = _mm_sub_epi16(v, _mm_cmpeq_epi16(_mm_and_si128(plus, lanes), lanes));
    v = _mm_add_epi16(v, _mm_cmpeq_epi16(_mm_and_si128(minus, lanes), lanes));
    _mm_storeu_si128(row, v);
}

// Each byte of a set repeated to fill a 32-bit lane: rows 0 to 3 in low,
// rows 4 to 7 in high.
struct SpreadRows {
    __m128i low, high;
};

inline SpreadRows spreadRows(Bitboard set) {
    const __m128i bytes = _mm_cvtsi64_si128(int64_t(set));
    const __m128i words = _mm_unpacklo_epi8(bytes, bytes);
    return {_mm_unpacklo_epi16(words, words), _mm_unpackhi_epi16(words, words)};
}

template <int... r>
inline void changeCountRows(int16_t* counts, int16_t* saved, Bitboard plus, Bitboard minus,
                            std::integer_sequence<int, r...>) {
    const SpreadRows gains = spreadRows(plus), losses = spreadRows(minus);
    (changeCountRow<r>(counts, saved, r < 4 ? gains.low : gains.high, r < 4 ? losses.low : losses.high), ...);
}

#else
// Without SSE2 the counts change square by square.
template <int... r>
inline void changeCountRows(int16_t* counts, int16_t* saved, Bitboard plus, Bitboard minus,
                            std::integer_sequence<int, r...>) {
    if (saved) std::memcpy(saved, counts, 64 * sizeof(int16_t));
    addToCounts(counts, plus, 1);
    addToCounts(counts, minus, -1);
}
#endif

// One more for each of two sets a square is in, one less for each of two
// others. A gain and a loss on one square cancel before any count is
// touched; a square in both sets of one sign, which is rare, changes by two.
// With saved, the counts as they were are copied there in the same pass.
inline void changeCounts(int16_t* counts, Bitboard plusA, Bitboard plusB, Bitboard minusA, Bitboard minusB,
                         int16_t* saved = nullptr) {
    const Bitboard plus = plusA ^ plusB, minus = minusA ^ minusB, both = plus & minus;
    if (plus ^ minus)
        changeCountRows(counts, saved, plus ^ both, minus ^ both, std::make_integer_sequence<int, 8>());
    else if (saved)
        std::memcpy(saved, counts, 64 * sizeof(int16_t));
    if ((plusA & plusB) | (minusA & minusB)) {
        addToCounts(counts, plusA & plusB, 2);
        addToCounts(counts, minusA & minusB, -2);
    }
}

inline int16_t* savedCounts(UndoRecord* u, Color c) { return u ? u->savedAttackCount[c] : nullptr; }

// Counts the attacks of a piece arriving on the empty square s (amount 1) or
// leaving it (amount -1), and the lines through s that it closes or opens.
inline Bitboard Board::countPieceAt(Color c, PieceType t, Square s, int amount, UndoRecord* saveCounts) {
    const Reach r = reachOf(s);
    const Bitboard attacked = pieceAttacks(c, t, s, r);
    Bitboard through[2];
    xraysThrough(s, r, sliders(), through);
    const Color o = otherColor(c);
    if (amount > 0) {
        changeCounts(attackCount[c], attacked, 0, through[c], 0, savedCounts(saveCounts, c));
        changeCounts(attackCount[o], 0, 0, through[o], 0, savedCounts(saveCounts, o));
    } else {
        changeCounts(attackCount[c], through[c], 0, attacked, 0, savedCounts(saveCounts, c));
        changeCounts(attackCount[o], through[o], 0, 0, 0, savedCounts(saveCounts, o));
    }
    return attacked;
}

// The counts of a move from an occupied square to an empty one, looked up
// before the sets change. Both squares are looked up with the piece on
// neither, the occupancy at which it leaves the one and arrives on the
// other, so the lines through both are taken once for the two halves.
inline void Board::countMove(Color c, PieceType t, Square from, Square to, UndoRecord* saveCounts) {
    const Lifted lifted = liftedFrom(from);
    const Reach atFrom = reachIn(lifted.occupancy, from), atTo = reachIn(lifted.occupancy, to);
    const Bitboard before = pieceAttacks(c, t, from, atFrom), after = pieceAttacks(c, t, to, atTo);
    Bitboard opened[2], closed[2];
    xraysThrough(from, atFrom, lifted.sliders, opened);
    xraysThrough(to, atTo, lifted.sliders, closed);
    const Color o = otherColor(c);
    changeCounts(attackCount[c], after, opened[c], before, closed[c], savedCounts(saveCounts, c));
    changeCounts(attackCount[o], opened[o], 0, closed[o], 0, savedCounts(saveCounts, o));
    newlyAttacked[ply + 1] = after & ~before;
}

// The same for a capture, looked up before the sets change: the lines
// through from open while the captured piece still stands on to, so that
// its own line through from is one of them. To stays occupied, so no line
// through it opens or closes.
inline void Board::countCapture(Color c, PieceType t, Square from, Square to, PieceType captured,
                                UndoRecord* saveCounts) {
    const Lifted lifted = liftedFrom(from);
    const Reach atFrom = reachIn(lifted.occupancy, from), atTo = reachIn(lifted.occupancy, to);
    const Color o = otherColor(c);
    const Bitboard before = pieceAttacks(c, t, from, atFrom);
    const Bitboard lost = pieceAttacks(o, captured, to, atTo), gained = pieceAttacks(c, t, to, atTo);
    Bitboard opened[2];
    xraysThrough(from, atFrom, lifted.sliders, opened);
    changeCounts(attackCount[c], gained, opened[c], before, 0, savedCounts(saveCounts, c));
    changeCounts(attackCount[o], opened[o], 0, lost, 0, savedCounts(saveCounts, o));
    newlyAttacked[ply + 1] = (lost | gained) & ~before;
}

// Key toggles.

inline void Board::toggleSquareKey(Color c, PieceType t, Square s) { hashKey ^= pieceKey[c][t][s]; }

// Counts above maxHandCount have no key: such a piece changes nothing in it.
inline void Board::toggleHoldingKey(Color c, PieceType t) {
    int n = holdings[c][t];
    if (unsigned(n) <= unsigned(maxHandCount)) hashKey ^= holdingKey[c][t][n];
}

inline void Board::toggleNextHoldingKey(Color c, PieceType t) {
    int n = holdings[c][t] + 1;
    if (unsigned(n) <= unsigned(maxHandCount)) hashKey ^= holdingKey[c][t][n];
}

inline void Board::toggleCastleKey(Color c, int side) { hashKey ^= castleKey[c][side]; }

inline void Board::toggleEpKey(Square s) { hashKey ^= epKey[s]; }

// Piece primitives.

inline Bitboard Board::placePiece(Color c, PieceType t, Square s, UpdateKey k, UpdateAttacks a,
                                  UndoRecord* saveCounts) {
    Bitboard attacked = 0;
    mailbox[s] = t;
    materialSum += whiteSign(c) * engineSettings.board.pieceValue[t];
    placementSum += whiteSign(c) * engineSettings.board.pieceSquareTable[c][t][s];
    // Counted while s is still empty, so the lines through s are still open.
    if (a == UpdateAttacks::yes) attacked = countPieceAt(c, t, s, 1, saveCounts);
    addPieceBits(c, t, s);
    if (k == UpdateKey::yes) toggleSquareKey(c, t, s);
    return attacked;
}

inline Bitboard Board::removePiece(Color c, PieceType t, Square s, UpdateKey k, UpdateAttacks a) {
    Bitboard attacked = 0;
    mailbox[s] = noPiece;
    materialSum -= whiteSign(c) * engineSettings.board.pieceValue[t];
    placementSum -= whiteSign(c) * engineSettings.board.pieceSquareTable[c][t][s];
    removePieceBits(c, t, s);
    if (a == UpdateAttacks::yes) attacked = countPieceAt(c, t, s, -1, nullptr);
    if (k == UpdateKey::yes) toggleSquareKey(c, t, s);
    return attacked;
}

inline Bitboard Board::replacePiece(Color capturedColor, PieceType capturedType, Color capturerColor,
                                    PieceType capturerType, Square s, UpdateKey k, UpdateAttacks a) {
    Bitboard attacked = 0;
    mailbox[s] = capturerType;
    materialSum -= whiteSign(capturedColor) * engineSettings.board.pieceValue[capturedType];
    materialSum += whiteSign(capturerColor) * engineSettings.board.pieceValue[capturerType];
    placementSum -= whiteSign(capturedColor) * engineSettings.board.pieceSquareTable[capturedColor][capturedType][s];
    placementSum += whiteSign(capturerColor) * engineSettings.board.pieceSquareTable[capturerColor][capturerType][s];
    removePieceBits(capturedColor, capturedType, s);
    addPieceBits(capturerColor, capturerType, s);
    if (a == UpdateAttacks::yes) {
        // The square stays occupied, so no line through it opens or closes.
        const Reach r = reachOf(s);
        const Bitboard lost = pieceAttacks(capturedColor, capturedType, s, r);
        const Bitboard gained = pieceAttacks(capturerColor, capturerType, s, r);
        changeCounts(attackCount[capturedColor], 0, 0, lost, 0);
        changeCounts(attackCount[capturerColor], gained, 0, 0, 0);
        attacked = lost | gained;
    }
    if (k == UpdateKey::yes) {
        toggleSquareKey(capturedColor, capturedType, s);
        toggleSquareKey(capturerColor, capturerType, s);
    }
    return attacked;
}

// removePiece on from and placePiece on to, with the piece's value and its
// keys taken once.
inline void Board::movePiece(Color c, PieceType t, Square from, Square to, UpdateKey k, UpdateAttacks a,
                             UndoRecord* saveCounts) {
    mailbox[from] = noPiece;
    mailbox[to] = t;
    placementSum += whiteSign(c) * (engineSettings.board.pieceSquareTable[c][t][to] - engineSettings.board.pieceSquareTable[c][t][from]);
    if (k == UpdateKey::yes) hashKey ^= pieceKey[c][t][from] ^ pieceKey[c][t][to];
    if (a == UpdateAttacks::yes) countMove(c, t, from, to, saveCounts);
    movePieceBits(c, t, from, to);
}

// removePiece on from, then replacePiece of the enemy piece on to.
inline void Board::capturePiece(Color c, PieceType t, Square from, Square to, PieceType captured,
                                UndoRecord* saveCounts) {
    const Color o = otherColor(c);
    mailbox[from] = noPiece;
    mailbox[to] = t;
    materialSum -= whiteSign(o) * engineSettings.board.pieceValue[captured];
    placementSum += whiteSign(c) * (engineSettings.board.pieceSquareTable[c][t][to] - engineSettings.board.pieceSquareTable[c][t][from]) -
                    whiteSign(o) * engineSettings.board.pieceSquareTable[o][captured][to];
    hashKey ^= pieceKey[c][t][from] ^ pieceKey[o][captured][to] ^ pieceKey[c][t][to];
    countCapture(c, t, from, to, captured, saveCounts);
    const Occupancy& left = occupancyBits.of[from];
    const Bitboard entered = squareBit(to);
    colorBits[c] ^= left.normal | entered;
    colorBits[o] ^= entered;
    pieceBits[t] ^= left.normal | entered;
    pieceBits[captured] ^= entered;
    rotated90 ^= left.rotated90;
    rotatedA1H8 ^= left.a1h8;
    rotatedA8H1 ^= left.a8h1;
}
