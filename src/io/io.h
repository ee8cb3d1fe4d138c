// The engine's channels: all text leaves through output (standard output
// and the log), all text enters through the input thread's ring and the polls.
#pragma once

#include <atomic>
#include <cstdio>

#include "common/clock.h"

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
// A line that tells the user something went wrong (a table that could not be
// made, a file that could not be written): as it is under the old protocol,
// as "tellusererror" under today's, which interfaces show to the user.
void userError(const char* text);
void userErrorf(const char* format, ...) __attribute__((format(printf, 1, 2)));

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

// The time since the turn began has reached the turn's limit.
int timeIsUp(const Board& b);

int pollInput();
void waitForInput();
// Hands over input until a line came (1) or ms milliseconds passed (0).
int waitForInputFor(int ms);
// Polls now and then while a search runs; 1 when it handed a line over.
int searchPollInput();
void stopInputThread();
void requestStop();

// A command line is at most this long. A longer one is never cut into
// commands: it is dropped whole with one error line, wherever it was read.
constexpr int maxLineLength = 511;
constexpr int lineBufferSize = maxLineLength + 1;
// The longest line standard input keeps whole, for a line handler that takes
// longer lines than commands (UCI's position lines); longer ones are dropped.
constexpr int longestInputLine = 8191;
constexpr int inputLineBufferSize = longestInputLine + 1;
// Each line in the ring takes a kind byte and a terminator besides its
// text: room for a 64 KiB burst of complete lines of any length plus the
// line in progress, so that input arriving faster than the polls take it
// never splits a line.
constexpr int inputRingSize = 2 * 65536 + 2 * inputLineBufferSize;
static_assert(inputRingSize >= 2 * 65536 + inputLineBufferSize + 2, "a 64 KiB burst must fit beside a partial line");

// Text the engine refuses is echoed at most this far, with unprintable
// bytes as \xNN and "..." when cut, so that junk cannot flood the output.
// A final line feed (the line end of a file's line) stays as it is.
constexpr int echoLength = 64;
constexpr int echoBufferSize = 4 * echoLength + 5;
// The echo of text in buffer; returns buffer.
const char* echoText(const char* text, char (&buffer)[echoBufferSize]);
// The one-line report of a line longer than limit, from its first
// characters; where names the file it came from, or is "" for standard input.
void reportLongLine(const char* start, int limit, const char* where);

extern char inputRing[inputRingSize];
// Complete lines stored and not yet handed over; -1 tells the input thread to stop.
extern std::atomic<int> pendingLines;
// Calls of searchPollInput since its last real poll.
extern int searchPollCount;
// searchPollInput polls once in this many calls and one (20002 by default),
// and sooner when a line is waiting; a search with a node budget polls more
// often.
constexpr int defaultSearchPollInterval = 20001;
extern int searchPollInterval;
// Called by every poll while set: a search's own checks (a node budget).
using PollDuty = void (*)();
extern PollDuty searchPollDuty;
// Set in engine mode: when standard input has ended for good, the pending
// lines are handed over and then "quit", so a closed pipe ends the engine.
extern int quitOnInputEnd;
// In engine mode SIGTERM and SIGHUP end the engine the same way: the next
// poll hands over "quit".
void quitOnTerminationSignals();
// A termination signal has come: output no longer waits for a reader.
int terminationPending();

// Where every command line goes: input lines, the settings and personality
// files, the command line. The start-up points it at the command
// interpreter; until then lines are ignored.
using LineHandler = void (*)(const char* line);
extern LineHandler lineHandler;
// The longest input line lineHandler takes (maxLineLength unless it says
// otherwise, at most longestInputLine). A longer one goes, instead, from its
// start, to longLineHandler, which reports it by default.
extern int lineLimit;
extern LineHandler longLineHandler;

// The log: "kv-LABEL.txt" in the current directory by default, written anew
// at each start. Start-up holds it in memory (holdLog) until the settings
// file and the command line have run (settleLog), so that a "log" command
// there decides where it goes before any file is made; until one does, it
// goes to the file named here ("" for none).
const char* defaultLogName();
void holdLog(const char* name);
void settleLog();
// Logs into that file from now on ("" for no log); -1 for a name too long.
int useLog(const char* name);

// The file search: $DB_DIRECTORY, then the current directory, then $HOME.
// Path buffers of the search; a path that does not fit is skipped.
constexpr int pathBufferSize = 512;
FILE* openSearchedFile(const char* name, const char* mode);
// Opens a log file, or gives nullptr with errno set. The engine's own log
// (ownLog) starts anew and is never reached through a symbolic link; any
// other file named on purpose is appended to, never cut short. Nothing but
// a regular file is written (notRegular is set for anything else at the
// name), and nothing there can make the opening wait.
FILE* openLogFile(const char* name, bool ownLog, bool& notRegular);
// Hands every line of a searched file to the line handler.
void readCommandFile(const char* name);

// The analysis status line, which the polls print during a game in analyze
// mode; the driver points it at the search's printer.
using StatusPrinter = void (*)();
extern StatusPrinter analysisStatus;

// Stores one byte read from standard input (the input thread's store step).
// Returns 0, or -1 when the ring is full and the byte was not taken.
int storeInputByte(char c);
