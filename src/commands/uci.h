// The UCI front end. A session whose first command is "uci" speaks UCI to
// its end, on the engine's own board, tables, parameters and settings file;
// only UCI's lines and "info string" reach standard output then.
#pragma once

// Answers "uci" and takes every later input line.
void startUci();
// One input line of the session.
void uciLine(const char* line);
// The start of an input line too long for the session.
void uciLongLine(const char* start);
