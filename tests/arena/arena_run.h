// Runs the real korvalein-arena binary in a fresh directory and reads what
// it leaves there: its output, the records, the scripted engines' logs.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/engine_process.h"
#include "testmodes/gamerecord.h"

#ifndef KV_ARENA_BIN
#error "KV_ARENA_BIN must name the arena binary"
#endif

struct ArenaRun {
    std::string out, err;
    int status = -1;        // -1: killed at the time-out or ended by a signal
    std::string directory;  // the match directory (-dir) inside the run's own
};

inline std::string fileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

inline std::vector<std::string> fileLines(const std::string& path) {
    std::vector<std::string> lines;
    std::istringstream in(fileText(path));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// An arena started in the background: its process and where its output goes.
struct ArenaProcess {
    pid_t pid = -1;
    std::string outPath, errPath;
    int outPipe = -1;  // with a file-size limit the output comes through a pipe
};

// Starts the arena with the arguments, its match directory given with -dir.
// A file-size limit (bytes, 0 for none) makes every write past it fail, as
// on a full disk; the arena's output and errors then come together, in err.
inline ArenaProcess startArena(std::vector<std::string> args, ArenaRun& run, long fileSizeLimit = 0) {
    ArenaProcess arena;
    const std::string home = makeTempDirectory();
    run.directory = home + "/match";
    args.insert(args.begin(), {"-dir", run.directory});
    arena.outPath = home + "/out.txt";
    arena.errPath = home + "/err.txt";
    std::vector<char*> argv{const_cast<char*>(KV_ARENA_BIN)};
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    int pipeFds[2] = {-1, -1};
    if (fileSizeLimit && pipe(pipeFds) != 0) return arena;
    arena.pid = fork();
    if (arena.pid == 0) {
        if (fileSizeLimit) {
            dup2(pipeFds[1], 1);
            dup2(pipeFds[1], 2);
            const rlimit limit{rlim_t(fileSizeLimit), rlim_t(fileSizeLimit)};
            setrlimit(RLIMIT_FSIZE, &limit);
            // A write past the limit then fails with EFBIG instead.
            signal(SIGXFSZ, SIG_IGN);
        } else {
            dup2(open(arena.outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 1);
            dup2(open(arena.errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 2);
        }
        if (chdir(home.c_str()) == 0) execv(KV_ARENA_BIN, argv.data());
        _exit(127);
    }
    if (fileSizeLimit) {
        close(pipeFds[1]);
        arena.outPipe = pipeFds[0];
    }
    return arena;
}

// Waits for the arena to end (killing it at the time-out) and takes its output.
inline void finishArena(ArenaProcess& arena, ArenaRun& run, int timeoutMs = 60000) {
    int status = 0;
    const auto start = std::chrono::steady_clock::now();
    while (waitpid(arena.pid, &status, WNOHANG) != arena.pid) {
        if (std::chrono::steady_clock::now() - start > std::chrono::milliseconds(timeoutMs)) {
            kill(arena.pid, SIGKILL);
            waitpid(arena.pid, &status, 0);
            status = -1;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (status != -1 && WIFEXITED(status)) run.status = WEXITSTATUS(status);
    if (arena.outPipe >= 0) {
        char chunk[4096];
        for (ssize_t n; (n = read(arena.outPipe, chunk, sizeof chunk)) > 0;) run.err.append(chunk, size_t(n));
        close(arena.outPipe);
    } else {
        run.out = fileText(arena.outPath);
        run.err = fileText(arena.errPath);
    }
}

// The arena with the arguments, its match directory given with -dir.
inline ArenaRun runArena(std::vector<std::string> args, int timeoutMs = 60000, long fileSizeLimit = 0) {
    ArenaRun run;
    ArenaProcess arena = startArena(std::move(args), run, fileSizeLimit);
    finishArena(arena, run, timeoutMs);
    return run;
}

// The moves readGameMove hands out for one board, blank-separated, and the
// text and status it ends with.
inline std::string recordMoves(const std::string& path, char board, std::string& end, int& status) {
    FILE* f = std::fopen(path.c_str(), "r");
    std::string moves;
    GameText text;
    if (!f) return "(no file)";
    while ((status = readGameMove(f, board, text)) == 0 && std::string(text) != gameOverText)
        moves.append(moves.empty() ? "" : " ").append(text);
    end = text;
    std::fclose(f);
    return moves;
}
