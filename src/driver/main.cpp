#include <unistd.h>

#include <cstring>

#include "driver/driver.h"
#include "io/io.h"
#include "testmodes/bench.h"
#include "testmodes/perft.h"
#include "testmodes/testmodes.h"
#include "testmodes/tune.h"

namespace {

// The modes named by the first argument; each runs after the whole start-up
// and its status is the program's.
struct Mode {
    const char* name;
    int (*run)(int argc, char** argv);
};

constexpr Mode modes[] = {
    {"test", runTestMode}, {"speedtest", runSpeedTest}, {"perft", runPerft}, {"bench", runBench},
    {"tune", runTune}};

}  // namespace

int main(int argc, char** argv) {
    const char* first = argc > 1 ? argv[1] : "";
    for (const Mode& mode : modes) {
        if (!strcmp(first, mode.name)) {
            startUp();
            return mode.run(argc, argv);
        }
    }
    // The first input line says whether the interface speaks UCI, which has
    // no place for the start-up text; a person at a terminal sees it at once.
    if (!isatty(0)) setStandardOutput(StandardOutput::Held);
    startUp();
    quitOnInputEnd = 1;
    runCommandLine(argc, argv);
    lineHandler = takeFirstLine;
    mainLoop();
}
