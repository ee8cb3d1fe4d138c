#include "driver/driver.h"

int main(int argc, char** argv) {
    startUp();
    runCommandLine(argc, argv);
    mainLoop();
}
