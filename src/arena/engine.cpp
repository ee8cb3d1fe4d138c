#include "arena/engine.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include "io/io.h"

namespace {

// A line longer than this is dropped whole: no engine needs more.
constexpr size_t maxEngineLine = 65536;
// Read at most this much from one engine per turn of the game's loop, so
// that a flooding engine cannot keep the arena from the others.
constexpr size_t maxReadPerTurn = 65536;
// An engine that writes more than this within one second floods its output:
// the chattiest engines write a few hundred lines a second.
constexpr size_t maxBytesPerSecond = 1 << 20;
constexpr int maxLinesPerSecond = 20000;

// The features the arena knows; any other is rejected.
constexpr const char* knownFeatures[] = {
    "ping", "setboard", "playother", "san", "usermove", "time", "draw", "sigint", "sigterm",
    "reuse", "analyze", "myname", "variants", "colors", "ics", "name", "pause", "nps",
    "debug", "memory", "smp", "egt", "option", "done", "exclude", "setscore", "highlight",
};

bool isKnownFeature(const std::string& name) {
    for (const char* known : knownFeatures)
        if (name == known) return true;
    return false;
}

}  // namespace

EngineProcess::~EngineProcess() {
    if (inFd >= 0) close(inFd);
    if (outFd >= 0) close(outFd);
    killGroupAndReap();
    if (transcript) std::fclose(transcript);
}

std::string EngineProcess::start(const std::vector<std::string>& argv, const std::string& directory,
                                 long long clockZeroMs) {
    zeroMs = clockZeroMs;
    transcript = std::fopen((directory + "/transcript.txt").c_str(), "we");
    transcriptPath = directory + "/transcript.txt";
    if (!transcript) writeError = "cannot write " + transcriptPath + ": " + std::strerror(errno);
    const int errFd = open((directory + "/stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    // Every descriptor is close-on-exec, so that no engine holds another
    // engine's pipe open and hides that one's exit.
    int in[2], out[2], report[2];
    if (errFd < 0 || pipe2(in, O_CLOEXEC) || pipe2(out, O_CLOEXEC) || pipe2(report, O_CLOEXEC)) {
        if (errFd >= 0) close(errFd);
        return "cannot set up the pipes for " + argv[0] + ": " + std::strerror(errno);
    }
    std::vector<char*> words;
    for (const std::string& w : argv) words.push_back(const_cast<char*>(w.c_str()));
    words.push_back(nullptr);

    pid = fork();
    if (pid == 0) {
        // A group of its own: it and whatever it starts end together, and
        // a Ctrl-C at the terminal reaches only the arena.
        setpgid(0, 0);
        dup2(in[0], 0);
        dup2(out[1], 1);
        dup2(errFd, 2);
        // The arena ignores SIGPIPE and keeps SIGINT and SIGTERM for one
        // thread of its own; the engine gets the defaults back.
        signal(SIGPIPE, SIG_DFL);
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        if (chdir(directory.c_str()) == 0) execvp(words[0], words.data());
        const int error = errno;
        if (write(report[1], &error, sizeof error) < 0) _exit(127);
        _exit(127);
    }
    // Set from both sides, so that it holds before either goes on.
    if (pid > 0) setpgid(pid, pid);
    close(in[0]);
    close(out[1]);
    close(errFd);
    close(report[1]);
    inFd = in[1];
    outFd = out[0];
    if (pid < 0) {
        close(report[0]);
        return "cannot start " + argv[0] + ": " + std::strerror(errno);
    }
    // The report pipe closes at the exec; before that, only a failure writes.
    int error = 0;
    ssize_t n;
    do n = read(report[0], &error, sizeof error);
    while (n < 0 && errno == EINTR);
    close(report[0]);
    if (n == sizeof error) {
        waitpid(pid, nullptr, 0);
        exited = reaped = true;
        return "cannot run " + argv[0] + " in " + directory + ": " + std::strerror(error);
    }
    fcntl(inFd, F_SETFL, fcntl(inFd, F_GETFL) | O_NONBLOCK);
    fcntl(outFd, F_SETFL, fcntl(outFd, F_GETFL) | O_NONBLOCK);
    std::string command;
    for (const std::string& w : argv) command += (command.empty() ? "" : " ") + w;
    note("started " + command);
    return "";
}

void EngineProcess::log(const char* mark, const std::string& text) {
    if (!transcript) return;
    const long long t = nowMs() - zeroMs;
    if (std::fprintf(transcript, "%lld.%03lld %s %s\n", t / 1000, t % 1000, mark, text.c_str()) < 0 ||
        std::fflush(transcript) != 0) {
        writeError = "cannot write " + transcriptPath + ": " + std::strerror(errno);
        // One report is enough; the rest of the game goes unrecorded.
        std::fclose(transcript);
        transcript = nullptr;
    }
}

void EngineProcess::note(const std::string& text) { log("#", text); }

void EngineProcess::send(const std::string& line) {
    log(">", line);
    if (inFd < 0) return;
    unsent += line + "\n";
    writePending();
}

void EngineProcess::writePending() {
    while (!unsent.empty() && inFd >= 0) {
        const ssize_t n = write(inFd, unsent.data(), unsent.size());
        if (n > 0) {
            unsent.erase(0, size_t(n));
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            // Full: the rest goes when poll says there is room. Any other
            // error means the engine is gone; its output's end tells.
            if (n < 0 && errno != EAGAIN) unsent.clear();
            return;
        }
    }
}

bool EngineProcess::endOutputIfExited() {
    if (ended || !collectExit(false)) return false;
    // What it wrote before it went is still read; a child of its may hold
    // the pipe open, but the engine is the process that was started.
    readOutput();
    ended = true;
    return true;
}

void EngineProcess::countOutput(size_t bytes, int lines) {
    const long long now = nowMs();
    if (now - windowStartMs >= 1000) {
        windowStartMs = now;
        windowBytes = 0;
        windowLines = 0;
    }
    windowBytes += bytes;
    windowLines += lines;
    if (windowBytes > maxBytesPerSecond || windowLines > maxLinesPerSecond) flooded = true;
}

bool EngineProcess::readOutput() {
    // What was handed out goes once it is the larger part, so that each
    // byte is moved a bounded number of times.
    if (readPos > received.size() / 2) {
        received.erase(0, readPos);
        readPos = 0;
    }
    char chunk[4096];
    size_t taken = 0;
    while (taken < maxReadPerTurn) {
        const ssize_t n = read(outFd, chunk, sizeof chunk);
        if (n > 0) {
            received.append(chunk, size_t(n));
            taken += size_t(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            if (n == 0 || errno != EAGAIN) ended = true;
            break;
        }
    }
    countOutput(taken, 0);
    return !ended;
}

bool EngineProcess::nextLine(std::string& line) {
    for (;;) {
        const size_t end = received.find('\n', readPos);
        if (end == std::string::npos) {
            if (received.size() - readPos > maxEngineLine) {
                if (!discarding) note("a line longer than " + std::to_string(maxEngineLine) + " bytes: dropped");
                discarding = true;
                readPos = received.size();
            }
            // The last line of an output that ended without a line feed.
            if (!ended || readPos == received.size()) return false;
            line = received.substr(readPos);
            readPos = received.size();
            if (discarding) return false;
        } else {
            const bool dropped = discarding || end - readPos > maxEngineLine;
            if (!discarding && dropped) note("a line longer than " + std::to_string(maxEngineLine) + " bytes: dropped");
            discarding = false;
            if (dropped) {
                readPos = end + 1;
                continue;
            }
            line = received.substr(readPos, end - readPos);
            readPos = end + 1;
        }
        countOutput(0, 1);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        log("<", line);
        return true;
    }
}

void EngineProcess::takeFeatures(const std::string& line) {
    features.answered = true;
    size_t i = line.find(' ');
    while (i != std::string::npos && i < line.size()) {
        while (i < line.size() && line[i] == ' ') ++i;
        const size_t equals = line.find('=', i);
        if (equals == std::string::npos) break;
        const std::string name = line.substr(i, equals - i);
        std::string value;
        size_t next;
        if (equals + 1 < line.size() && line[equals + 1] == '"') {
            const size_t close = line.find('"', equals + 2);
            value = line.substr(equals + 2, close == std::string::npos ? std::string::npos : close - equals - 2);
            next = close == std::string::npos ? std::string::npos : close + 1;
        } else {
            next = line.find(' ', equals);
            value = line.substr(equals + 1, next == std::string::npos ? std::string::npos : next - equals - 1);
        }
        i = next;
        if (!isKnownFeature(name)) {
            send("rejected " + name);
            continue;
        }
        send("accepted " + name);
        const bool on = value == "1";
        if (name == "done") {
            features.done = on;
            features.moreTime = !on;
        } else if (name == "ping") {
            features.ping = on;
        } else if (name == "usermove") {
            features.usermove = on;
        } else if (name == "san") {
            features.san = on;
        } else if (name == "time") {
            features.time = on;
        } else if (name == "setboard") {
            features.setboard = on;
        } else if (name == "name") {
            features.name = on;
        } else if (name == "myname") {
            features.myname = value;
        } else if (name == "variants") {
            features.variants = value;
        }
    }
}

void EngineProcess::closeInput() {
    if (inFd >= 0) close(inFd);
    inFd = -1;
    unsent.clear();
}

bool EngineProcess::collectExit(bool wait) {
    if (pid <= 0 || exited) return true;
    siginfo_t info{};
    // WNOWAIT: the zombie keeps the group's number from being reused
    // until the group has been killed.
    if (waitid(P_PID, id_t(pid), &info, WEXITED | WNOWAIT | (wait ? 0 : WNOHANG)) == 0 && info.si_pid == pid) {
        exited = true;
        status = info.si_code == CLD_EXITED ? W_EXITCODE(info.si_status, 0) : info.si_status;
    }
    return exited;
}

void EngineProcess::killGroupAndReap() {
    if (pid <= 0 || reaped) return;
    kill(-pid, SIGKILL);
    kill(pid, SIGKILL);  // in case it never got a group of its own
    waitpid(pid, nullptr, 0);
    reaped = exited = true;
}

void EngineProcess::reap(long long deadlineMs) {
    while (!collectExit(false) && nowMs() < deadlineMs) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (!exited && pid > 0) note("killed: it did not exit after its input closed");
    // Whatever else it started goes too.
    killGroupAndReap();
}

std::string EngineProcess::endText() {
    // The output ends a moment before the process does.
    const long long deadline = nowMs() + 500;
    while (!collectExit(false) && nowMs() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (!exited) return "closed its output";
    if (WIFEXITED(status)) return "exited with status " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) return std::string("was killed by signal ") + strsignal(WTERMSIG(status));
    return "exited";
}
