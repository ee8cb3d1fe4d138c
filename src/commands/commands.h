// The command interpreter: one line at a time, from the interface, the
// settings and personality files and the command line.
#pragma once

void parseCommand(const char* line);

// Parameter, personality and server commands.
void resetParameters();
void choosePersonality();
int setHoldings(const char* text);
