#include <cstring>

#include "driver/driver.h"
#include "io/io.h"
#include "testmodes/bench.h"
#include "testmodes/perft.h"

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
    if (!strcmp(mode, "test") || !strcmp(mode, "speedtest")) {
        startUp();
        fputs("test modes are not available yet\n", stderr);
        return 2;
    }
    startUp();
    quitOnInputEnd = 1;
    runCommandLine(argc, argv);
    mainLoop();
}
