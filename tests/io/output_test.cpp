#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "io/io.h"
#include "io/log_capture.h"

struct MarkingCase {
    const char* name;
    std::vector<const char*> chunks;
    const char* logged;
};

TEST(Output, MarksChunksThatStartALogLine) {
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

TEST(Output, WritesTheWholeTextToStandardOutput) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    int saved = dup(1);
    fflush(stdout);
    dup2(fds[1], 1);
    std::string text = "move e2e4\n" + std::string(3000, 'x') + "\n";
    output(text.c_str());
    dup2(saved, 1);
    close(saved);
    close(fds[1]);
    std::string written;
    char chunk[4096];
    ssize_t n;
    while ((n = read(fds[0], chunk, sizeof chunk)) > 0) written.append(chunk, size_t(n));
    close(fds[0]);
    EXPECT_EQ(written, text);
}
