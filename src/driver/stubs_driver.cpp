// TEMPORARY stubs, replaced by the real start-up.
#include "driver/driver.h"

#include <cstdlib>

void startUp() {}
FILE* openSearchedFile(const char*, const char*) { return nullptr; }
void readCommandFile(const char*) {}
void runCommandLine(int, char**) {}
void mainLoop() { std::exit(0); }
