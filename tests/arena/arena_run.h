// Runs the real korvalein-arena binary in a fresh directory and reads what
// it leaves there: its output, the records, the scripted engines' logs.
#pragma once

#include <fcntl.h>
#include <signal.h>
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

// The arena with the arguments, its match directory given with -dir.
inline ArenaRun runArena(std::vector<std::string> args, int timeoutMs = 60000) {
    ArenaRun run;
    const std::string home = makeTempDirectory();
    run.directory = home + "/match";
    args.insert(args.begin(), {"-dir", run.directory});
    const std::string outPath = home + "/out.txt", errPath = home + "/err.txt";
    std::vector<char*> argv{const_cast<char*>(KV_ARENA_BIN)};
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 1);
        dup2(open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 2);
        if (chdir(home.c_str()) == 0) execv(KV_ARENA_BIN, argv.data());
        _exit(127);
    }
    int status = 0;
    const auto start = std::chrono::steady_clock::now();
    while (waitpid(pid, &status, WNOHANG) != pid) {
        if (std::chrono::steady_clock::now() - start > std::chrono::milliseconds(timeoutMs)) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            status = -1;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (status != -1 && WIFEXITED(status)) run.status = WEXITSTATUS(status);
    run.out = fileText(outPath);
    run.err = fileText(errPath);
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
