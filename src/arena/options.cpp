/*
 * Turns the command line into a MatchOptions and refuses what it can before a game starts.
 * parseArenaArguments walks the arguments once from left to right, and a message from a helper
 * goes straight back to its caller as the error. -name and -init act on the engine added last, so
 * their place in the line matters. The variant, numbered names, directory, openings and seed are
 * settled after the loop, when all engines are known. The options are filled in place, so after an
 * error they may hold part of the arguments.
 */
#include "arena/options.h"

#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <random>
#include <sstream>

const char* const arenaUsage =
    "Usage: korvalein-arena [-variant bughouse|crazyhouse] [-games N] [-tc BASE[+INC]]\n"
    "                       [-concurrency N] [-dir DIRECTORY] [-ponder] [-holding-first]\n"
    "                       [-openings FILE [-openings-order sequential|random] [-seed N]]\n"
    "                       [-sprt ELO0 ELO1 [ALPHA BETA]]\n"
    "                       -engine COMMAND [-name NAME] [-init LINE ...] -engine COMMAND ...\n"
    "       korvalein-arena -h | --help | --version\n"
    "Bughouse takes four engines, the first two one team; crazyhouse takes two.\n"
    "BASE and INC are seconds (default 120+0); the default DIRECTORY is arena-DATE-TIME.\n"
    "Each opening (a FEN or moves from the start, one a line) is played by a pair of\n"
    "games with the colours swapped; -sprt stops the match when the test decides.\n";

namespace {

// Whole milliseconds from seconds text such as "120" or "0.5"; -1 if it is no number.
long long millisecondsOf(const std::string& text) {
    // strtod would take "" as 0 with nothing left over, so empty text needs its own test.
    if (text.empty()) return -1;
    char* end = nullptr;
    errno = 0;
    const double seconds = std::strtod(text.c_str(), &end);
    // A nonzero *end means text is left over, as in "5s". The upper limit is one day in seconds.
    if (*end || errno || !std::isfinite(seconds) || seconds < 0 || seconds > 86400) return -1;
    // Rounds to the nearest millisecond, so "0.0004" becomes 0, which -tc then refuses as a base
    // time.
    return std::llround(seconds * 1000);
}

// Writes value even when it returns false, so a caller that has a default to keep must pass a
// local variable. Negative numbers pass.
bool parseNumber(const std::string& text, double& value) {
    char* end = nullptr;
    errno = 0;
    value = std::strtod(text.c_str(), &end);
    return !text.empty() && !*end && !errno && std::isfinite(value);
}

// Leaves value as it was on failure. The range is checked while the number is still a long, before
// it is narrowed to int.
bool parseCount(const std::string& text, int low, int high, int& value) {
    char* end = nullptr;
    errno = 0;
    const long n = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end || errno || n < low || n > high) return false;
    value = int(n);
    return true;
}

std::string currentDirectory() {
    char buffer[4096];
    return getcwd(buffer, sizeof buffer) ? buffer : ".";
}

bool isExecutable(const std::string& path) { return access(path.c_str(), X_OK) == 0; }

// The engines run in directories of their own, so a program or an argument
// that names a path from here must not depend on the current directory.
std::string absolutePath(const std::string& path) {
    // With /work as the current directory, "engines/a" becomes "/work/engines/a". Callers pass
    // only words that contain a slash.
    return path[0] == '/' ? path : currentDirectory() + "/" + path;
}

// Only answers whether the program can be found; the caller keeps the bare name in argv.
bool findInPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::string rest = path ? path : "/usr/local/bin:/usr/bin:/bin";
    // The <= lets a trailing empty entry count: for "/bin:" the second round starts at 5, the
    // length, and looks in ".". An empty entry stands for the current directory, as in a shell.
    for (size_t start = 0; start <= rest.size();) {
        size_t end = rest.find(':', start);
        if (end == std::string::npos) end = rest.size();
        const std::string dir = end > start ? rest.substr(start, end - start) : ".";
        if (isExecutable(dir + "/" + program)) return true;
        start = end + 1;
    }
    return false;
}

std::string resolveEngine(const std::string& command, EngineSpec& engine) {
    if (!splitCommand(command, engine.argv)) return "engine command \"" + command + "\" is empty or has an open quote";
    std::string& program = engine.argv[0];
    // As in a shell, a slash makes the word a path and a bare name is searched for in PATH. Only
    // the path form is rewritten.
    if (program.find('/') != std::string::npos) {
        if (!isExecutable(program)) return "engine program " + program + " is not an executable file";
        program = absolutePath(program);
    } else if (!findInPath(program)) {
        return "engine program " + program + " is not in PATH";
    }
    for (size_t i = 1; i < engine.argv.size(); ++i) {
        std::string& word = engine.argv[i];
        // An argument is rewritten only if it has a slash and exists from here, so an option value
        // that merely contains a slash stays as typed.
        if (word.find('/') != std::string::npos && access(word.c_str(), F_OK) == 0) word = absolutePath(word);
    }
    return "";
}

// Names become "partner" arguments, tag values and directory names: one
// word of letters, digits and ".+-_".
std::string cleanName(const std::string& text) {
    std::string name;
    // The cast matters: isalnum is undefined for a negative char, which bytes beyond ASCII can be.
    for (char c : text) name += std::isalnum((unsigned char)c) || c == '.' || c == '+' || c == '-' ? c : '_';
    // Keeps a name from being empty, a hidden directory or something that reads as an option: "-x"
    // becomes "engine-x".
    if (name.empty() || name[0] == '.' || name[0] == '-') name = "engine" + name;
    return name;
}

void nameEngines(std::vector<EngineSpec>& engines) {
    std::map<std::string, int> uses, seen;
    // All names are counted before any is changed, so the first of a group is numbered too: "a",
    // "a", "b" become "a-1", "a-2", "b".
    for (const EngineSpec& e : engines) ++uses[e.name];
    for (EngineSpec& e : engines)
        if (uses[e.name] > 1) e.name += '-' + std::to_string(++seen[e.name]);
}

// ELO0 ELO1 and, when numbers follow, ALPHA BETA; i is at ELO0 and is left
// at the last value taken.
std::string parseSprt(const std::vector<std::string>& args, size_t& i, SprtBounds& bounds) {
    const char* usage = "-sprt needs ELO0 ELO1 [ALPHA BETA], ELO0 below ELO1 and ALPHA, BETA between 0 and 0.5";
    if (i + 1 >= args.size() || !parseNumber(args[i], bounds.elo0) || !parseNumber(args[i + 1], bounds.elo1))
        return usage;
    ++i;
    double alpha = 0;
    // ALPHA is present only if the next argument is wholly a number; an option such as "-engine"
    // ends the list. It is read into a local because parseNumber would otherwise overwrite the
    // default alpha with 0 when it fails.
    if (i + 1 < args.size() && parseNumber(args[i + 1], alpha)) {
        if (i + 2 >= args.size() || !parseNumber(args[i + 2], bounds.beta)) return usage;
        bounds.alpha = alpha;
        // From ELO1 to BETA: for "0 5 0.05 0.1" the index goes from "0" to "5" and then to "0.1",
        // and the caller's loop steps past it.
        i += 2;
    }
    auto probability = [](double p) { return p > 0 && p < 0.5; };
    if (bounds.elo0 >= bounds.elo1 || !probability(bounds.alpha) || !probability(bounds.beta) ||
        std::fabs(bounds.elo0) > 1000 || std::fabs(bounds.elo1) > 1000)
        return usage;
    return "";
}

std::string defaultDirectory() { return localTimeText("arena-%Y%m%d-%H%M%S"); }

// Expects ms of 0 or more. 2500 gives "2.500" and then "2.5"; 120000 gives "120.000" and then
// "120".
std::string secondsText(long long ms) {
    char text[32];
    std::snprintf(text, sizeof text, "%lld.%03lld", ms / 1000, ms % 1000);
    std::string s = text;
    while (s.back() == '0') s.pop_back();
    // The point is still there while zeros are stripped, which is what stops "120" from shrinking
    // to "12".
    if (s.back() == '.') s.pop_back();
    return s;
}

}  // namespace

// One pass over the characters; quote holds the character that opened the quotes, so the other
// kind is plain text inside them. Quotes may join a word: a"b c"d is the single word "ab cd". A
// backslash has no special meaning.
bool splitCommand(const std::string& command, std::vector<std::string>& words) {
    words.clear();
    std::string word;
    bool inWord = false;
    char quote = 0;
    for (char c : command) {
        if (quote) {
            if (c == quote) quote = 0;
            else word += c;
        } else if (c == '"' || c == '\'') {
            quote = c;
            // Set at the quote itself, so that "" yields an empty word instead of nothing.
            inWord = true;
        } else if (std::isspace((unsigned char)c)) {
            if (inWord) words.push_back(word);
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord) words.push_back(word);
    return !quote && !words.empty();
}

std::vector<std::string> wordsOf(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

std::string timeControlText(const MatchOptions& options) {
    return secondsText(options.baseMs) + "+" + secondsText(options.incrementMs);
}

std::string parseArenaArguments(const std::vector<std::string>& args, MatchOptions& options) {
    std::string variant;
    bool seedGiven = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& option = args[i];
        if (option == "-ponder" || option == "-holding-first") {
            (option == "-ponder" ? options.ponder : options.holdingFirst) = true;
            continue;
        }
        // Names are checked before the value is looked for, so a misspelt last option is reported
        // as unknown and not as lacking a value.
        if (option != "-variant" && option != "-games" && option != "-tc" && option != "-concurrency" &&
            option != "-dir" && option != "-engine" && option != "-name" && option != "-init" &&
            option != "-openings" && option != "-openings-order" && option != "-seed" && option != "-sprt")
            return "unknown option " + option;
        if (i + 1 >= args.size()) return "option " + option + " needs a value";
        // The value is taken whatever it looks like, a leading dash included, which lets -sprt
        // start with a negative Elo.
        const std::string& value = args[++i];
        if (option == "-sprt") {
            const std::string error = parseSprt(args, i, options.sprtBounds);
            if (!error.empty()) return error;
            options.sprt = true;
        } else if (option == "-openings") {
            if (value.empty()) return "-openings needs a file";
            options.openingsPath = value;
        } else if (option == "-openings-order") {
            if (value != "sequential" && value != "random") return "-openings-order is sequential or random, not " + value;
            options.randomOrder = value == "random";
        } else if (option == "-seed") {
            char* end = nullptr;
            errno = 0;
            options.seed = std::strtoull(value.c_str(), &end, 10);
            // strtoull accepts leading blanks and a minus sign, and would wrap "-1" to a huge
            // number; the digit test shuts both out. errno catches a number too large for the
            // type.
            if (value.empty() || !std::isdigit((unsigned char)value[0]) || *end || errno)
                return "-seed needs a whole number from 0, not " + value;
            seedGiven = true;
        } else if (option == "-init") {
            if (options.engines.empty()) return "-init must follow the -engine it is for";
            // A newline inside the text would make it more than one line to the engine.
            if (value.find_first_not_of(" \t") == std::string::npos || value.find('\n') != std::string::npos)
                return "-init needs one line of text for the engine";
            options.engines.back().init.push_back(value);
        } else if (option == "-variant") {
            if (value != "bughouse" && value != "crazyhouse") return "unknown variant " + value;
            variant = value;
        } else if (option == "-games") {
            if (!parseCount(value, 1, 1000000, options.games)) return "-games needs a count from 1, not " + value;
        } else if (option == "-concurrency") {
            if (!parseCount(value, 1, 64, options.concurrency)) return "-concurrency needs a count from 1 to 64, not " + value;
        } else if (option == "-tc") {
            const size_t plus = value.find('+');
            // Without a plus, substr takes the whole text. "60+0.5" gives 60000 and 500, while
            // "60+" leaves an empty increment, which reads as -1 and is refused.
            options.baseMs = millisecondsOf(value.substr(0, plus));
            options.incrementMs = plus == std::string::npos ? 0 : millisecondsOf(value.substr(plus + 1));
            if (options.baseMs <= 0 || options.incrementMs < 0)
                return "-tc needs BASE[+INC] in seconds, such as 120 or 60+0.5, not " + value;
        } else if (option == "-dir") {
            if (value.empty()) return "-dir needs a directory";
            options.directory = value;
        } else if (option == "-engine") {
            EngineSpec engine;
            const std::string error = resolveEngine(value, engine);
            if (!error.empty()) return error;
            const std::string& program = engine.argv[0];
            // For a bare program name rfind gives npos, and npos + 1 wraps to 0, so the whole name
            // is used. A later -name replaces it.
            engine.name = cleanName(program.substr(program.rfind('/') + 1));
            options.engines.push_back(engine);
        } else {
            // Only -name gets here, because the test above lets no other option through. A new
            // option must be added there and be given a branch before this one.
            if (options.engines.empty()) return "-name must follow the -engine it names";
            options.engines.back().name = cleanName(value);
        }
    }
    const size_t count = options.engines.size();
    if (variant.empty()) {
        if (count != 2 && count != 4) return "give four engines for bughouse or two for crazyhouse";
        options.variant = count == 4 ? Variant::bughouse : Variant::crazyhouse;
    } else {
        options.variant = variant == "bughouse" ? Variant::bughouse : Variant::crazyhouse;
        const size_t needed = options.variant == Variant::bughouse ? 4 : 2;
        if (count != needed)
            return variant + " needs " + std::to_string(needed) + " engines, not " + std::to_string(count);
    }
    // Must wait for the end of the loop, since a -name can still create or remove a duplicate.
    nameEngines(options.engines);
    if (options.directory.empty()) options.directory = defaultDirectory();
    if (!options.openingsPath.empty()) {
        // Needs the variant settled above. It runs only when there is an openings file, so a
        // successful return alone does not mean the referee is set up.
        setUpReferee(options.variant);
        const std::string error = readOpenings(options.openingsPath, options.variant, options.openings);
        if (!error.empty()) return error;
    }
    // A flag and not a test for 0, because -seed 0 is a valid choice. The drawn seed is stored in
    // the options like a given one.
    if (!seedGiven) options.seed = std::random_device()() % 1000000000;
    return "";
}

// The result must fit in 63 characters, as strftime leaves the buffer undefined otherwise.
// localtime_r fills a local struct, so threads do not share a result.
std::string localTimeText(const char* format) {
    char text[64];
    const time_t now = std::time(nullptr);
    struct tm local;
    localtime_r(&now, &local);
    std::strftime(text, sizeof text, format, &local);
    return text;
}
