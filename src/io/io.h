// The engine's channels: all text leaves through output (standard output
// and the log), all text enters through the input thread's ring and the polls.
#pragma once

#include <atomic>
#include <cstdio>

class Board;

extern FILE* logFile;
// Set when the next text written to the log begins a log line.
extern int logAtLineStart;

// Writes the text to standard output and copies it into the log; the first
// chunk after a chunk with a line feed is marked "> " there.
void output(const char* text);
// printf-style convenience over output.
void outputf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Text that is no protocol (reports, the pondering line): as it is under
// the old protocol, each line marked "#" as a comment under today's.
void comment(const char* text);
void commentf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Whole milliseconds of real time since the process started.
long long nowMs();
int timeIsUp(const Board& b);

int pollInput();
void waitForInput();
// Hands over input until a line came (1) or ms milliseconds passed (0).
int waitForInputFor(int ms);
void searchPollInput();
void stopInputThread();
void requestStop();

// A line handed over is at most this long; longer input arrives in pieces.
constexpr int maxLineLength = 511;
constexpr int lineBufferSize = maxLineLength + 1;
// Room for a 64 KiB burst of complete lines plus the line in progress, so
// that input arriving faster than the polls take it never splits a line.
constexpr int inputRingSize = 65536 + 512;
static_assert(inputRingSize >= 65536 + lineBufferSize, "a 64 KiB burst must fit beside a partial line");

extern char inputRing[inputRingSize];
// Complete lines stored and not yet handed over; -1 tells the input thread to stop.
extern std::atomic<int> pendingLines;
// Calls of searchPollInput since its last real poll.
extern int searchPollCount;
// Set in engine mode: when standard input has ended for good, the pending
// lines are handed over and then "quit", so a closed pipe ends the engine.
extern int quitOnInputEnd;

// Where every command line goes: input lines, the settings and personality
// files, the command line. parseCommand unless a test puts its own here.
using LineHandler = void (*)(const char* line);
extern LineHandler lineHandler;

// The file search: $DB_DIRECTORY, then the current directory, then $HOME.
// Path buffers of the search; a path that does not fit is skipped.
constexpr int pathBufferSize = 512;
FILE* openSearchedFile(const char* name, const char* mode);
// Hands every line of a searched file to the line handler.
void readCommandFile(const char* name);

// The analysis status line, which the polls print during a game in analyze
// mode; the driver points it at the search's printer.
using StatusPrinter = void (*)();
extern StatusPrinter analysisStatus;

// Stores one byte read from standard input (the input thread's store step).
// Returns 0, or -1 when the ring is full and the byte was not taken.
int storeInputByte(char c);
