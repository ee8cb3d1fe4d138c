// Move text: coordinates and drops are written; coordinates, drops,
// castling and standard algebraic notation are read.
#include "notation/notation.h"

#include <strings.h>

#include <cstring>

#include "io/io.h"
#include "movegen/movegen.h"

namespace {

// Indexed by piece type, so the order must follow the numbering of the types; index 0 is a blank.
constexpr const char* pieceLetters = " PRNBQK";

bool isFileLetter(char c) { return c >= 'a' && c <= 'h'; }
bool isRankDigit(char c) { return c >= '1' && c <= '8'; }
bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Writes no terminator; the caller adds it.
void writeSquare(Square s, char* text) {
    text[0] = char('a' + fileOf(s));
    text[1] = char('1' + rankOf(s));
}

}  // namespace

// The range test keeps the index within the letters; anything else is reported and gives a space.
char pieceToChar(PieceType t) {
    if (t >= pawn && t <= king) return pieceLetters[t];
    output("Bad piece in pieceToChar()\n");
    return ' ';
}

char colorToChar(Color c) {
    if (c == white) return 'W';
    if (c == black) return 'B';
    output("Bad color in colorToChar()\n");
    return ' ';
}

PieceType charToPiece(char c) {
    switch (c) {
        case 'P': case 'p': return pawn;
        case 'R': case 'r': return rook;
        case 'N': case 'n': return knight;
        case 'B': case 'b': return bishop;
        case 'Q': case 'q': return queen;
        case 'K': case 'k': return king;
        default: return noPiece;
    }
}

// The buffer needs room for six characters: "e7e8Q" and the terminator.
void moveToText(Move m, char* text) {
    const Square from = fromSquare(m), to = toSquare(m);
    if (from == dropSquare) {
        text[0] = pieceToChar(movedPiece(m));
        text[1] = '@';
        writeSquare(to, text + 2);
        text[4] = 0;
        return;
    }
    // Words whose squares are off the board give an empty text.
    if (from >= 64 || to >= 64) {
        text[0] = 0;
        return;
    }
    writeSquare(from, text);
    writeSquare(to, text + 2);
    // Pawn and king "promotions" never occur among legal moves; they are
    // written with their letters all the same, anything larger without one.
    PieceType promotion = promotionOf(m);
    if (promotion >= pawn && promotion <= king) {
        text[4] = pieceLetters[promotion];
        text[5] = 0;
    } else {
        text[4] = 0;
    }
}

Move parseCoordinateMove(const Board& b, const char* text) {
    // A zero-padded copy, so that short texts read as NUL past their end.
    char t[8] = {};
    // At most seven characters are copied, so the last one stays NUL.
    std::memcpy(t, text, strnlen(text, sizeof t - 1));
    // Squares are file * 8 + rank: e1 is 4 * 8 + 0 = 32 and e8 is 39.
    const bool kingOnE1 = b.mailbox[32] == king, kingOnE8 = b.mailbox[39] == king;
    const bool whiteToMove = b.sideToMove == white;

    // Queen side is tested first, because "0-0-0" also begins with "0-0". The king must stand on
    // its square for "e1c1" to mean castling; a rook making that move is read as an ordinary one.
    if (!std::strncmp(t, "0-0-0", 5) || !std::strncmp(t, "o-o-o", 5) || !std::strncmp(t, "O-O-O", 5) ||
        (kingOnE1 && !strncasecmp(t, "e1c1", 4)) || (kingOnE8 && !strncasecmp(t, "e8c8", 4)))
        return whiteToMove ? whiteQueenSideCastle : blackQueenSideCastle;
    if (!std::strncmp(t, "0-0", 3) || !std::strncmp(t, "o-o", 3) || !std::strncmp(t, "O-O", 3) ||
        (kingOnE1 && !strncasecmp(t, "e1g1", 4)) || (kingOnE8 && !strncasecmp(t, "e8g8", 4)))
        return whiteToMove ? whiteKingSideCastle : blackKingSideCastle;

    if (!isFileLetter(t[2]) || !isRankDigit(t[3])) return noMove;
    const Square to = squareAt(t[2] - 'a', t[3] - '1');
    if (t[1] == '@') {
        PieceType piece = charToPiece(t[0]);
        return piece ? makeDrop(piece, to) : noMove;
    }
    if (!isFileLetter(t[0]) || !isRankDigit(t[1])) return noMove;
    const Square from = squareAt(t[0] - 'a', t[1] - '1');
    PieceType promotion = 0;
    // Takes "e7e8q" as well as "e7e8=Q". Other characters after the target, such as "+", are
    // ignored.
    if (isLetter(t[4]) || t[4] == '=') {
        promotion = charToPiece(t[4] == '=' ? t[5] : t[4]);
        if (!promotion) return noMove;
    }
    // Legality is not checked here; isLegalMove does that by looking for the word in the legal
    // list.
    return makeMoveWord(from, to, b.mailbox[from], promotion);
}

// A text that reads as coordinates is returned without a legality check, while algebraic notation
// is matched against the legal moves. An unreadable, unmatched or ambiguous text gives noMove.
Move textToMove(Board& b, const char* text) {
    Move coordinate = parseCoordinateMove(b, text);
    if (isMove(coordinate)) return coordinate;

    // Standard algebraic notation, read from the end towards the start. The
    // legal moves are generated only once the text has been read.
    Move legal[moveListSize];
    int i = int(std::strlen(text)) - 1;
    if (i < 0) return noMove;
    while (text[i] == '+' || text[i] == '#') {
        if (--i <= 0) return noMove;
    }
    PieceType promotion = 0;
    // In "e8=Q" the index goes from the "Q" at 3 to the "8" at 1, where the target is read.
    if (i >= 1 && text[i - 1] == '=') {
        promotion = charToPiece(text[i]);
        if (!promotion) return noMove;
        i -= 2;
        if (i < 0) return noMove;
    }
    // Stays -1 when the rank is left out, as in the short pawn capture "ed".
    int targetRank = -1;
    if (text[i] >= '0' && text[i] <= '9') {
        if (text[i] == '0' || text[i] == '9') return noMove;
        targetRank = text[i] - '1';
        if (--i < 0) return noMove;
    }
    if (!isFileLetter(text[i])) return noMove;
    const int targetFile = text[i] - 'a';

    if (i == 0) {
        // A pawn push: e4, or e8=Q.
        if (targetRank < 0) return noMove;
        const Square to = squareAt(targetFile, targetRank);
        if (b.mailbox[to]) return noMove;
        const int count = legalMoves(b, legal);
        for (int k = 0; k < count; ++k) {
            Move m = legal[k];
            // Drops are excluded, so "e4" does not pick a pawn drop on that square.
            if (toSquare(m) == to && movedPiece(m) == pawn && promotionOf(m) == promotion && !isDrop(m)) return m;
        }
        return noMove;
    }
    --i;
    bool enPassant = false;
    if (text[i] == 'x' || text[i] == 'X') {
        if (targetRank < 0) return noMove;
        const Square to = squareAt(targetFile, targetRank);
        if (!b.mailbox[to]) {
            // A capture on an empty square can only be en passant, and the flag then rules out a
            // piece letter below.
            if (to != b.epSquare) return noMove;
            enPassant = true;
        }
        if (--i < 0) return noMove;
    }
    int fromRank = -1, fromFile = -1;
    // Reading backwards, the origin's rank comes before its file: "Nb1d2" gives rank 1, then file
    // b, and leaves the "N" at index 0.
    if (isRankDigit(text[i])) {
        if (i == 0) return noMove;
        fromRank = text[i] - '1';
        --i;
    }
    // A small "b" is taken as a file, so "bxc3" is a pawn capture and "Bxc3" a bishop's.
    if (isFileLetter(text[i])) {
        fromFile = text[i] - 'a';
        --i;
    }
    PieceType piece;
    // One character left must be the piece letter, none left means a pawn, and more than one is an
    // error. A piece move needs the full target square, so "Nf" is refused.
    if (i == 0 && targetRank >= 0 && !enPassant) {
        piece = charToPiece(text[0]);
        if (!piece) return noMove;
    } else if (i < 0) {
        piece = pawn;
    } else {
        return noMove;
    }

    Move found = noMove;
    const int count = legalMoves(b, legal);
    for (int k = 0; k < count; ++k) {
        Move m = legal[k];
        const Square from = fromSquare(m), to = toSquare(m);
        if (isDrop(m) || movedPiece(m) != piece || promotionOf(m) != promotion) continue;
        if (fileOf(to) != targetFile || (targetRank >= 0 && rankOf(to) != targetRank)) continue;
        if ((fromRank >= 0 && rankOf(from) != fromRank) || (fromFile >= 0 && fileOf(from) != fromFile)) continue;
        // The search goes on after a match to find a second one: with knights on b1 and f3 both
        // able to reach d2, "Nd2" is refused and "Nbd2" is accepted.
        if (isMove(found)) return noMove;  // ambiguous
        found = m;
    }
    return found;
}

// Judges the text alone, without a board, so a text that passes need not be a possible move.
bool hasMoveShape(const char* text) {
    // A zero-padded copy without the check, mate and comment marks.
    char t[12] = {};
    size_t n = strnlen(text, sizeof t);
    // Twelve or more characters are refused, which also leaves room for the terminator in the
    // copy.
    if (n == sizeof t) return false;
    while (n > 0 && std::strchr("+#!?", text[n - 1])) --n;
    std::memcpy(t, text, n);
    for (const char* castling : {"O-O", "O-O-O", "0-0", "0-0-0", "o-o", "o-o-o"})
        if (!std::strcmp(t, castling)) return true;
    if (t[1] == '@') return charToPiece(t[0]) && isFileLetter(t[2]) && isRankDigit(t[3]) && !t[4];
    // strchr also finds the terminator, so the second test keeps an empty text from counting as a
    // piece letter.
    size_t i = std::strchr("KQRBN", t[0]) && t[0] ? 1 : 0;
    // The origin, or part of it, then the target; or the target alone.
    size_t j = i;
    // First tries an origin before the target. For "Nf3" this uses up "f3" and finds no target
    // after it, so the fallback reads "f3" again as the target.
    if (isFileLetter(t[j])) ++j;
    if (isRankDigit(t[j])) ++j;
    if (t[j] == 'x' || t[j] == 'X' || t[j] == '-') ++j;
    if (isFileLetter(t[j]) && isRankDigit(t[j + 1])) {
        j += 2;
    } else {
        if (!isFileLetter(t[i]) || !isRankDigit(t[i + 1])) return false;
        j = i + 2;
    }
    if (t[j] == '=') ++j;
    if (t[j] && std::strchr("QRBNqrbn", t[j])) ++j;
    // Characters left over mean that the text is no move.
    return !t[j];
}
