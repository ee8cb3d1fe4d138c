/*
 * Checks both destinations of output: the log, where chunks that start a line get a mark, and
 * descriptor 1, which must receive the whole text. The log tests read a temporary file back
 * through LogCapture, while the last test puts a pipe on descriptor 1 and empties it from a second
 * thread.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "io/io.h"
#include "io/log_capture.h"

struct MarkingCase {
    const char* name;
    std::vector<const char*> chunks;
    const char* logged;
};

TEST(Output, MarksChunksThatStartALogLine) {
    // A chunk is marked when the one before it held a line feed anywhere, so "ef" is marked
    // although it continues the line "cd".
    const MarkingCase cases[] = {
        {"one line per chunk", {"a\n", "b\n"}, "> a\n> b\n"},
        {"a line in pieces is marked once", {"move ", "e2e4", "\n", "x\n"}, "> move e2e4\n> x\n"},
        {"several lines in one chunk", {"a\nb\nc\n", "d\n"}, "> a\nb\nc\n> d\n"},
        {"a line feed in the middle sets the mark", {"ab\ncd", "ef\n"}, "> ab\ncd> ef\n"},
        {"no line feed, no mark", {"ab", "cd", "ef"}, "> abcdef"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        for (const char* chunk : c.chunks) output(chunk);
        EXPECT_EQ(log.text(), c.logged);
    }
}

TEST(Output, FormatsLongTextsWhole) {
    LogCapture log;
    std::string word(10000, 'w');
    outputf("%s %d\n", word.c_str(), 42);
    EXPECT_EQ(log.text(), "> " + word + " 42\n");
}

struct StandardOutputCase {
    const char* name;
    size_t size;
    bool nonBlocking;
};

// Standard output is a pipe whose reader starts late, so that a text larger
// than the pipe holds meets a full pipe.
TEST(Output, WritesTheWholeTextToStandardOutput) {
    const StandardOutputCase cases[] = {
        {"a short text", 3000, false},
        {"more than the pipe holds", 300000, false},
        {"a full pipe left non-blocking", 300000, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        // A full pipe now makes write fail at once instead of waiting, so the rest of the text
        // arrives only if output tries again.
        if (c.nonBlocking) fcntl(fds[1], F_SETFL, O_NONBLOCK);
        std::string written;
        std::thread reader([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            char chunk[4096];
            ssize_t n;
            while ((n = read(fds[0], chunk, sizeof chunk)) > 0) written.append(chunk, size_t(n));
        });
        int saved = dup(1);
        // Text still buffered in stdout would otherwise end up in the pipe.
        fflush(stdout);
        dup2(fds[1], 1);
        std::string text = "move e2e4\n" + std::string(c.size, 'x') + "\n";
        output(text.c_str());
        dup2(saved, 1);
        close(saved);
        // The reader sees the end only when no write end is open, so this must come before the
        // join.
        close(fds[1]);
        reader.join();
        close(fds[0]);
        EXPECT_EQ(written, text);
    }
}
