#include "testmodes/gamerecord.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "board/bittables.h"
#include "board/board.h"
#include "common/flags.h"
#include "game/game.h"
#include "movegen/movegen.h"
#include "io/io.h"
#include "notation/notation.h"

namespace {

void append(GameText& text, int& length, char c) {
    if (length < gameTextSize - 1) text[length++] = c;
    text[length] = 0;
}

// Appends the next whitespace-separated word; returns its last character,
// or EOF when the file ends before a word starts.
int appendWord(FILE* file, GameText& text, int& length) {
    int c;
    do c = std::getc(file);
    while (c != EOF && std::isspace(c));
    int last = EOF;
    while (c != EOF && !std::isspace(c)) {
        append(text, length, char(c));
        last = c;
        c = std::getc(file);
    }
    return last;
}

bool isResult(const char* text) {
    return !std::strcmp(text, "1-0") || !std::strcmp(text, "0-1") || !std::strcmp(text, "1/2-1/2");
}

// The board letter right after a move number's digits ("12A." is board A),
// or 0 for a token that is no move number.
char moveNumberBoard(const char* text) {
    char* after = nullptr;
    std::strtol(text, &after, 10);
    if (after == text) return 0;
    return char(std::toupper((unsigned char)*after));
}

// Board B of a bughouse record, beside the game board's board A.
Board boardB;

// The piece a move takes, as it goes to a hand: a promoted piece as a pawn.
PieceType takenPiece(const Board& b, Move m) {
    if (isDrop(m)) return noPiece;
    const Square to = toSquare(m);
    if (movedPiece(m) == pawn && to == b.epSquare) return pawn;
    const PieceType taken = b.pieceOn(to);
    if (taken != noPiece && (b.promotedBits & bitMask[to])) return pawn;
    return taken;
}

// Board B keeps its promoted pieces as the game board does in bughouse.
void followPromotions(Board& b, Move m) {
    const Square from = fromSquare(m), to = toSquare(m);
    b.promotedBits &= ~bitMask[to];
    if (b.promotedBits & bitMask[from]) {
        b.promotedBits &= ~bitMask[from];
        b.promotedBits |= bitMask[to];
    }
    if (promotionOf(m) != noPiece) b.promotedBits |= bitMask[to];
}

// A captured piece goes to the capturer's partner: the other colour on the
// other board.
void passToPartner(Board& other, Color capturer, PieceType taken) {
    if (taken == noPiece) return;
    const Color partner = otherColor(capturer);
    if (other.holdingCount(partner, taken) < maxHandCount) other.addToHoldings(partner, taken, UpdateKey::yes);
}

void refuse(const GameText& number, const char* text) {
    outputf("\nIllegal move in file: %s %s\n", number, text);
}

// Looks ahead for a tag that names the variant or a board-B move number,
// word by word, quietly: the replay reports what is wrong with the file.
bool isBughouseRecord(FILE* file) {
    GameText word;
    char inside = 0;  // the bracket that closes the tag or comment we are in
    bool variantNext = false;
    while (std::fscanf(file, "%511s", word) == 1) {
        const size_t length = std::strlen(word);
        if (length == 0) continue;  // a word that begins with a NUL byte
        if (variantNext) return std::strstr(word, "bughouse") != nullptr;
        if (!inside && (word[0] == '[' || word[0] == '{')) {
            inside = word[0] == '[' ? ']' : '}';
            variantNext = !std::strcmp(word, "[Variant");
        } else if (!inside && moveNumberBoard(word) == 'B') {
            return true;
        }
        if (inside && word[length - 1] == inside) inside = 0;
    }
    return false;
}

}  // namespace

RecordReplay startReplay(FILE* file) {
    RecordReplay replay{file, isBughouseRecord(file)};
    std::rewind(file);
    setGameVariant(replay.bughouse ? Variant::bughouse : Variant::crazyhouse);
    if (replay.bughouse) {
        boardB.newGame();
        boardB.useBughouseRules();
    }
    return replay;
}

int nextBoardAMove(RecordReplay& replay, GameText& text) {
    GameText number;
    for (;;) {
        readToken(replay.file, number);
        if (isResult(number)) return replayOver;
        if (std::feof(replay.file) || !number[0]) return replayEnded;
        if (number[0] == '[' || number[0] == '{') continue;
        const char board = moveNumberBoard(number);
        if (board != 'A' && !(replay.bughouse && board == 'B')) continue;
        readToken(replay.file, text);
        // A file cut off after a move number ends there.
        if (!text[0]) return replayEnded;
        if (board == 'A') {
            const Move m = textToMove(gameBoard, text);
            const Color mover = gameBoard.toMove();
            const PieceType taken = isLegalMove(gameBoard, m) ? takenPiece(gameBoard, m) : noPiece;
            if (gameBoard.ply >= maxGamePly) {
                outputf("\nGame too long: only its first %d moves are used\n", maxGamePly - 1);
                return replayTooLong;
            }
            if (playMove(gameBoard, m, Announce::no) != 0) {
                refuse(number, text);
                return replayRefused;
            }
            if (replay.bughouse) passToPartner(boardB, mover, taken);
            return replayPlayed;
        }
        const Move m = textToMove(boardB, text);
        if (boardB.ply >= maxGamePly || !isLegalMove(boardB, m)) {
            refuse(number, text);
            return replayRefused;
        }
        const Color mover = boardB.toMove();
        const PieceType taken = takenPiece(boardB, m);
        boardB.makeMove(m);
        followPromotions(boardB, m);
        passToPartner(gameBoard, mover, taken);
    }
}

void readToken(FILE* file, GameText& text) {
    int length = 0;
    text[0] = 0;
    int first;
    do first = std::getc(file);
    while (first != EOF && std::isspace(first));
    if (first == EOF) return;
    append(text, length, char(first));
    if (first != '[' && first != '{') {
        appendWord(file, text, length);
        return;
    }
    const int close = first == '[' ? ']' : '}';
    for (;;) {
        const int last = appendWord(file, text, length);
        if (last == EOF) {
            std::fprintf(stderr, "Error parsing BGPN file, unterminated %c\n", first);
            text[0] = 0;
            return;
        }
        append(text, length, ' ');
        if (last == close) return;
    }
}

int readGameMove(FILE* file, char board, GameText& text) {
    for (;;) {
        readToken(file, text);
        if (isResult(text)) {
            std::strcpy(text, gameOverText);
            return 0;
        }
        if (std::feof(file) || !text[0]) {
            std::strcpy(text, gameOverText);
            return -1;
        }
        if (text[0] == '[' || text[0] == '{') continue;
        // A move number names its board right after the digits: 12A. or 12a.
        char* after = nullptr;
        std::strtol(text, &after, 10);
        if (after == text || std::toupper((unsigned char)*after) != std::toupper((unsigned char)board)) continue;
        readToken(file, text);
        // A file cut off after a move number ends there; its empty move is
        // no illegal move.
        if (!text[0]) {
            std::strcpy(text, gameOverText);
            return -1;
        }
        return 0;
    }
}

FILE* openGameFile(const char* mode, const char* name) {
    // Without O_NONBLOCK, opening a pipe would wait for a writer that may
    // never come.
    const int fd = open(name, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        std::fprintf(stderr, "%s: cannot open game file \"%s\": %s\n", mode, name, std::strerror(errno));
        return nullptr;
    }
    struct stat status;
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        std::fprintf(stderr, "%s: game file \"%s\" is not a regular file\n", mode, name);
        close(fd);
        return nullptr;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    FILE* file = fdopen(fd, "r");
    if (!file) {
        std::fprintf(stderr, "%s: cannot read game file \"%s\": %s\n", mode, name, std::strerror(errno));
        close(fd);
    }
    return file;
}
