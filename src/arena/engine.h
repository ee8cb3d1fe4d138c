// One engine process as the arena talks to it: started in a directory and a
// process group of its own, fed lines through a pipe that never blocks the
// arena, read a bounded amount at a time so that every engine gets its turn,
// and every line both ways kept in a transcript there. An engine that writes
// faster than any engine needs to is flagged as flooding.
#pragma once

#include <sys/types.h>

#include <cstdio>
#include <string>
#include <vector>

// What an engine asked for with "feature" (protocol 2); the defaults are
// the old protocol's.
struct EngineFeatures {
    bool answered = false;  // sent any feature at all
    bool done = false;      // done=1: no more features to wait for
    bool moreTime = false;  // done=0: it needs longer than the usual wait
    bool ping = false;
    bool usermove = false;
    bool san = false;
    bool time = true;
    bool name = false;
    bool setboard = false;
    std::string myname;
    std::string variants;  // empty: it did not say
};

class EngineProcess {
public:
    EngineProcess() = default;
    ~EngineProcess();
    EngineProcess(const EngineProcess&) = delete;
    EngineProcess& operator=(const EngineProcess&) = delete;

    // Runs argv in the directory, with standard error going to stderr.txt
    // and the transcript to transcript.txt there. "" or why it could not run.
    std::string start(const std::vector<std::string>& argv, const std::string& directory, long long clockZeroMs);

    void send(const std::string& line);
    // A remark of the arena's in the transcript.
    void note(const std::string& text);

    int outputFd() const { return outFd; }
    int inputFd() const { return inFd; }
    bool inputPending() const { return !unsent.empty(); }
    void writePending();
    // Takes at most a bounded amount of what the engine wrote; false once
    // its output has ended.
    bool readOutput();
    // The next whole line; a line longer than the cap is dropped whole.
    bool nextLine(std::string& line);
    bool outputEnded() const { return ended; }
    // Ends its output once the process has exited, even while something it
    // started keeps the pipe open; true when that happens now.
    bool endOutputIfExited();
    // It wrote more bytes or lines in a second than the caps allow.
    bool flooding() const { return flooded; }
    // The first failed write of its transcript, or "".
    const std::string& transcriptError() const { return writeError; }

    // Answers a "feature" line: each one accepted or rejected.
    void takeFeatures(const std::string& line);

    // Closes its input, then waits until the deadline for it to exit, then
    // kills its process group, so that no child it started outlives it.
    void closeInput();
    void reap(long long deadlineMs);
    // How it ended, once its output has: "exited with status 1" and the like.
    std::string endText();

    EngineFeatures features;

private:
    void log(const char* mark, const std::string& text);
    // Whether it has exited; it stays a zombie, holding its process group's
    // number, until finalReap.
    bool collectExit(bool wait);
    void killGroupAndReap();
    void countOutput(size_t bytes, int lines);

    pid_t pid = -1;  // also its process group
    int inFd = -1;
    int outFd = -1;
    bool ended = false;
    bool exited = false;
    bool reaped = false;
    int status = 0;  // as waitpid gives it
    std::string unsent;
    std::string received;
    size_t readPos = 0;       // received before it is handed out already
    bool discarding = false;  // inside a line too long to keep
    bool flooded = false;
    long long windowStartMs = 0;
    size_t windowBytes = 0;
    int windowLines = 0;
    FILE* transcript = nullptr;
    std::string transcriptPath;
    std::string writeError;
    long long zeroMs = 0;
};
