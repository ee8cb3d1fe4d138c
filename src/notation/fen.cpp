// Reading a position from a FEN, with the hands and promoted pieces of the
// drop variants.
#include <cctype>
#include <cstring>

#include "board/position.h"
#include "notation/notation.h"

namespace {

// Refused positions are tried out here, never on a board that is in use.
Board trialBoard;

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isUpper(char c) { return c >= 'A' && c <= 'Z'; }

// Hand letters, "-" for an empty hand; stops at the end or at `end`.
const char* readHand(const char* text, char end, PositionSetup& p) {
    // "-" counts as an empty hand only when the closing character follows at once, so "-P" is
    // refused by the letter test below.
    if (text[0] == '-' && text[1] == end) return nullptr;
    for (; *text != end; ++text) {
        // Reached only when `end` is "]": with 0 as the end, the loop condition has already
        // stopped at the terminator.
        if (!*text) return "the hand has no closing \"]\"";
        const PieceType t = charToPiece(*text);
        if (t == noPiece) return "a hand holds only the letters PNBRQ and pnbrq";
        if (t == king) return "a king cannot be in hand";
        int& count = p.hand[isUpper(*text) ? white : black][t];
        // The count is raised before the test, so maxHandCount itself is still accepted.
        if (++count > maxHandCount) return "a hand holds more than 16 pieces of a kind";
    }
    return nullptr;
}

// Ranks 8 to 1, then the hands as "[...]" or as a ninth field.
const char* readBoard(const char* text, PositionSetup& p) {
    // `file` counts the squares already filled on the current rank, so it is 8 when the rank is
    // complete.
    int rank = 7, file = 0;
    bool afterPiece = false;
    for (const char* c = text; *c; ++c) {
        if (*c == '/' || *c == '[') {
            if (file != 8) return "a rank of the board does not hold eight squares";
            if (*c == '[' && rank != 0) return "the hand \"[...]\" follows the last rank";
            if (*c == '/' && rank > 0) {
                --rank;
                file = 0;
                afterPiece = false;
                continue;
            }
            // On the last rank a slash opens the hand, which then runs to the end of the text.
            if (*c == '/') return readHand(c + 1, 0, p);
            if (const char* fault = readHand(c + 1, ']', p)) return fault;
            // readHand has succeeded, so a "]" exists and strchr cannot return null here.
            return std::strchr(c + 1, ']')[1] ? "nothing may follow the hand" : nullptr;
        }
        if (*c == '~') {
            // The piece has already advanced `file`, so its square is one back. At the start of a
            // rank that square is off the board, and testing afterPiece first keeps it from being
            // read.
            const Square s = squareAt(file - 1, rank);
            if (!afterPiece || p.piece[s] == pawn || p.piece[s] == king)
                return "\"~\" follows only a piece that can come from promotion";
            p.promoted |= squareBit(s);
            // Cleared so that a second "~" after the same piece is refused.
            afterPiece = false;
            continue;
        }
        if (*c >= '1' && *c <= '8') {
            file += *c - '0';
            if (file > 8) return "a rank of the board holds more than eight squares";
            afterPiece = false;
            continue;
        }
        const PieceType t = charToPiece(*c);
        if (t == noPiece) return "the board holds only the letters PNBRQK and pnbrqk, digits, \"/\" and \"~\"";
        // Tested before the square is computed, so a ninth piece is not written into another
        // square.
        if (file >= 8) return "a rank of the board holds more than eight squares";
        const Square s = squareAt(file++, rank);
        p.piece[s] = t;
        p.color[s] = isUpper(*c) ? white : black;
        afterPiece = true;
    }
    // Reached only when no hand was given, which leaves both hands empty.
    if (rank != 0 || file != 8) return "the board needs eight ranks of eight squares";
    return nullptr;
}

const char* readCastling(const char* text, PositionSetup& p) {
    if (!std::strcmp(text, "-")) return nullptr;
    // The outer rooks' files stand for Q and K as well.
    constexpr const char* letters = "QKqkAHah";
    for (const char* c = text; *c; ++c) {
        const char* at = std::strchr(letters, *c);
        if (!at) return "the castling rights are \"-\" or letters of KQkq";
        // Both halves of the letters map to the same four rights: "h" is at 7, 7 % 4 is 3, and
        // [1][1] is Black's king side, the same as "k".
        const int index = int(at - letters) % 4;
        uint8_t& right = p.castleRights[index / 2][index % 2];
        // Naming one right by both of its letters, as in "KH", counts as a repeat.
        if (right) return "a castling right is named twice";
        right = 1;
    }
    return nullptr;
}

const char* readEpSquare(const char* text, PositionSetup& p) {
    p.epSquare = noEpSquare;
    if (!std::strcmp(text, "-")) return nullptr;
    // The pawn that moved belongs to the other side: with White to move, Black's e7-e5 has just
    // passed e6.
    const char passedRank = p.sideToMove == white ? '6' : '3';
    if (text[0] < 'a' || text[0] > 'h' || text[1] != passedRank || text[2])
        return "the en-passant square is \"-\" or a square behind a pawn that just made a double step";
    p.epSquare = squareAt(text[0] - 'a', text[1] - '1');
    return nullptr;
}

// Nine digits at most keep the number below 2^31. The clocks are only checked; their values are
// not stored in the setup.
bool isClock(const char* text) {
    const size_t length = std::strlen(text);
    if (length == 0 || length > 9) return false;
    for (const char* c = text; *c; ++c)
        if (!isDigit(*c)) return false;
    return true;
}

// The counts run first, so the trial board is only set up with one king a side. The board is
// shared, so two calls must not run at the same time.
const char* checkLegality(const PositionSetup& p) {
    int kings[2] = {0, 0};
    for (Square s = 0; s < 64; ++s) {
        if (p.piece[s] == king) ++kings[p.color[s]];
        // The pawn shifts rely on this: one step up from e8 (39) would be 40, which is f1.
        if (p.piece[s] == pawn && (rankOf(s) == 0 || rankOf(s) == 7)) return "a pawn stands on the first or last rank";
    }
    if (kings[white] != 1 || kings[black] != 1) return "each side needs exactly one king";
    trialBoard.useCrazyhouseRules();
    setUpPosition(trialBoard, p);
    // Such a position would let the side to move capture the king.
    if (trialBoard.inCheck(otherColor(p.sideToMove))) return "the side not to move is in check";
    return nullptr;
}

}  // namespace

// Returns null on success, otherwise a message for the user; after a fault the setup may be partly
// filled. Fields after the sixth are ignored.
const char* readFen(const char* const* fields, int count, PositionSetup& setup) {
    // The readers only add to the hands, rights and promoted set, so these must start from zero.
    std::memset(&setup, 0, sizeof setup);
    setup.epSquare = noEpSquare;
    if (count < 4) return "a FEN needs the board, the side to move, castling rights and the en-passant square";
    if (const char* fault = readBoard(fields[0], setup)) return fault;
    if (!std::strcmp(fields[1], "w")) setup.sideToMove = white;
    else if (!std::strcmp(fields[1], "b")) setup.sideToMove = black;
    else return "the side to move is \"w\" or \"b\"";
    if (const char* fault = readCastling(fields[2], setup)) return fault;
    // Must come after the side to move is known, since that decides which rank is accepted.
    if (const char* fault = readEpSquare(fields[3], setup)) return fault;
    for (int i = 4; i < count && i < 6; ++i)
        if (!isClock(fields[i])) return "the move clocks are whole numbers";
    return checkLegality(setup);
}

// Counts board and hands together against the pieces that exist. Kings are left out of the
// comparison, as checkLegality has its own rule for them.
const char* checkReachable(const PositionSetup& p, bool bughouse) {
    // One set: 16 pawns, 4 each of knights, bishops and rooks, 2 queens.
    constexpr int inOneSet[7] = {0, 16, 4, 4, 4, 2, 2};
    static_assert(pawn == 1 && rook == 2 && knight == 3 && bishop == 4 && queen == 5 && king == 6,
                  "the set is indexed by piece type");
    int count[7] = {};
    for (Square s = 0; s < 64; ++s) {
        if (p.piece[s] == noPiece) continue;
        // A promoted piece uses up a pawn of the set: three queens, one of them marked "~", count
        // as two queens and one pawn.
        ++count[(p.promoted & squareBit(s)) ? pawn : p.piece[s]];
    }
    for (int t = pawn; t <= queen; ++t) count[t] += p.hand[white][t] + p.hand[black][t];
    const int sets = bughouse ? 2 : 1;
    for (int t = pawn; t <= queen; ++t)
        if (count[t] > inOneSet[t] * sets)
            return bughouse ? "more pieces of a kind than the two sets of bughouse hold"
                            : "more pieces of a kind than a crazyhouse set holds";
    return nullptr;
}

namespace {

// Differs from the numeric order of the piece types, where the rook comes second.
constexpr PieceType handOrder[] = {pawn, knight, bishop, rook, queen};

}  // namespace

// Letters are repeated for each piece held: two white pawns and a black knight give "[PPn]". Empty
// hands give "[]", which readHand accepts.
std::string handsText(const Board& b) {
    std::string text = "[";
    for (Color c : {white, black})
        for (PieceType t : handOrder)
            text.append(size_t(b.holdingCount(c, t)), c == white ? pieceToChar(t) : char(std::tolower(pieceToChar(t))));
    return text + "]";
}

std::string fenText(const Board& b, int fullMove) {
    std::string text;
    for (int rank = 7; rank >= 0; --rank) {
        int empty = 0;
        for (int file = 0; file < 8; ++file) {
            const Square s = squareAt(file, rank);
            const PieceType t = b.pieceOn(s);
            if (t == noPiece) {
                ++empty;
                continue;
            }
            // A run of empty squares is written before the piece that ends it. It is at most 8
            // long, so one digit is enough.
            if (empty) text += char('0' + empty);
            empty = 0;
            const char c = pieceToChar(t);
            text += (b.colorBits[white] & squareBit(s)) ? c : char(std::tolower(c));
            if (b.promotedBits & squareBit(s)) text += '~';
        }
        if (empty) text += char('0' + empty);
        if (rank) text += '/';
    }
    text += handsText(b) + (b.sideToMove == white ? " w " : " b ");
    const char* castling[2][2] = {{"Q", "K"}, {"q", "k"}};
    std::string rights;
    // King side is index 1 and is written first, which gives the usual order KQkq.
    for (Color c : {white, black})
        for (int side : {1, 0})
            if (b.castleRights[c][side]) rights += castling[c][side];
    text += rights.empty() ? "-" : rights;
    if (b.epSquare == noEpSquare) text += " -";
    else text += std::string(" ") + char('a' + fileOf(b.epSquare)) + char('1' + rankOf(b.epSquare));
    // The halfmove clock is written as 0, whatever was played before.
    return text + " 0 " + std::to_string(fullMove);
}
