// korvalein-arena: matches between xboard engines in bughouse and crazyhouse,
// refereed with Korvalein's own rules.
#include <cstdio>
#include <string>
#include <vector>

#include "arena/match.h"
#include "common/flags.h"

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    const bool help = !args.empty() && (args[0] == "-h" || args[0] == "-help" || args[0] == "--help");
    if (args.empty() || help) {
        std::fputs(arenaUsage, help ? stdout : stderr);
        return help ? 0 : 1;
    }
    if (args[0] == "--version") {
        std::printf("korvalein-arena (Korvalein %s)\n", versionLabel);
        return 0;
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
