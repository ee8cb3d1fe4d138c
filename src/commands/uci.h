// The UCI front end. A session whose first command is "uci" speaks UCI to
// its end, on the engine's own board, tables, parameters and settings file;
// only UCI's lines and "info string" reach standard output then.
#pragma once

// Answers "uci" and takes every later input line.
void startUci();
// One input line of the session, or a piece of a line longer than the
// input channel's lines (lineContinues says so).
void uciLine(const char* line);
