/*
 * Brings a board into a wanted position by one of three routes: legal moves from the start, pieces
 * placed by hand, or a FEN. Each route rests on startGame, which builds the shared tables on first
 * use and sets both the board's rules and the global crazyhouseMode; playLegalMoves leaves that
 * call to its caller.
 */
#include "support/positions.h"

#include <sstream>
#include <vector>

#include "board/bittables.h"
#include "board/position.h"
#include "board/values.h"
#include "common/flags.h"
#include "game/game.h"
#include "movegen/movegen.h"
#include "notation/notation.h"

void initEngineTables() {
    static bool done = false;
    if (done) return;
    done = true;
    initBitTables();
    buildPieceSquareTables();
}

void startGame(Board& b, bool bughouse) {
    initEngineTables();
    startNewGame(b);
    if (bughouse) b.useBughouseRules();
    else b.useCrazyhouseRules();
    gameControl.crazyhouseMode = bughouse ? 0 : 1;
}

std::string playLegalMoves(Board& b, const std::string& moves) {
    std::istringstream in(moves);
    std::string text;
    while (in >> text) {
        Move m = textToMove(b, text.c_str());
        // Unreadable and illegal texts both end here; the moves before the offending one stay
        // played on the board.
        if (!isLegalMove(b, m)) return text;
        b.makeMove(m);
    }
    return "";
}

void setupPosition(Board& b, const std::string& pieces, Color toMove, bool bughouse) {
    startGame(b, bughouse);
    for (Square s = 0; s < 64; ++s) {
        PieceType t = b.mailbox[s];
        // The colour is read from the occupancy set before removePiece runs; a square not in
        // White's set must be Black's, as the mailbox says it is occupied.
        if (t && t != king)
            b.removePiece((b.colorBits[white] >> s) & 1 ? white : black, t, s, UpdateKey::yes, UpdateAttacks::yes);
    }
    // Kings first, so that no piece lands on a king's starting square before it has left.
    for (int pass = 0; pass < 2; ++pass) {
        std::istringstream in(pieces);
        std::string word;
        while (in >> word) {
            // Words of any other length are skipped without a report, so "e4" places nothing.
            if (word.size() != 3) continue;
            Color c = (word[0] >= 'A' && word[0] <= 'Z') ? white : black;
            PieceType t = charToPiece(word[0]);
            Square s = squareAt(word[1] - 'a', word[2] - '1');
            if ((t == king) != (pass == 0)) continue;
            if (t != king) {
                b.placePiece(c, t, s, UpdateKey::yes, UpdateAttacks::yes);
            } else if (b.kingSquare[c] != s) {
                b.movePiece(c, king, b.kingSquare[c], s, UpdateKey::yes, UpdateAttacks::yes);
                b.kingSquare[c] = s;
            }
        }
    }
    for (auto& side : b.castleRights) side[0] = side[1] = 0;
    b.setSideToMove(toMove);
}

std::vector<std::string> moveTexts(const Move* moves, int count) {
    std::vector<std::string> texts;
    char text[8];
    for (int i = 0; i < count; ++i) {
        moveToText(moves[i], text);
        texts.push_back(text);
    }
    return texts;
}

std::string movesText(const Move* moves, int count) {
    std::string all;
    for (const auto& t : moveTexts(moves, count)) all += (all.empty() ? "" : " ") + t;
    return all;
}

bool setFen(Board& b, const std::string& fen, bool bughouse) {
    std::istringstream in(fen);
    std::vector<std::string> fields;
    for (std::string f; in >> f;) fields.push_back(f);
    std::vector<const char*> texts;
    // The pointers borrow from the strings in fields, so they are taken only once that vector has
    // stopped growing.
    for (const auto& f : fields) texts.push_back(f.c_str());
    PositionSetup setup;
    // A true result from readFen means failure; returning before startGame leaves the board as it
    // was.
    if (readFen(texts.data(), int(texts.size()), setup)) return false;
    startGame(b, bughouse);
    setUpPosition(b, setup);
    return true;
}
