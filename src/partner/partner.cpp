// The partner's tells and what they change.
#include <strings.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "board/board.h"
#include "common/flags.h"
#include "io/io.h"
#include "notation/notation.h"
#include "partner/partner.h"

namespace {

bool isWord(const char* word, const char* expected) { return !strcasecmp(word, expected); }

constexpr int everyPiece = (1 << pawn) | (1 << knight) | (1 << bishop) | (1 << rook) | (1 << queen);

// What the engine has already said on its own this game: partners that are
// programs answer such lines too, and two of them must not talk for ever.
struct Talk {
    static constexpr int maxWords = 16;
    static constexpr int wordSize = 24;
    bool greeted = false;
    // The first words of the tells already answered with an apology.
    char apologisedFor[maxWords][wordSize] = {};
    int apologies = 0;
};
Talk talk;

// A greeting whatever its punctuation: "Hi.", "Hello!", "Greetings.".
bool isGreeting(const char* word) {
    char bare[Talk::wordSize];
    size_t n = 0;
    for (; word[n] && n + 1 < sizeof bare; ++n) bare[n] = word[n];
    if (word[n]) return false;
    while (n > 0 && std::strchr(".!,", bare[n - 1])) --n;
    bare[n] = 0;
    for (const char* greeting : {"hi", "hello", "hiya", "hey", "greetings", "howdy"})
        if (isWord(bare, greeting)) return true;
    return false;
}

bool containsNoCase(const char* text, const char* part) {
    const size_t n = std::strlen(part);
    for (; *text; ++text)
        if (!strncasecmp(text, part, n)) return true;
    return false;
}

int wordCount(const char* text) {
    int count = 0;
    for (const char* p = text; *p;) {
        while (*p && std::isspace(static_cast<unsigned char>(*p))) ++p;
        if (!*p) break;
        ++count;
        while (*p && !std::isspace(static_cast<unsigned char>(*p))) ++p;
    }
    return count;
}

// A tell that reads like another program's own line or like talk between
// people, rather than a command that went wrong: it gets no apology.
constexpr int maxCommandWords = 3;
bool isTalk(const char* first, const char* tell) {
    if (!std::isalpha(static_cast<unsigned char>(first[0]))) return true;  // "---trades", "(Sorry)", nothing
    const char last = first[std::strlen(first) - 1];
    if (std::strchr(".!,:", last)) return true;  // the first word of a sentence
    if (containsNoCase(tell, "sorry") || containsNoCase(tell, "ok,")) return true;
    return wordCount(tell) > maxCommandWords;
}

bool alreadyApologisedFor(const char* word) {
    for (int i = 0; i < talk.apologies; ++i)
        if (isWord(talk.apologisedFor[i], word)) return true;
    return false;
}

// The piece type a partner's word names: a letter or a name, one or more
// ("n", "Knight", "horses"); noPiece for any other word and for kings.
PieceType pieceWord(const char* word) {
    if (word[0] && !word[1]) {
        const PieceType t = charToPiece(word[0]);
        return t == king ? noPiece : t;
    }
    struct Name {
        const char* name;
        PieceType type;
    };
    static constexpr Name names[] = {
        {"pawn", pawn},     {"pawns", pawn},     {"knight", knight}, {"knights", knight},
        {"horse", knight},  {"horses", knight},  {"bishop", bishop}, {"bishops", bishop},
        {"rook", rook},     {"rooks", rook},     {"queen", queen},   {"queens", queen},
    };
    for (const Name& n : names)
        if (isWord(word, n.name)) return n.type;
    return noPiece;
}

// "need a rook", "no q": the piece word comes second, or third after an
// article.
PieceType toldPiece(const char* second, const char* third) {
    for (const char* article : {"a", "an", "any", "some", "more", "another"})
        if (isWord(second, article)) return pieceWord(third);
    return pieceWord(second);
}

// Each of these tells ends a wait for pieces: the engine thinks again.
void stopSitting() {
    partnership.engineSitting = partnership.sittingTellSent = 0;
    partnership.sittingWake = 1;
}

}  // namespace

int partnerTell(const char* word, const char* second, const char* third) {
    if (isWord(word, "help")) {
        partnerHelp(second);
        return tellAnswered;
    }
    // Crazyhouse has no partner to wait for; only help is answered.
    if (gameControl.crazyhouseMode && gameControl.gameInProgress) return tellAnswered;

    // "move e2e4" as other programs say it, or the move alone.
    const bool moveWord = isWord(word, "move");
    const Move told = textToMove(gameBoard, moveWord ? second : word);
    if (isMove(told)) {
        // Stored unchecked: a told move only ends thinking's wait, once it
        // is legal on the game board, and the engine still plays its own move.
        partnership.partnerMove = int(told);
        searchControl.moveNow = 1;
        stopSitting();
        searchControl.stopSearch = 1;
        return tellHandled;
    }
    if (isWord(word, "sitting") || isWord(word, "frozen")) {
        partnership.partnerSitting = 1;
        stopSitting();
        return tellHandled;
    }
    if (isWord(word, "sit")) {
        partnership.engineSitting = 1;
        output("tellics ptell sitting\n");
        return tellHandled;
    }
    // "dead": the partner has no move until a piece comes, so none comes
    // from it, and it wants ours quickly.
    if (isWord(word, "dead")) {
        partnership.partnerSitting = partnership.partnerAskedFast = 1;
        stopSitting();
        return tellHandled;
    }
    if (isWord(word, "fast") || isWord(word, "slow") || isWord(word, "x")) {
        partnership.partnerAskedFast = isWord(word, "fast");
        return tellHandled;
    }
    if (isWord(word, "go") || moveWord) {
        partnership.partnerSaidGo = 1;
        stopSitting();
        requestStop();
        return tellHandled;
    }
    if (isWord(word, "flag")) {
        output("tellics flag\n");
        return tellHandled;
    }
    // "trade": every capture's piece is welcome on the partner's board;
    // "don't trade" (or "no trades"): every piece lost goes to its opponent.
    const bool trade = isWord(word, "trade");
    const bool dontTrade = ((isWord(word, "don't") || isWord(word, "dont")) && isWord(second, "trade")) ||
                           (isWord(word, "no") && isWord(second, "trades"));
    if (trade || dontTrade) {
        partnership.partnerNeeds = trade ? everyPiece : 0;
        partnership.partnerRefuses = trade ? 0 : everyPiece;
        return tellHandled;
    }
    if (isWord(word, "need") || isWord(word, "no")) {
        const PieceType piece = toldPiece(second, third);
        if (piece == noPiece) return tellUnknown;
        const int bit = 1 << piece;
        int& set = isWord(word, "need") ? partnership.partnerNeeds : partnership.partnerRefuses;
        int& other = isWord(word, "need") ? partnership.partnerRefuses : partnership.partnerNeeds;
        set |= bit;
        other &= ~bit;
        return tellHandled;
    }
    if (isWord(word, "cancel")) {
        partnership.partnerSitting = 0;
        partnership.partnerNeeds = partnership.partnerRefuses = 0;
        stopSitting();
        return tellHandled;
    }
    if (isWord(word, "abort")) {
        output("tellics abort\n");
        return tellHandled;
    }
    if (isGreeting(word)) {
        // Greeted back once: the partner's answer to it is a greeting too.
        if (!talk.greeted) output("tellics ptell hi!\n");
        talk.greeted = true;
        return tellAnswered;
    }
    return tellUnknown;
}

void notePieceSent(const Board& b, Move m) {
    if (isDrop(m) || b.mailbox[toSquare(m)] == noPiece) return;
    // A promoted piece reaches the partner's hand as the pawn it was.
    const PieceType sent = (b.promotedBits & squareBit(toSquare(m))) ? pawn : PieceType(b.mailbox[toSquare(m)]);
    partnership.partnerNeeds &= ~(1 << sent);
}

void answerUnknownTell(const char* tell) {
    char first[Talk::wordSize] = "", second[Talk::wordSize] = "";
    std::sscanf(tell, "%23s %23s", first, second);
    if (isTalk(first, tell) || alreadyApologisedFor(first)) return;
    // Full, the list stops apologies for new words rather than forget old ones.
    if (talk.apologies == Talk::maxWords) return;
    std::snprintf(talk.apologisedFor[talk.apologies++], Talk::wordSize, "%s", first);
    // The words go back as every refused text does: escapes and bells in a
    // tell must not reach the server's or the interface's terminal.
    char firstEcho[echoBufferSize], secondEcho[echoBufferSize];
    outputf("tellics ptell Sorry, I didn't understand %s %s\n", echoText(first, firstEcho),
            echoText(second, secondEcho));
}

void forgetPartnerTalk() { talk = Talk{}; }
