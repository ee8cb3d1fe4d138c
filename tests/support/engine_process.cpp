/*
 * Runs the engine binary as a child process with pipes for its standard streams. runEngine handles
 * a whole run: it prepares the directory, feeds all lines while collecting output, waits for the
 * end or the timeout and returns the results. EngineSession keeps the child alive for a dialogue
 * of send and readLine until finish or the destructor ends it. Both ignore SIGPIPE in the test
 * process, so writing to an engine that has gone gives an error instead of ending the test.
 */
#include "support/engine_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#ifndef KORVALEIN_BIN
#error "KORVALEIN_BIN must name the engine binary"
#endif

std::vector<std::string> EngineRun::outLines() const {
    std::vector<std::string> lines;
    std::stringstream stream(out);
    std::string line;
    while (std::getline(stream, line)) lines.push_back(line);
    return lines;
}

// A file that does not exist reads as an empty string.
std::string EngineRun::file(const std::string& name) const {
    std::ifstream in(directory + "/" + name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Without the table message in the output, all of it is returned.
std::string EngineRun::afterStartUp() const {
    const std::string created = "Created 16777216 byte transposition table and 4194304 byte learn table.\n\n";
    const size_t at = out.find(created);
    return at == std::string::npos ? out : out.substr(at + created.size());
}

std::string makeTempDirectory() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/kvtest-XXXXXX";
    // mkdtemp overwrites the six X characters in place, so it needs a writable buffer with a
    // terminating zero.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back(0);
    if (!mkdtemp(buffer.data())) return "";
    return buffer.data();
}

// Starts the engine in the directory with the pipes as its standard
// streams; returns the child's process id.
static pid_t spawnEngine(const std::string& directory, const EngineOptions& options, int in[2], int out[2],
                         int err[2]) {
    pid_t pid = fork();
    // The parent leaves here, as does a failed fork with -1; everything below runs in the child.
    if (pid != 0) return pid;
    dup2(in[0], 0);
    dup2(out[1], 1);
    dup2(err[1], 2);
    // The copies made by dup2 do not inherit close-on-exec, so streams 0 to 2 live on while the
    // originals go. An end the parent has already closed is -1.
    for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]})
        if (fd >= 0) close(fd);
    // Comes after the dup2 calls, so a test can also take away a standard stream.
    for (int fd : options.closedDescriptors) close(fd);
    // The test ignores SIGPIPE for itself; the engine starts as an
    // interface would start it, with the signal's default action.
    signal(SIGPIPE, SIG_DFL);
    if (options.fileSizeLimit > 0) {
        // Writes past the limit fail as on a full disk instead of ending the process.
        signal(SIGXFSZ, SIG_IGN);
        rlimit limit = {rlim_t(options.fileSizeLimit), rlim_t(options.fileSizeLimit)};
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    // _exit skips the exit handlers and buffered output that the child inherited from the test.
    if (chdir(directory.c_str()) != 0) _exit(126);
    unsetenv("DB_DIRECTORY");
    setenv("HOME", directory.c_str(), 1);
    // Applied last, so a test can override HOME or set DB_DIRECTORY again.
    for (const auto& [name, value] : options.env) setenv(name.c_str(), value.c_str(), 1);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(KORVALEIN_BIN));
    for (const auto& a : options.args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(KORVALEIN_BIN, argv.data());
    _exit(127);
}

static void writeFiles(const std::string& directory, const EngineOptions& options) {
    for (const auto& [name, contents] : options.files) {
        std::ofstream f(directory + "/" + name, std::ios::binary);
        f << contents;
    }
    // Runs after the files are written, so it can still change them.
    if (options.prepare) options.prepare(directory);
}

// Reads at most one chunk. A result of 0 is the end of the stream; an error such as EAGAIN leaves
// it open for another try.
static void drain(int fd, std::string& into, bool& open) {
    char chunk[4096];
    ssize_t n = read(fd, chunk, sizeof chunk);
    if (n > 0) into.append(chunk, size_t(n));
    else if (n == 0) open = false;
}

EngineRun runEngine(const std::vector<std::string>& lines, const EngineOptions& options) {
    EngineRun run;
    run.directory = options.directory.empty() ? makeTempDirectory() : options.directory;
    writeFiles(run.directory, options);
    int in[2], out[2], err[2];
    // Close-on-exec, so that an engine started later holds no end of these.
    if (pipe2(in, O_CLOEXEC) || pipe2(out, O_CLOEXEC) || pipe2(err, O_CLOEXEC)) return run;
    signal(SIGPIPE, SIG_IGN);
    bool outOpen = true, errOpen = true;
    if (options.outputUnread) {
        close(out[0]);
        // poll ignores a negative descriptor, so the slot can stay in the array below.
        out[0] = -1;
        outOpen = false;
    }
    pid_t pid = spawnEngine(run.directory, options, in, out, err);
    // The parent must give up the child's ends: while it held a write end itself, it would never
    // see the end of the output.
    close(in[0]);
    close(out[1]);
    close(err[1]);
    if (outOpen) fcntl(out[0], F_SETFL, O_NONBLOCK);
    fcntl(err[0], F_SETFL, O_NONBLOCK);

    auto start = std::chrono::steady_clock::now();
    auto elapsedMs = [&] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
            .count();
    };
    bool signalSent = options.signalNumber == 0;
    // Sends the signal once it is due, then waits up to waitMs for output and collects it. The
    // waiting loops up to the engine's exit go through here, so neither the signal nor the reading
    // stalls.
    auto pump = [&](int waitMs) {
        if (!signalSent && elapsedMs() >= options.signalAfterMs) {
            kill(pid, options.signalNumber);
            signalSent = true;
        }
        pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
        if (poll(fds, 2, waitMs) > 0) {
            // A closed pipe may report POLLHUP alone; the read then returns 0 and marks the stream
            // as ended.
            if (outOpen && (fds[0].revents & (POLLIN | POLLHUP))) drain(out[0], run.out, outOpen);
            if (errOpen && (fds[1].revents & (POLLIN | POLLHUP))) drain(err[0], run.err, errOpen);
        }
    };
    // Writing never blocks, so that an engine busy writing a long reply
    // cannot deadlock against a test still writing its input.
    fcntl(in[1], F_SETFL, O_NONBLOCK);
    bool inputOpen = true;
    for (size_t i = 0; i < lines.size(); ++i) {
        std::string text = lines[i];
        if (options.lastLineFeed || i + 1 < lines.size()) text += "\n";
        size_t done = 0;
        while (inputOpen && done < text.size()) {
            // A write may take only part of the text, so `done` advances by what was accepted.
            // When the pipe is full, pump empties the engine's output before the next try.
            ssize_t n = write(in[1], text.data() + done, text.size() - done);
            if (n > 0) done += size_t(n);
            else if (n < 0 && errno != EAGAIN && errno != EINTR) inputOpen = false;
            else pump(5);
            if (elapsedMs() > options.timeoutMs) inputOpen = false;
        }
        if (!inputOpen) break;
        if (options.lineDelayMs > 0) {
            auto until = elapsedMs() + options.lineDelayMs;
            while (elapsedMs() < until) pump(5);
        }
    }
    // The engine sees the end of its input here; otherwise the pipe stays open until it has
    // exited.
    if (options.closeInput) close(in[1]);

    int status = 0;
    bool exited = false;
    while (!exited) {
        pump(10);
        // WNOHANG keeps the output flowing between checks; an engine stuck on a full output pipe
        // could not exit.
        pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid) exited = true;
        else if (elapsedMs() > options.timeoutMs) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            run.timedOut = true;
            exited = true;
        }
    }
    // Output written just before the exit may still sit in the pipes. The loop ends at both ends
    // of stream or after 100 ms of silence, in case another process still holds a write end.
    while (outOpen || errOpen) {
        pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
        if (poll(fds, 2, 100) <= 0) break;
        if (outOpen && fds[0].revents) drain(out[0], run.out, outOpen);
        if (errOpen && fds[1].revents) drain(err[0], run.err, errOpen);
    }
    if (!options.closeInput) close(in[1]);
    if (out[0] >= 0) close(out[0]);
    close(err[0]);
    // After a timeout the status only reflects the SIGKILL sent above, so it is not recorded.
    if (!run.timedOut && WIFEXITED(status)) run.exitStatus = WEXITSTATUS(status);
    if (!run.timedOut && WIFSIGNALED(status)) run.endSignal = WTERMSIG(status);
    return run;
}

EngineSession::EngineSession(const EngineOptions& options) {
    directory = options.directory.empty() ? makeTempDirectory() : options.directory;
    writeFiles(directory, options);
    int in[2], out[2], err[2];
    // Close-on-exec, so that an engine started later holds no end of these.
    if (pipe2(in, O_CLOEXEC) || pipe2(out, O_CLOEXEC) || pipe2(err, O_CLOEXEC)) return;
    signal(SIGPIPE, SIG_IGN);
    pid = spawnEngine(directory, options, in, out, err);
    close(in[0]);
    close(out[1]);
    close(err[1]);
    // Standard error is left to the test's own: nothing reads it here.
    close(err[0]);
    inFd = in[1];
    outFd = out[0];
    fcntl(outFd, F_SETFL, O_NONBLOCK);
}

// finish and waitForExit set pid to -1 once the child is reaped, so only a child not yet waited
// for is killed here.
EngineSession::~EngineSession() {
    if (inFd >= 0) close(inFd);
    if (pid > 0) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    if (outFd >= 0) close(outFd);
}

// This descriptor blocks, so a line that does not fit in the pipe waits for the engine to read. An
// error other than EINTR drops the rest.
void EngineSession::send(const std::string& line) {
    if (inFd < 0) return;
    const std::string text = line + "\n";
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = write(inFd, text.data() + done, text.size() - done);
        if (n > 0) done += size_t(n);
        else if (n < 0 && errno != EINTR) return;
    }
}

// Bytes after the last line feed stay in `pending` for the next call. On a timeout or the end of
// output the result is false and `line` is unchanged.
bool EngineSession::readLine(std::string& line, int timeoutMs) {
    auto start = std::chrono::steady_clock::now();
    for (;;) {
        size_t end = pending.find('\n');
        if (end != std::string::npos) {
            line = pending.substr(0, end);
            pending.erase(0, end + 1);
            transcript += line + "\n";
            return true;
        }
        // Tested after the buffer, so lines received before the stream ended are still handed out.
        if (outFd < 0) return false;
        const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(
                                std::chrono::steady_clock::now() - start)
                                .count();
        if (waited >= timeoutMs) return false;
        pollfd fd = {outFd, POLLIN, 0};
        if (poll(&fd, 1, int(timeoutMs - waited)) <= 0) continue;
        bool open = true;
        drain(outFd, pending, open);
        if (!open) {
            close(outFd);
            outFd = -1;
        }
    }
}

// The timeout covers all lines together: with 1000 ms allowed and 300 gone, the next read gets
// 700. Lines passed over remain in the transcript.
bool EngineSession::waitForPrefix(const std::string& prefix, std::string& line, int timeoutMs) {
    auto start = std::chrono::steady_clock::now();
    for (;;) {
        const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(
                                std::chrono::steady_clock::now() - start)
                                .count();
        if (waited >= timeoutMs) return false;
        if (!readLine(line, int(timeoutMs - waited))) return false;
        if (line.compare(0, prefix.size(), prefix) == 0) return true;
    }
}

// Closing the input lets the engine end by itself. The result is its exit status, or -1 if it was
// ended by a signal or had to be killed.
int EngineSession::finish(int timeoutMs) {
    if (inFd >= 0) {
        close(inFd);
        inFd = -1;
    }
    const int status = waitForExit(timeoutMs);
    if (status == -2) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        pid = -1;
        return -1;
    }
    return status;
}

void EngineSession::sendSignal(int signal) {
    if (pid > 0) kill(pid, signal);
}

// Returns the exit status, -1 without a child or after a death by signal, and -2 on a timeout,
// when the child is still running. Reading meanwhile keeps the engine from blocking on a full pipe
// and adds to the transcript.
int EngineSession::waitForExit(int timeoutMs, bool readOutput) {
    if (pid <= 0) return -1;
    auto start = std::chrono::steady_clock::now();
    int status = 0;
    for (;;) {
        std::string ignored;
        if (!readOutput) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        while (readOutput && readLine(ignored, 10)) {
        }
        pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid) break;
        if (std::chrono::steady_clock::now() - start > std::chrono::milliseconds(timeoutMs)) return -2;
    }
    // Once reaped, the process id may be given to another process, so it must not be signalled
    // again.
    pid = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
