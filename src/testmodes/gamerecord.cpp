#include "testmodes/gamerecord.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "board/board.h"
#include "game/game.h"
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

}  // namespace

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

Move playGameFileMove(const char* text) {
    // playMove refuses moves past the game's bound; saying "illegal" there
    // would blame a move that is fine.
    if (gameBoard.ply >= maxGamePly) {
        outputf("\nGame too long: only its first %d moves are used\n", maxGamePly - 1);
        return noMove;
    }
    const Move m = textToMove(gameBoard, text);
    if (playMove(gameBoard, m, 0) != 0) {
        output("Illegal move in file: ");
        output(text);
        output("\n");
        return noMove;
    }
    return m;
}
