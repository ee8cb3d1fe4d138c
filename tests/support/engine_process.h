// Runs the real korvalein binary in a fresh temporary directory, feeds it
// input lines through a pipe and collects what it writes, so that protocol
// behaviour is tested end to end.
#pragma once

#include <functional>
#include <string>
#include <vector>

struct EngineRun {
    std::string out;      // everything on standard output
    std::string err;      // everything on standard error
    int exitStatus = -1;  // -1 when the process did not exit normally
    bool timedOut = false;
    int endSignal = 0;    // the signal that ended it, 0 if none did
    std::string directory;  // the working directory it ran in (kept for inspection)

    // The lines of the output, without their line feeds.
    std::vector<std::string> outLines() const;
    // The contents of a file the engine left in its directory ("" if none).
    std::string file(const std::string& name) const;
    // Standard output after the start-up text, which ends with the line
    // that reports the tables made (the whole output when there is none).
    std::string afterStartUp() const;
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
    std::vector<int> closedDescriptors;  // standard streams closed before the start
    long fileSizeLimit = 0;            // bytes a file may grow to, as on a disk that fills up (0: none)
    // Run on the working directory after the files are written, before the
    // start: for what files cannot be (FIFOs, links, directories).
    std::function<void(const std::string& directory)> prepare;
    int signalNumber = 0;              // sent once, signalAfterMs after the start
    int signalAfterMs = 0;
    std::string directory;             // run in this directory rather than a fresh one
};

// Starts the engine, writes each line (a line feed is appended), and waits
// for it to end.
EngineRun runEngine(const std::vector<std::string>& lines, const EngineOptions& options = {});

// A fresh empty directory under the system's temporary directory.
std::string makeTempDirectory();

// An engine kept running for a conversation: lines are sent one at a time
// and its output is read line by line as it comes, so that a test can act
// on what the engine says (relay its moves, answer its requests).
class EngineSession {
public:
    explicit EngineSession(const EngineOptions& options = {});
    ~EngineSession();
    EngineSession(const EngineSession&) = delete;
    EngineSession& operator=(const EngineSession&) = delete;

    void send(const std::string& line);
    // The next whole output line (without its line feed); false after the
    // time-out or at the end of the output.
    bool readLine(std::string& line, int timeoutMs);
    // Reads lines until one starts with the prefix.
    bool waitForPrefix(const std::string& prefix, std::string& line, int timeoutMs);
    // Closes standard input and waits for the exit: the status, or -1.
    int finish(int timeoutMs = 5000);
    // Sends the engine a signal.
    void sendSignal(int signal);
    // Waits for the exit without closing standard input, reading the output
    // meanwhile unless told not to: the status, -1 when it ended otherwise,
    // -2 when it had not ended in time.
    int waitForExit(int timeoutMs, bool readOutput = true);

    std::string directory;
    std::string transcript;  // every line read so far

private:
    int pid = -1;
    int inFd = -1;
    int outFd = -1;
    std::string pending;
};
