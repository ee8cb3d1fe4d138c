// A test's view of the input channel: standard input is a pipe the test
// writes to, and the lines handed over are recorded instead of run.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "commands/commands.h"
#include "io/io.h"

// The write end of the pipe that replaced standard input, made before the
// first poll starts the input thread, so the thread never reads the
// terminal or whatever the test runner left on descriptor 0.
inline int testInputWriter() {
    static int writer = [] {
        int fds[2];
        if (pipe(fds) != 0) return -1;
        dup2(fds[0], 0);
        close(fds[0]);
        return fds[1];
    }();
    return writer;
}

inline std::vector<std::string> receivedLines;

inline void recordLine(const char* line) { receivedLines.push_back(line); }

// Waits (generously) until the input thread has counted n lines.
inline bool waitForPendingLines(int n) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (pendingLines.load() < n) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

inline void storeText(const std::string& text) {
    for (char c : text) ASSERT_EQ(storeInputByte(c), 0);
}

inline void writeInput(const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = write(testInputWriter(), text.data() + done, text.size() - done);
        ASSERT_GT(n, 0);
        done += size_t(n);
    }
}

class InputTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_GE(testInputWriter(), 0);
        lineHandler = recordLine;
        drain();
    }
    void TearDown() override {
        drain();
        lineHandler = parseCommand;
    }
    // Ends whatever a test left half-stored and takes every line out.
    static void drain() {
        storeInputByte('\n');
        pollInput();
        receivedLines.clear();
    }
};
