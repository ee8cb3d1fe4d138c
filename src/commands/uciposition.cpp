// UCI positions: the start position or a FEN (hands in brackets or as a
// ninth field, "~" after promoted pieces) and the moves played from it, all
// tried on a board of their own before the game board takes them. It
// calls ucireply.cpp; uci.cpp calls it.
#include <cstring>

#include "board/board.h"
#include "board/position.h"
#include "commands/ucisession.h"
#include "common/flags.h"
#include "game/game.h"
#include "notation/notation.h"

namespace {

// A position is built here and becomes the game board's only when every
// part of it was sound.
Board trial;
// The last "position" was refused: the game board holds the one before it,
// which no "go" may search.
bool refused = false;

constexpr int fenFieldCount = 6;
// Longer than any FEN field with full hands, or any move.
constexpr int wordSize = 512;

// The next blank-separated word of text into word; false at the end. A
// word too long for it reads as "?", which nothing takes.
bool nextWord(const char*& text, char (&word)[wordSize]) {
    while (*text == ' ' || *text == '\t') ++text;
    if (!*text) return false;
    size_t length = 0;
    bool cut = false;
    while (*text && *text != ' ' && *text != '\t') {
        if (length + 1 < sizeof word) word[length++] = *text;
        else cut = true;
        ++text;
    }
    word[length] = 0;
    if (cut) std::strcpy(word, "?");
    return true;
}

void useRules(Board& b, bool bughouse) {
    if (bughouse) b.useBughouseRules();
    else b.useCrazyhouseRules();
}

}  // namespace

bool uciVariantIsBughouse() { return !gameControl.crazyhouseMode; }

bool uciPositionRefused() { return refused; }
void refuseUciPosition() { refused = true; }

void useUciVariant(bool bughouse) {
    setGameVariant(bughouse ? Variant::bughouse : Variant::crazyhouse);
    PositionSetup start;
    startingSetup(start);
    setUpPosition(gameBoard, start);
    refused = false;
}

void setUciPosition(const char* arguments) {
    const char* rest = arguments;
    char word[wordSize];
    PositionSetup setup;
    refused = true;
    if (!nextWord(rest, word)) {
        uciInfo("position needs startpos or fen");
        return;
    }
    bool haveWord = false;
    if (!std::strcmp(word, "startpos")) {
        startingSetup(setup);
        haveWord = nextWord(rest, word);
    } else if (!std::strcmp(word, "fen")) {
        char fields[fenFieldCount][wordSize];
        const char* fieldTexts[fenFieldCount];
        int count = 0;
        while ((haveWord = nextWord(rest, word)) && std::strcmp(word, "moves")) {
            if (count == fenFieldCount) {
                uciInfo("position fen: a FEN has at most six fields, \"%.40s\" is one too many", word);
                return;
            }
            std::memcpy(fields[count], word, sizeof word);
            fieldTexts[count] = fields[count];
            ++count;
        }
        if (const char* fault = readFen(fieldTexts, count, setup)) {
            uciInfo("position fen: %s", fault);
            return;
        }
    } else {
        uciInfo("position needs startpos or fen, not \"%.40s\"", word);
        return;
    }
    if (haveWord && std::strcmp(word, "moves")) {
        uciInfo("position: \"moves\" expected, not \"%.40s\"", word);
        return;
    }

    gameBoard.copyTo(trial);
    useRules(trial, uciVariantIsBughouse());
    setUpPosition(trial, setup);
    while (nextWord(rest, word)) {
        const Move m = parseCoordinateMove(trial, word);
        if (trial.ply >= maxLineGamePly) {
            uciInfo("position: the game is too long for the engine at \"%.40s\"", word);
            return;
        }
        if (!isLegalMove(trial, m)) {
            uciInfo("position: illegal move \"%.40s\"", word);
            return;
        }
        trial.makeMove(m);
    }
    trial.copyTo(gameBoard);
    refused = false;
}
