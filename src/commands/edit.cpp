// The old protocol's way to set up a position: "edit", then "#" (clear the
// board), "c" (place the other colour from now on), placements such as
// "Pa4" or "xa4" (empty the square), and "." to leave. The position is then
// taken as "setboard" takes one, with the side to move as it was; the
// hands arrive by "holding" afterwards.
#include <cctype>
#include <cstdio>
#include <cstring>

#include "board/board.h"
#include "commands/words.h"
#include "common/flags.h"
#include "game/game.h"
#include "notation/notation.h"

namespace {

struct EditState {
    bool editing = false;
    Color placing = white;
    char square[64];  // FEN letters, ' ' for an empty square
    // An edited position is the game's, and gameMoveSerial() when it began.
    bool done = false;
    uint32_t doneAtMove = 0;
};
EditState edit;

// "Pa4" or "xa4": a piece letter (x for none), a file and a rank.
bool readPlacement(const char* word, char& letter, Square& s) {
    if (std::strlen(word) != 3) return false;
    const char file = char(std::tolower((unsigned char)word[1])), rank = word[2];
    if (file < 'a' || file > 'h' || rank < '1' || rank > '8') return false;
    s = squareAt(file - 'a', rank - '1');
    if (word[0] == 'x' || word[0] == 'X') {
        letter = ' ';
        return true;
    }
    const PieceType t = charToPiece(word[0]);
    if (t == noPiece) return false;
    const char upper = pieceToChar(t);
    letter = edit.placing == white ? upper : char(std::tolower((unsigned char)upper));
    return true;
}

// The edited position as "setboard" reads it; castling rights are kept
// where king and rook stand at home.
void finishEdit() {
    edit.editing = false;
    char line[commandTextSize] = "setboard ";
    size_t at = std::strlen(line);
    for (int rank = 7; rank >= 0; --rank) {
        int empty = 0;
        for (int file = 0; file < 8; ++file) {
            const char c = edit.square[squareAt(file, rank)];
            if (c == ' ') {
                ++empty;
                continue;
            }
            if (empty) line[at++] = char('0' + empty);
            empty = 0;
            line[at++] = c;
        }
        if (empty) line[at++] = char('0' + empty);
        if (rank) line[at++] = '/';
    }
    std::snprintf(line + at, sizeof line - at, " %c KQkq - 0 1", gameBoard.sideToMove == white ? 'w' : 'b');
    CommandWords words;
    splitWords(line, words);
    setboardCommand(words, line);
    // A refused position leaves the old game, whose hands are the engine's.
    edit.done = !gameControl.positionRefused;
    edit.doneAtMove = gameMoveSerial();
}

}  // namespace

void editCommand(const CommandWords&, const char*) {
    edit.editing = true;
    edit.placing = white;
    for (Square s = 0; s < 64; ++s) {
        const PieceType t = gameBoard.pieceOn(s);
        char c = ' ';
        if (t != noPiece) {
            c = pieceToChar(t);
            if (gameBoard.colorBits[black] & squareBit(s)) c = char(std::tolower((unsigned char)c));
        }
        edit.square[s] = c;
    }
}

bool editedPositionUnmoved() {
    return edit.done && edit.doneAtMove == gameMoveSerial();
}

void forgetEditedPosition() { edit.done = false; }

bool editLine(const CommandWords& words) {
    if (!edit.editing) return false;
    const char* word = words.word[0];
    if (!std::strcmp(word, "#")) {
        std::memset(edit.square, ' ', sizeof edit.square);
    } else if (!std::strcmp(word, "c") || !std::strcmp(word, "C")) {
        edit.placing = otherColor(edit.placing);
    } else if (!std::strcmp(word, ".")) {
        finishEdit();
    } else {
        char letter;
        Square s;
        if (!readPlacement(word, letter, s)) return false;
        edit.square[s] = letter;
    }
    return true;
}
