// korvalein-arena: matches between xboard engines in bughouse and crazyhouse,
// refereed with Korvalein's own rules.
#include <cstdio>
#include <string>
#include <vector>

#include "arena/match.h"

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty() || args[0] == "-help" || args[0] == "--help") {
        std::fputs(arenaUsage, args.empty() ? stderr : stdout);
        return args.empty() ? 1 : 0;
    }
    MatchOptions options;
    const std::string error = parseArenaArguments(args, options);
    if (!error.empty()) {
        std::fprintf(stderr, "korvalein-arena: %s (korvalein-arena -help shows the options)\n", error.c_str());
        // As for a usage error: nothing was started and nothing was made.
        return 2;
    }
    return runMatch(options);
}
