#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>

#include "common/flags.h"
#include "driver/driver.h"
#include "io/io.h"
#include "testmodes/bench.h"
#include "testmodes/datagen.h"
#include "testmodes/perft.h"
#include "testmodes/testmodes.h"
#include "testmodes/tune.h"

namespace {

// The modes named by the first argument; each runs after the whole start-up
// and its status is the program's.
struct Mode {
    const char* name;
    int (*run)(int argc, char** argv);
    const char* arguments;
    const char* purpose;
    // The start-up text would only come between the mode's own lines.
    bool quietStartUp = false;
};

constexpr Mode modes[] = {
    {"test", runTestMode, "FILE [MOVENUMBER COLOUR]",
     "replay board A of a game record, thinking at every position or before one move"},
    {"speedtest", runSpeedTest, "FILE",
     "time make/unmake, both searches' evaluations and quiet-move generation over a game record"},
    {"perft", runPerft, "DEPTH [crazyhouse|bughouse] [fen FIELD ...] [moves] [MOVE ...]",
     "count the leaves of the legal-move tree"},
    {"bench", runBench, "[DEPTH [THREADS]]",
     "search the built-in positions to DEPTH iterations (9) on THREADS threads (1): nodes and speed"},
    {"tune", runTune, "[-epochs N] [-write FILE] [-positions OUT] [-labelled FILE [-share P]] [RECORD ...]",
     "fit the drop-chess evaluation's weights to the results of game records"},
    {"datagen",
     runDatagen,
     "-out FILE [-jobs N] [-games N] [-positions N] [-hours H] [-nodes N] [-seed S] [-random-plies MIN MAX] "
     "[-openings FILE]",
     "play self-play crazyhouse games and append their scored quiet positions to FILE, training data for the "
     "neural evaluation",
     true},
};

void printHelp() {
    std::printf("Usage: korvalein [-COMMAND [WORD ...]] ...\n"
                "       korvalein MODE [ARGUMENT ...]\n"
                "       korvalein -h | --help | --version\n\n"
                "Without a mode Korvalein plays crazyhouse and bughouse through the xboard protocol on\n"
                "standard input and output. Each -COMMAND with the words after it is run as a command\n"
                "line after the settings file kv-%s.ini, for example -sd 5, -hash 64 or -log off.\n\n"
                "Modes (they print only their results, and keep a log only when the settings file\n"
                "asks for one):\n",
                versionLabel);
    for (const Mode& mode : modes) std::printf("  %s %s\n      %s\n", mode.name, mode.arguments, mode.purpose);
    std::printf("\nThe manual page korvalein(6) and the README tell the commands, the settings and the files.\n");
}

}  // namespace

int main(int argc, char** argv) {
    const char* first = argc > 1 ? argv[1] : "";
    // Questions about the program are answered without starting the engine
    // (-help too: "help" is a command for a person at the keyboard).
    if (!strcmp(first, "--help") || !strcmp(first, "-h") || !strcmp(first, "-help")) {
        printHelp();
        return 0;
    }
    if (!strcmp(first, "--version")) {
        std::printf("Korvalein %s\n", versionLabel);
        return 0;
    }
    for (const Mode& mode : modes) {
        if (!strcmp(first, mode.name)) {
            startUp(StartFor::mode);
            settleLog();
            if (mode.quietStartUp) setStandardOutput(StandardOutput::LogOnly);
            // Interfaces send the interrupt to the engine; at the command
            // line it is the user's way to stop a long run.
            signal(SIGINT, SIG_DFL);
            signal(SIGTERM, SIG_DFL);
            return mode.run(argc, argv);
        }
    }
    if (first[0] && first[0] != '-') {
        std::fprintf(stderr, "korvalein: unknown mode \"%s\" (korvalein --help lists the modes)\n", first);
        return 2;
    }
    // The first input line says whether the interface speaks UCI, which has
    // no place for the start-up text; a person at a terminal sees it at once.
    if (!isatty(0)) setStandardOutput(StandardOutput::Held);
    startUp(StartFor::engine);
    quitOnInputEnd = 1;
    quitOnTerminationSignals();
    runCommandLine(argc, argv);
    settleLog();
    lineHandler = takeFirstLine;
    mainLoop();
}
