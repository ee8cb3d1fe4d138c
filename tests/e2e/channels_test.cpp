#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "e2e/log_lines.h"
#include "support/engine_process.h"

static const char* const logName = "kv-4b.Brisk08.txt";

using Lines = std::vector<std::string>;

TEST(Channels, ClosedInputEndsTheEngineAfterTheLastLine) {
    EngineRun run = runEngine({"new", "force"});
    EXPECT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(loggedInput(run.file(logName)), (Lines{"new", "force", "quit"}));
}

TEST(Channels, InputLinesAreLoggedAsTheyArrive) {
    std::string longLine(600, 'q');
    EngineRun run = runEngine({"go\r", "", longLine, "quit"});
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(loggedInput(run.file(logName)), (Lines{"go", "", std::string(511, 'q'), std::string(89, 'q'), "quit"}));
}

TEST(Channels, ABurstOfInputArrivesLineByLine) {
    Lines lines;
    for (int i = 0; i < 1000; i++) lines.push_back("ptell " + std::to_string(i) + std::string(size_t(i % 40), '.'));
    lines.push_back("quit");
    EngineRun run = runEngine(lines);
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(loggedInput(run.file(logName)), lines);
}

// The engine with raw input bytes and, if asked, a standard output that
// nobody reads: things runEngine does not do.
struct RawRun {
    int exitStatus = -1;
    std::string err;
    std::string directory;
};

static RawRun runRaw(const std::string& input, bool outputClosed) {
    RawRun run;
    run.directory = makeTempDirectory();
    int in[2], out[2], err[2];
    if (pipe(in) || pipe(out) || pipe(err)) return run;
    signal(SIGPIPE, SIG_IGN);
    // Without a reader from the start, the banner's write must fail.
    if (outputClosed) close(out[0]);
    pid_t pid = fork();
    if (pid == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        dup2(err[1], 2);
        for (int fd : {in[0], in[1], out[1], err[0], err[1]}) close(fd);
        if (!outputClosed) close(out[0]);
        // The test ignores SIGPIPE for itself; the engine starts as an
        // interface would start it, with the signal's default action.
        signal(SIGPIPE, SIG_DFL);
        if (chdir(run.directory.c_str()) != 0) _exit(126);
        unsetenv("DB_DIRECTORY");
        setenv("HOME", run.directory.c_str(), 1);
        execl(KORVALEIN_BIN, KORVALEIN_BIN, static_cast<char*>(nullptr));
        _exit(127);
    }
    close(in[0]);
    close(out[1]);
    close(err[1]);
    if (write(in[1], input.data(), input.size()) < 0) {
    }
    close(in[1]);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    int status = 0;
    std::string discarded;
    for (;;) {
        pollfd fds[2] = {{err[0], POLLIN, 0}, {outputClosed ? -1 : out[0], POLLIN, 0}};
        if (poll(fds, 2, 10) > 0) {
            char chunk[4096];
            ssize_t n;
            if (fds[0].revents && (n = read(err[0], chunk, sizeof chunk)) > 0) run.err.append(chunk, size_t(n));
            if (fds[1].revents && (n = read(out[0], chunk, sizeof chunk)) > 0) discarded.append(chunk, size_t(n));
        }
        if (waitpid(pid, &status, WNOHANG) == pid) break;
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            break;
        }
    }
    char chunk[4096];
    ssize_t n;
    fcntl(err[0], F_SETFL, O_NONBLOCK);
    while ((n = read(err[0], chunk, sizeof chunk)) > 0) run.err.append(chunk, size_t(n));
    close(err[0]);
    if (!outputClosed) close(out[0]);
    if (WIFEXITED(status)) run.exitStatus = WEXITSTATUS(status);
    return run;
}

TEST(Channels, ALastLineWithoutItsLineFeedIsNotLost) {
    RawRun run = runRaw("new\nforce", false);
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EngineRun files;
    files.directory = run.directory;
    EXPECT_EQ(loggedInput(files.file(logName)), (Lines{"new", "force", "quit"}));
}

TEST(Channels, AFailedWriteToStandardOutputEndsTheEngine) {
    RawRun run = runRaw("quit\n", true);
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_EQ(run.err.rfind("output(): ", 0), 0u) << run.err;
}
