// Runs the real korvalein binary in a fresh temporary directory, feeds it
// input lines through a pipe and collects what it writes, so that protocol
// behaviour is tested end to end.
#pragma once

#include <string>
#include <vector>

struct EngineRun {
    std::string out;      // everything on standard output
    std::string err;      // everything on standard error
    int exitStatus = -1;  // -1 when the process did not exit normally
    bool timedOut = false;
    std::string directory;  // the working directory it ran in (kept for inspection)

    // The lines of the output, without their line feeds.
    std::vector<std::string> outLines() const;
    // The contents of a file the engine left in its directory ("" if none).
    std::string file(const std::string& name) const;
};

struct EngineOptions {
    std::vector<std::string> args;     // arguments after the program name
    std::vector<std::pair<std::string, std::string>> files;  // name, contents written before the start
    std::vector<std::pair<std::string, std::string>> env;    // extra environment variables
    bool closeInput = true;            // close standard input after the lines
    int timeoutMs = 10000;             // the process is killed after this
    int lineDelayMs = 0;               // pause between input lines
    bool lastLineFeed = true;          // false: the last line arrives without its line feed
    bool outputUnread = false;         // standard output has no reader from the start
};

// Starts the engine, writes each line (a line feed is appended), and waits
// for it to end.
EngineRun runEngine(const std::vector<std::string>& lines, const EngineOptions& options = {});

// A fresh empty directory under the system's temporary directory.
std::string makeTempDirectory();
