#include <cstring>

#include "driver/driver.h"
#include "io/io.h"
#include "testmodes/bench.h"
#include "testmodes/perft.h"
#include "testmodes/testmodes.h"

int main(int argc, char** argv) {
    const char* mode = argc > 1 ? argv[1] : "";
    if (!strcmp(mode, "perft")) {
        startUp();
        return runPerft(argc, argv);
    }
    if (!strcmp(mode, "bench")) {
        startUp();
        return runBench(argc, argv);
    }
    if (!strcmp(mode, "test")) {
        startUp();
        return runTestMode(argc, argv);
    }
    if (!strcmp(mode, "speedtest")) {
        startUp();
        return runSpeedTest(argc, argv);
    }
    startUp();
    quitOnInputEnd = 1;
    runCommandLine(argc, argv);
    mainLoop();
}
