// What a match is made of, as the arena's command line gives it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "arena/openings.h"
#include "arena/referee.h"
#include "arena/sprt.h"

struct EngineSpec {
    std::string name;               // one word, unique within the match
    std::vector<std::string> argv;  // the program and its arguments, run without a shell
    std::vector<std::string> init;  // lines sent before each game's first move
};

struct MatchOptions {
    Variant variant = Variant::bughouse;
    // Bughouse: the first two engines are one team, the last two the other.
    std::vector<EngineSpec> engines;
    int games = 10;
    long long baseMs = 120000;
    long long incrementMs = 0;
    int concurrency = 1;
    std::string directory;  // where the records and the engines' directories go
    bool ponder = false;
    bool holdingFirst = false;      // a drop's new hands go before the drop, not after
    std::string openingsPath;       // "" for none: every game from the start
    std::vector<Opening> openings;
    bool randomOrder = true;
    uint64_t seed = 0;              // for the random order
    bool sprt = false;
    SprtBounds sprtBounds;
};

extern const char* const arenaUsage;

// Fills the options from the arguments after the program name, the
// openings file read and checked: "" on success, else one line that says
// what is wrong.
std::string parseArenaArguments(const std::vector<std::string>& args, MatchOptions& options);

// Splits an engine command into words: blanks separate, quotes group.
// False for an empty command or an open quote.
bool splitCommand(const std::string& command, std::vector<std::string>& words);

// The blank-separated words of a line.
std::vector<std::string> wordsOf(const std::string& line);

// The local time now in a strftime format.
std::string localTimeText(const char* format);

// The time control as the records write it: "120+0", "2.5+0.1".
std::string timeControlText(const MatchOptions& options);
