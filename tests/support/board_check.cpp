/*
 * Sets up boards, plays moves written as text, and recounts from scratch what a board keeps up to
 * date move by move, so that a field left stale is found. In playMoves each word goes through
 * testMove, then makeMove, then, if asked, checkBoard, and the first problem ends the run.
 * compareBoards instead sets two boards side by side, such as one before a move and one after
 * taking it back. Problems come back as text, and an empty string means there were none. The
 * tables must exist before any of this; startBoard sees to that itself.
 */
#include "support/board_check.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <sstream>

#include "board/bittables.h"
#include "board/values.h"

namespace {

// The starting position, written out here rather than taken from the engine
// so that the check does not share a mistake with newGame.
PieceType startPiece(Square s, Color c) {
    static const PieceType backRank[8] = {rook, knight, bishop, queen, king, bishop, knight, rook};
    int r = rankOf(s);
    if (c == white) return r == 0 ? backRank[fileOf(s)] : r == 1 ? pawn : noPiece;
    return r == 7 ? backRank[fileOf(s)] : r == 6 ? pawn : noPiece;
}

// The key of the full starting position with all four castling rights. Hands are empty and no en
// passant square is set, so neither adds anything. The test on t skips empty squares, which relies
// on noPiece being zero.
uint64_t startingKey() {
    uint64_t key = 0;
    for (Color c = white; c <= black; ++c)
        for (Square s = 0; s < 64; ++s)
            if (PieceType t = startPiece(s, c)) key += pieceKey[c][t][s];
    return key ^ castleKey[white][0] ^ castleKey[white][1] ^ castleKey[black][0] ^ castleKey[black][1];
}

std::string squareText(Square s) {
    // File 4 and rank 3 give "e4"; the last element ends the string.
    char text[3] = {char('a' + fileOf(s)), char('1' + rankOf(s)), 0};
    return text;
}

std::string hex(uint64_t value) {
    // Sixteen digits and the terminator fit, and the leading zeros keep two sets in a report
    // aligned.
    char text[24];
    std::snprintf(text, sizeof text, "%016llx", (unsigned long long)value);
    return text;
}

// Gathers every mismatch instead of stopping at the first, since several fields wrong together say
// more about the cause. Both values given to expect must have the same type, as T is deduced from
// each.
struct Report {
    std::ostringstream out;
    template <typename T>
    void expect(bool ok, const std::string& what, const T& got, const T& want) {
        if (!ok) out << what << ": board has " << got << ", recount gives " << want << "\n";
    }
};

}  // namespace

bool prepareBoardTables() {
    static bool ready = false;
    if (!ready) {
        initBitTables();
        buildPieceSquareTables();
        ready = true;
    }
    return true;
}

std::unique_ptr<Board> startBoard(bool crazyhouse) {
    prepareBoardTables();
    auto b = std::make_unique<Board>();
    if (crazyhouse)
        b->useCrazyhouseRules();
    else
        b->useBughouseRules();
    b->newGame();
    return b;
}

Square squareNamed(const char* name) {
    // The tests run left to right, so an empty name stops at its terminator and the second
    // character is not read. Anything after the second character is ignored.
    if (name[0] < 'a' || name[0] > 'h' || name[1] < '1' || name[1] > '8') return -1;
    return squareAt(name[0] - 'a', name[1] - '1');
}

// Reads moves such as "e2e4", "e7e8q" and "N@d5", and gives noMove for text that does not fit the
// board. It does not check that the piece can move that way, that a dropped piece is in hand, or
// that the king is left in check.
Move testMove(const Board& b, const std::string& text) {
    // A letter's index is its piece type, with the blank filling the place of noPiece: 'n' is
    // raised to 'N', found at index 3, and becomes type 3.
    static const char letters[] = " PRNBQK";
    auto letterToPiece = [](char ch) -> PieceType {
        const char* p = std::strchr(letters + 1, std::toupper((unsigned char)ch));
        // strchr also matches the terminating zero, so a zero character has to be ruled out
        // separately.
        return p && ch ? PieceType(p - letters) : noPiece;
    };
    if (text.size() == 4 && text[1] == '@') {
        PieceType t = letterToPiece(text[0]);
        Square to = squareNamed(text.c_str() + 2);
        // The square is tested for -1 before the board is asked what stands on it.
        if (!t || t == king || to < 0 || b.pieceOn(to) != noPiece) return noMove;
        return makeDrop(t, to);
    }
    if (text.size() != 4 && text.size() != 5) return noMove;
    Square from = squareNamed(text.c_str()), to = squareNamed(text.c_str() + 2);
    if (from < 0 || to < 0 || b.pieceOn(from) == noPiece) return noMove;
    // Only the side to move's pieces move, and never onto their own.
    if (!(b.colorBits[b.toMove()] & squareBit(from)) || (b.colorBits[b.toMove()] & squareBit(to))) return noMove;
    PieceType promotion = text.size() == 5 ? letterToPiece(text[4]) : noPiece;
    // The range from rook to queen turns away a pawn, a king and, as noPiece, any unknown letter.
    if (text.size() == 5 && (promotion < rook || promotion > queen)) return noMove;
    return makeMoveWord(from, to, b.pieceOn(from), promotion);
}

// Moves are numbered from 1 in the messages. After an unreadable word the board holds the moves
// before it; after a failed check it also holds the move that failed.
std::string playMoves(Board& b, const std::string& moves, bool check, int skip) {
    std::istringstream in(moves);
    std::string word;
    int index = 0;
    while (in >> word) {
        ++index;
        Move m = testMove(b, word);
        if (!isMove(m)) return "move " + std::to_string(index) + " (" + word + ") cannot be read\n";
        b.makeMove(m);
        if (check) {
            std::string problems = checkBoard(b, skip);
            if (!problems.empty()) return "after move " + std::to_string(index) + " (" + word + "):\n" + problems;
        }
    }
    return "";
}

// Recounts each field from the colour sets and the mailbox, which are first checked against each
// other. The skip bits leave out the material sum or the hash key.
std::string checkBoard(const Board& b, int skip) {
    Report r;
    Bitboard occupied = b.colorBits[white] | b.colorBits[black];
    if (b.colorBits[white] & b.colorBits[black]) r.out << "colour sets overlap\n";

    Bitboard byType[7] = {};
    for (Square s = 0; s < 64; ++s) {
        PieceType t = b.mailbox[s];
        // A value outside the piece types would index past byType, so it is reported and left out;
        // the later loops over pieces make the same range test.
        if (t < noPiece || t > king) {
            r.out << "mailbox " << squareText(s) << " holds " << t << "\n";
            continue;
        }
        if ((t != noPiece) != bool(occupied & squareBit(s)))
            r.out << "mailbox " << squareText(s) << " (" << t << ") disagrees with the colour sets\n";
        if (t != noPiece) byType[t] |= squareBit(s);
    }
    // Starting at noPiece also checks that its set is empty, because byType[noPiece] is never
    // filled.
    for (PieceType t = noPiece; t <= king; ++t)
        r.expect(b.pieceBits[t] == byType[t], "pieceBits[" + std::to_string(t) + "]", hex(b.pieceBits[t]),
                 hex(byType[t]));

    const RotatedSets rotated = rotatedSetsOf(occupied);
    r.expect(b.rotated90 == rotated.r90, "rotated90", hex(b.rotated90), hex(rotated.r90));
    r.expect(b.rotatedA1H8 == rotated.a1h8, "rotatedA1H8", hex(b.rotatedA1H8), hex(rotated.a1h8));
    r.expect(b.rotatedA8H1 == rotated.a8h1, "rotatedA8H1", hex(b.rotatedA8H1), hex(rotated.a8h1));

    bool kingsSound = true;
    for (Color c = white; c <= black; ++c) {
        Bitboard kings = b.colorBits[c] & byType[king];
        // The range tests come first, so squareBit is asked only about a real square. A failure
        // here also drops the hash key check further down.
        if (countBits(kings) != 1 || b.kingSquare[c] < 0 || b.kingSquare[c] > 63 ||
            kings != squareBit(b.kingSquare[c])) {
            r.out << "kingSquare[" << c << "] is " << b.kingSquare[c] << " but the kings are at " << hex(kings)
                  << "\n";
            kingsSound = false;
        }
    }

    // Attack counts from scratch: every piece's own attack set, with the
    // board's occupancy. Independent of attackersTo.
    int16_t counts[2][64] = {};
    for (Bitboard rest = occupied; rest;) {
        Square s = popLowest(rest);
        Color c = (b.colorBits[white] & squareBit(s)) ? white : black;
        PieceType t = b.mailbox[s];
        if (t < pawn || t > king) continue;
        // Pawns attack in a direction that depends on their colour, so they need their own table.
        Bitboard attacked = t == pawn ? pawnAttacks[c][s] : b.attacksFrom(t, s);
        while (attacked) counts[c][popLowest(attacked)] += 1;
    }
    for (Color c = white; c <= black; ++c) {
        for (Square s = 0; s < 64; ++s) {
            // A king attacks s exactly when a king on s would attack its square, so kingAttacks[s]
            // finds the kings. Adding them changes nothing where attackersTo has them already.
            Bitboard attackers = b.attackersTo(s) | (kingAttacks[s] & byType[king]);
            int viaQuery = countBits(attackers & b.colorBits[c]);
            // Three answers must agree: the board's running count, the recount, and the query. The
            // message gives all three, which shows whether the count or the query is off.
            if (b.attackCount[c][s] != counts[c][s] || viaQuery != counts[c][s])
                r.out << "attackCount[" << c << "][" << squareText(s) << "]: board has " << b.attackCount[c][s]
                      << ", recount gives " << counts[c][s] << ", attackersTo gives " << viaQuery << "\n";
        }
    }

    int placement = 0, boardMaterial = 0, handMaterial = 0;
    for (Color c = white; c <= black; ++c) {
        for (Bitboard rest = b.colorBits[c]; rest;) {
            Square s = popLowest(rest);
            PieceType t = b.mailbox[s];
            if (t < noPiece || t > king) continue;
            placement += whiteSign(c) * engineSettings.board.pieceSquareTable[c][t][s];
            boardMaterial += whiteSign(c) * engineSettings.board.pieceValue[t];
        }
        for (PieceType t = noPiece; t <= king; ++t) {
            // Only pawn to queen can be held, so the places for noPiece and king must stay at
            // zero.
            if (b.holdings[c][t] < 0 || ((t == noPiece || t == king) && b.holdings[c][t] != 0))
                r.out << "holdings[" << c << "][" << t << "] is " << b.holdings[c][t] << "\n";
            handMaterial += whiteSign(c) * b.holdings[c][t] * engineSettings.board.pieceValue[t];
        }
    }
    r.expect(b.placementSum == placement, "placementSum", b.placementSum, placement);

    const bool crazyhouse = b.makeHandler == crazyhouseMake;
    if (!(skip & skipMaterial)) {
        // A crazyhouse capture puts a piece in the hand without counting it.
        int uncounted = 0;
        if (crazyhouse) {
            for (int n = 1; n < b.ply; ++n) {
                Move m = b.moveHistory[n];
                const UndoRecord& u = b.undo[n];
                if (isDrop(m) || u.captured == noPiece) continue;
                // The newest move has n = ply - 1, a distance of 1, and was made by the side not
                // to move now; the one before it, at distance 2, by the side to move.
                Color mover = (b.ply - n) % 2 == 1 ? otherColor(b.sideToMove) : b.sideToMove;
                // A captured piece that had been promoted goes to the hand as a pawn, so only a
                // pawn's value is taken off.
                PieceType gained = u.capturedWasPromoted ? pawn : u.captured;
                uncounted += whiteSign(mover) * engineSettings.board.pieceValue[gained];
            }
        }
        // A captured knight adds its value to the hand here and to uncounted, so the two cancel.
        // After it is dropped the value sits on the board instead, and the capture, still in the
        // history, keeps taking it off.
        int material = boardMaterial + handMaterial - uncounted;
        r.expect(b.materialSum == material, "materialSum", b.materialSum, material);
    }

    if (b.epSquare != noEpSquare) {
        // Ranks count from 0, so 2 and 5 are the third and sixth, the squares a double step passes
        // over. A square off the board becomes rank -1 and is reported before squareBit is asked
        // about it.
        int rank = b.epSquare >= 0 && b.epSquare < 64 ? rankOf(b.epSquare) : -1;
        if ((rank != 2 && rank != 5) || (occupied & squareBit(b.epSquare)))
            r.out << "epSquare " << b.epSquare << " is no passed square\n";
    }
    for (Color c = white; c <= black; ++c)
        for (int side = 0; side < 2; ++side)
            if (b.castleRights[c][side] > 1) r.out << "castleRights[" << c << "][" << side << "] is not 0 or 1\n";
    if (crazyhouse && (b.promotedBits & ~(occupied & ~byType[pawn] & ~byType[king])))
        r.out << "promotedBits " << hex(b.promotedBits) << " names squares without a promoted piece\n";

    // The en passant square serves as an index into epKey, so it must be in range, with noEpSquare
    // as the highest value allowed.
    if (!(skip & skipKey) && kingsSound && b.epSquare >= 0 && b.epSquare <= noEpSquare) {
        // The key starts from the opening position and takes in only the differences. After e2e4
        // the pawn's key for e2 is folded out and its key for e4 folded in, while untouched
        // squares cost nothing.
        uint64_t key = startingKey();
        for (Color c = white; c <= black; ++c) {
            for (Square s = 0; s < 64; ++s) {
                PieceType before = startPiece(s, c);
                PieceType now = (b.colorBits[c] & squareBit(s)) ? b.mailbox[s] : noPiece;
                if (now < noPiece || now > king || before == now) continue;
                if (before) key ^= pieceKey[c][before][s];
                if (now) key ^= pieceKey[c][now][s];
            }
            for (int side = 0; side < 2; ++side)
                if (!b.castleRights[c][side]) key ^= castleKey[c][side];
            // Each held piece has a key for its count: two knights fold in numbers 1 and 2. Pieces
            // beyond maxHandCount do not affect the key.
            for (PieceType t = pawn; t <= king; ++t)
                for (int n = 1; n <= b.holdings[c][t] && n <= maxHandCount; ++n) key ^= holdingKey[c][t][n];
        }
        // Swaps the key for no en passant square for the actual one; when there is none the two
        // cancel.
        key ^= epKey[noEpSquare] ^ epKey[b.epSquare];
        r.expect(b.hashKey == key, "hashKey", hex(b.hashKey), hex(key));
    }
    return r.out.str();
}

// Names each field that differs. The histories are compared only as far as before's ply.
std::string compareBoards(const Board& before, const Board& after) {
    std::ostringstream out;
    auto field = [&](const char* name, const void* x, const void* y, size_t bytes) {
        if (std::memcmp(x, y, bytes) != 0) out << name << " differs\n";
    };
// Names the field and compares its bytes. A field added to Board is not compared until it is
// listed here.
#define KV_SAME(f) field(#f, &before.f, &after.f, sizeof before.f)
    KV_SAME(mailbox);
    KV_SAME(colorBits);
    KV_SAME(rotated90);
    KV_SAME(rotatedA1H8);
    KV_SAME(rotatedA8H1);
    KV_SAME(pieceBits);
    KV_SAME(kingSquare);
    KV_SAME(attackCount);
    KV_SAME(holdings);
    KV_SAME(clockMs);
    KV_SAME(turnStartMs);
    KV_SAME(engineColor);
    KV_SAME(sideToMove);
    KV_SAME(castleRights);
    KV_SAME(epSquare);
    KV_SAME(promotedBits);
    KV_SAME(inCheckAt);
    KV_SAME(bestCaptureGain);
    KV_SAME(ply);
    KV_SAME(hashKey);
    KV_SAME(materialSum);
    KV_SAME(placementSum);
#undef KV_SAME
    if (before.makeHandler != after.makeHandler || before.unmakeHandler != after.unmakeHandler)
        out << "rule handlers differ\n";
    int kept = before.ply;
    // A ply out of range would make the comparisons below read outside the history arrays, so the
    // report ends here.
    if (kept < 0 || kept >= historySize) return out.str() + "ply out of range\n";
    // One entry more than the moves, because the current position has its own as well. Entries
    // past that may be left over from moves taken back and are not compared.
    field("newlyAttacked", before.newlyAttacked, after.newlyAttacked, sizeof(Bitboard) * (kept + 1));
    field("moveHistory", before.moveHistory, after.moveHistory, sizeof(Move) * kept);
    for (int n = 0; n < kept; ++n) {
        const UndoRecord &x = before.undo[n], &y = after.undo[n];
        // Compared member by member, since padding bytes may differ between equal records.
        if (std::memcmp(x.savedAttackCount, y.savedAttackCount, sizeof x.savedAttackCount) != 0 ||
            x.captured != y.captured ||
            std::memcmp(x.savedCastleRights, y.savedCastleRights, sizeof x.savedCastleRights) != 0 ||
            x.savedEpSquare != y.savedEpSquare || x.savedKey != y.savedKey ||
            x.capturedWasPromoted != y.capturedWasPromoted) {
            out << "undo[" << n << "] differs\n";
            break;
        }
    }
    return out.str();
}

// Each name must be a square on the board; squareNamed gives -1 for others.
Bitboard squaresNamed(std::initializer_list<const char*> names) {
    Bitboard set = 0;
    for (const char* name : names) set |= squareBit(squareNamed(name));
    return set;
}

// Sends each occupied square through the three bit tables, so one piece sets one bit in each set,
// and an empty board gives three empty sets.
RotatedSets rotatedSetsOf(Bitboard occupied) {
    RotatedSets sets{0, 0, 0};
    for (Bitboard rest = occupied; rest;) {
        Square s = popLowest(rest);
        sets.r90 |= squareBit(rotated90Bit(s));
        sets.a1h8 |= squareBit(a1h8Bit[s]);
        sets.a8h1 |= squareBit(a8h1Bit[s]);
    }
    return sets;
}
