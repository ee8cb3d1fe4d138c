// Process entry: start-up, the file search, command files, the command-line
// commands and the main loop.
#pragma once

#include <cstdio>

void startUp();
FILE* openSearchedFile(const char* name, const char* mode);
void readCommandFile(const char* name);
void runCommandLine(int argc, char** argv);
[[noreturn]] void mainLoop();
