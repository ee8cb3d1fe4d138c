// UCI sessions: the handshake once, then per input a new game in the start
// position of crazyhouse and arbitrary lines through the UCI front end.
// Every "go" is held to two plies and never waits for a "stop" or a
// "ponderhit", which only the interface could send.
#include <cstring>
#include <string>

#include "commands/uci.h"
#include "fuzz_engine.h"
#include "io/io.h"

namespace {

void ignoreLine(const char*) {}

bool startsWithWord(const std::string& line, const char* word) {
    const size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos) return false;
    const size_t length = std::strlen(word);
    return line.compare(start, length, word) == 0 &&
           (line.size() == start + length || line[start + length] == ' ' || line[start + length] == '\t');
}

// Names an option the fuzzer must not set: a table larger than it allows.
bool asksForMemory(const std::string& line) {
    return startsWithWord(line, "setoption") && line.find("ash") != std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    prepareFuzzEngine();
    static bool started = false;
    if (!started) {
        started = true;
        startUci();
        // A poll inside a search must not hand the fuzzer's standard input on.
        lineHandler = ignoreLine;
    }
    uciLine("setoption name UCI_Variant value crazyhouse");
    uciLine("ucinewgame");
    uciLine("position startpos");
    for (std::string line : ringLines(data, size)) {
        if (leavesTheSession(line) || asksForMemory(line)) continue;
        if (startsWithWord(line, "go")) {
            if (line.find("infinite") != std::string::npos || line.find("ponder") != std::string::npos) continue;
            line += " depth 2";
        }
        uciLine(line.c_str());
    }
    return 0;
}
