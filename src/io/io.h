// The engine's channels: all text leaves through output (standard output
// and the log), all text enters through the input thread's ring and the polls.
#pragma once

#include <cstdio>

class Board;

extern FILE* logFile;

// Writes the text to standard output and copies it into the log; the first
// chunk after a chunk with a line feed is marked "> " there.
void output(const char* text);
// printf-style convenience over output.
void outputf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Whole milliseconds of real time since the process started.
long long nowMs();
int timeIsUp(const Board& b);

int pollInput();
void waitForInput();
void searchPollInput();
void stopInputThread();
void requestStop();
