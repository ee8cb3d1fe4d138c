// Process entry: start-up, the command-line commands and the main loop.
#pragma once

#include <cstdio>

// The engine at the interface's service, or a mode run from the command
// line, which prints only its results and keeps a log only when the
// settings file asks for one.
enum class StartFor { engine, mode };
void startUp(StartFor use);
void runCommandLine(int argc, char** argv);
// One pass of the main loop's duties before its sleep: the gameend lines,
// thinking or pondering, and the stalling tell in bughouse.
void mainLoopDuties();
[[noreturn]] void mainLoop();
// The line handler until the first command has come: "uci" starts a UCI
// session, anything else is the xboard side's first command.
void takeFirstLine(const char* line);
