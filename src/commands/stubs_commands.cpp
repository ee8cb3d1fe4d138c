// TEMPORARY stubs, replaced by the real command interpreter.
#include "commands/commands.h"

#include <cstdlib>
#include <cstring>

#include "io/io.h"

void parseCommand(const char* line) {
    if (!strncmp(line, "quit", 4) || !strncmp(line, "exit", 4)) {
        stopInputThread();
        std::exit(0);
    }
}
void resetParameters() {}
void choosePersonality() {}
int setHoldings(const char*) { return -1; }
