// Process entry: start-up, the file search, command files, the command-line
// commands and the main loop.
#pragma once

#include <cstdio>

void startUp();
// Path buffers of the file search; a path that does not fit is skipped.
constexpr int pathBufferSize = 512;
FILE* openSearchedFile(const char* name, const char* mode);
void readCommandFile(const char* name);
void runCommandLine(int argc, char** argv);
// One pass of the main loop's duties before its sleep: the gameend lines,
// thinking or pondering, and the stalling tell in bughouse.
void mainLoopDuties();
[[noreturn]] void mainLoop();
