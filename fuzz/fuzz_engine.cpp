#include "fuzz_engine.h"

#include <fcntl.h>
#include <strings.h>
#include <unistd.h>

#include "board/bittables.h"
#include "board/board.h"
#include "board/values.h"
#include "commands/commands.h"
#include "common/flags.h"
#include "game/game.h"
#include "io/io.h"
#include "tables/tt.h"

namespace {

void ignoreLine(const char*) {}

}  // namespace

void prepareFuzzEngine() {
    static bool ready = false;
    if (ready) return;
    ready = true;
    // The engine's replies would drown the fuzzer's own report.
    const int nowhere = open("/dev/null", O_WRONLY);
    if (nowhere >= 0) dup2(nowhere, 1);
    resetParameters();
    initBitTables();
    buildPieceSquareTables();
    gameControl.ponderOn = 1;
    startNewGame(gameBoard);
    gameBoard.useCrazyhouseRules();
    gameControl.crazyhouseMode = 1;
    allocateTables(defaultTableBytes);
    // A poll inside a search must not hand the fuzzer's standard input to
    // the interpreter, nor stop the search on the clock.
    lineHandler = ignoreLine;
    searchControl.timeLimit = 1e12;
}

std::vector<std::string> ringLines(const uint8_t* data, size_t size) {
    std::vector<std::string> lines;
    std::string line;
    bool tooLong = false;
    for (size_t i = 0; i < size; ++i) {
        const char c = char(data[i]);
        if (c == 0) continue;
        if (c == '\r' && i + 1 < size && data[i + 1] == '\n') continue;
        if (c == '\n') {
            if (!tooLong) lines.push_back(line);
            line.clear();
            tooLong = false;
            continue;
        }
        if (line.size() == size_t(maxLineLength)) tooLong = true;
        if (!tooLong) line += c;
    }
    if (!line.empty() && !tooLong) lines.push_back(line);
    return lines;
}

bool leavesTheSession(const std::string& line) {
    const char* p = line.c_str();
    while (isBlank(*p)) ++p;
    const char* end = p;
    while (*end && !isBlank(*end)) ++end;
    const std::string word(p, end);
    // quit and exit end the process; hash and memory could ask for more
    // memory than the fuzzer allows; a personality file could be any file
    // of the run's directory, the corpus included, and a log file named by
    // log any file the fuzzer may write over.
    for (const char* banned : {"quit", "exit", "hash", "memory", "personality", "log"})
        if (strcasecmp(word.c_str(), banned) == 0) return true;
    return false;
}
