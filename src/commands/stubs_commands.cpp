// TEMPORARY stubs, replaced by the real command interpreter.
#include "commands/commands.h"

void parseCommand(const char*) {}
void resetParameters() {}
void choosePersonality() {}
int setHoldings(const char*) { return -1; }
