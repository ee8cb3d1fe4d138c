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

// Where output's text goes besides the log. Held: kept back until the
// first input line says which protocol the interface speaks (start-up text
// is no part of UCI); LogOnly: the UCI session, in which the engine's own
// lines are no protocol and only protocolOutput reaches standard output.
enum class StandardOutput { Direct, Held, LogOnly };
// Leaving Held writes what was held (Direct) or forgets it (LogOnly). Held
// text also goes out when the process ends.
void setStandardOutput(StandardOutput mode);
StandardOutput standardOutputMode();
// A line of the protocol in use: written to standard output in every mode,
// and logged like output.
void protocolOutput(const char* text);
void protocolOutputf(const char* format, ...) __attribute__((format(printf, 1, 2)));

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
// searchPollInput polls once in this many calls and one (20002 by default);
// a search with a node budget polls more often.
constexpr int defaultSearchPollInterval = 20001;
extern int searchPollInterval;
// Called by every poll while set: a search's own checks (a node budget).
using PollDuty = void (*)();
extern PollDuty searchPollDuty;
// Set when the line just handed over is the first part of a line longer
// than maxLineLength: its next piece follows as the next line.
extern int lineContinues;
// Set in engine mode: when standard input has ended for good, the pending
// lines are handed over and then "quit", so a closed pipe ends the engine.
extern int quitOnInputEnd;

// Where every command line goes: input lines, the settings and personality
// files, the command line. parseCommand unless a test puts its own here.
using LineHandler = void (*)(const char* line);
extern LineHandler lineHandler;

// The log: "kv-LABEL.txt" in the current directory by default, written anew
// at each start. Start-up holds it in memory (holdLog) until the settings
// file and the command line have run (settleLog), so that a "log" command
// there decides where it goes before any file is made.
const char* defaultLogName();
void holdLog();
void settleLog();
// Logs into that file from now on ("" for no log); -1 for a name too long.
int useLog(const char* name);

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
