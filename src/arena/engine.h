// One engine process as the arena talks to it: started in a directory of
// its own, fed lines through a pipe that never blocks the arena, read line
// by line, and every line both ways kept in a transcript there.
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
    // Takes what the engine wrote; false once its output has ended.
    bool readOutput();
    bool nextLine(std::string& line);
    bool outputEnded() const { return ended; }

    // Answers a "feature" line: each one accepted or rejected.
    void takeFeatures(const std::string& line);

    // Closes its input, then waits until the deadline for it to exit, then kills it.
    void closeInput();
    void reap(long long deadlineMs);
    // How it ended, once its output has: "exited with status 1" and the like.
    std::string endText();

    EngineFeatures features;

private:
    void log(const char* mark, const std::string& text);
    bool collectExit(bool wait);

    pid_t pid = -1;
    int inFd = -1;
    int outFd = -1;
    bool ended = false;
    bool exited = false;
    int status = 0;
    std::string unsent;
    std::string received;
    FILE* transcript = nullptr;
    long long zeroMs = 0;
};
