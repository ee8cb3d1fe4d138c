/*
 * Plays and describes moves on top of the engine's rules library. setUpReferee builds the shared
 * tables and one start position, which startArenaBoard copies, so it has to run first. For each
 * move, handsHaveRoom and sanText must be asked while the board still stands before the move;
 * playArenaMove then makes it and passes a capture across. All three rely on capturedForHand,
 * which reads the position before the move.
 */
#include "arena/referee.h"

#include <cctype>

#include "board/bittables.h"
#include "board/values.h"
#include "movegen/movegen.h"
#include "notation/notation.h"

namespace {

// newGame writes program-wide state (the key tables among it), so it runs
// once, here, and every game copies the result.
Board startPosition;

constexpr PieceType handOrder[] = {pawn, knight, bishop, rook, queen};

char squareFile(Square s) { return char('a' + fileOf(s)); }
char squareRank(Square s) { return char('1' + rankOf(s)); }

}  // namespace

const char* variantName(Variant v) { return v == Variant::bughouse ? "bughouse" : "crazyhouse"; }

void setUpReferee(Variant v) {
    initBitTables();
    buildPieceSquareTables();
    startPosition.newGame();
    // The crazyhouse make remembers promoted pieces and puts each capture
    // into a hand; in bughouse playArenaMove passes it on from there, and
    // the board says bughouse for the mate test.
    startPosition.useCrazyhouseRules();
    startPosition.setVariant(v);
}

void startArenaBoard(Board& b) { startPosition.copyTo(b); }

PieceType capturedForHand(const Board& b, Move m) {
    // Without this, a pawn dropped on the en passant square would be taken for a capture below.
    if (isDrop(m)) return noPiece;
    const Square to = toSquare(m);
    if (b.mailbox[to] != noPiece) return (b.promotedBits & squareBit(to)) ? pawn : b.mailbox[to];
    // An en passant capture lands on an empty square, so the mailbox cannot show it.
    if (movedPiece(m) == pawn && to == b.epSquare) return pawn;
    return noPiece;
}

bool handsHaveRoom(const Board& b, Move m, const Board* partnerBoard) {
    const PieceType t = capturedForHand(b, m);
    if (t == noPiece) return true;
    const Color mover = b.sideToMove;
    // Checked in bughouse too, because makeMove puts the piece into the mover's own hand before
    // playArenaMove passes it on.
    if (b.holdingCount(mover, t) >= maxHandCount) return false;
    return !partnerBoard || partnerBoard->holdingCount(otherColor(mover), t) < maxHandCount;
}

PieceType playArenaMove(Board& b, Move m, Board* partnerBoard) {
    // The piece and the mover are read first, since makeMove changes the board they are read from.
    const PieceType t = capturedForHand(b, m);
    const Color mover = b.sideToMove;
    b.makeMove(m);
    if (t != noPiece && partnerBoard) {
        // Takes back the piece that makeMove has just put into the mover's hand.
        b.setHoldingCount(mover, t, b.holdingCount(mover, t) - 1);
        partnerBoard->addToHoldings(otherColor(mover), t, UpdateKey::yes);
    }
    return t;
}

std::string sanText(Board& b, Move m) {
    std::string text;
    const Square from = fromSquare(m), to = toSquare(m);
    const PieceType piece = movedPiece(m);
    if (isDrop(m)) {
        text = std::string(1, pieceToChar(piece)) + "@";
    } else if (piece == king && (to == from + 16 || to == from - 16)) {
        // A king moves 16 squares in the numbering, two files, only when castling; the higher
        // target is the king's side.
        text = to > from ? "O-O" : "O-O-O";
    } else {
        const bool capture = capturedForHand(b, m) != noPiece;
        if (piece == pawn) {
            if (capture) text = std::string(1, squareFile(from)) + "x";
        } else {
            text = pieceToChar(piece);
            // Name the file, else the rank, else both, of the one among the
            // same pieces that reach the square.
            Move moves[moveListSize];
            // Legal moves only, so a pinned piece that could otherwise reach the square forces no
            // extra letter.
            const int count = legalMoves(b, moves);
            bool rival = false, sameFile = false, sameRank = false;
            for (int i = 0; i < count; ++i) {
                const Move other = moves[i];
                if (other == m || isDrop(other) || movedPiece(other) != piece || toSquare(other) != to) continue;
                rival = true;
                sameFile |= fileOf(fromSquare(other)) == fileOf(from);
                sameRank |= rankOf(fromSquare(other)) == rankOf(from);
            }
            // Knights on b1 and f3 that both reach d2 give "Nbd2". Rooks on a1 and a5 that both
            // reach a3 share the file, so the rank is used: "R1a3". With rivals on both the same
            // file and the same rank, both are written.
            if (rival && (!sameFile || sameRank)) text += squareFile(from);
            if (rival && sameFile) text += squareRank(from);
            if (capture) text += "x";
        }
    }
    if (text.compare(0, 2, "O-") != 0) {
        text += squareFile(to);
        text += squareRank(to);
    }
    if (promotionOf(m) != noPiece) text += std::string("=") + pieceToChar(promotionOf(m));
    // Check can only be seen after the move, so it is made and taken back, leaving the board as it
    // was. No piece is passed to a partner here.
    b.makeMove(m);
    if (b.inCheck(b.sideToMove)) text += isCheckmate(b) ? "#" : "+";
    b.unmakeMove();
    return text;
}

std::string holdingText(const Board& b) {
    std::string text;
    for (Color c : {white, black}) {
        text += c == white ? "[" : " [";
        for (PieceType t : handOrder) text.append(size_t(b.holdingCount(c, t)), pieceToChar(t));
        text += "]";
    }
    return text;
}

