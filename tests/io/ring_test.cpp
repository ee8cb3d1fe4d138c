#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "io/input_fixture.h"
#include "io/io.h"
#include "io/log_capture.h"

using Lines = std::vector<std::string>;

struct HandOverCase {
    const char* name;
    const char* input;
    Lines lines;
};

TEST_F(InputTest, HandsOverCompleteLinesInOrderWithinOnePoll) {
    const HandOverCase cases[] = {
        {"two lines in one burst", "time 3000\notim 2900\n", {"time 3000", "otim 2900"}},
        {"an empty line is a line", "\nforce\n", {"", "force"}},
        {"a carriage return before the line feed is dropped", "go\r\nundo\r\n", {"go", "undo"}},
        {"a carriage return elsewhere stays", "a\rb\n\r\r\n", {"a\rb", "\r"}},
        {"a partial line waits for its line feed", "new\npartial", {"new"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        drain();
        storeText(c.input);
        EXPECT_EQ(pollInput(), 1);
        EXPECT_EQ(receivedLines, c.lines);
        EXPECT_EQ(pendingLines.load(), 0);
    }
}

TEST_F(InputTest, NulBytesAreDroppedAndKeepTheLineCount) {
    storeText(std::string("fo\0o\nfor\0\0ce\n", 13));
    EXPECT_EQ(pollInput(), 1);
    EXPECT_EQ(receivedLines, (Lines{"foo", "force"}));
    EXPECT_EQ(pendingLines.load(), 0);
    // A ring full of NULs still leaves room for the next line.
    storeText(std::string(inputRingSize * 2, '\0') + "quit\n");
    EXPECT_EQ(pollInput(), 1);
    EXPECT_EQ(receivedLines.back(), "quit");
}

TEST_F(InputTest, APartialLineIsCompletedByItsLineFeed) {
    storeText("usermo");
    EXPECT_EQ(pollInput(), 0);
    EXPECT_TRUE(receivedLines.empty());
    storeText("ve e7e5\n");
    EXPECT_EQ(pollInput(), 1);
    EXPECT_EQ(receivedLines, Lines{"usermove e7e5"});
}

TEST_F(InputTest, LogsEveryLineHandedOver) {
    LogCapture log;
    output("feature done=1\n");
    storeText("go\n\n");
    pollInput();
    EXPECT_EQ(log.text(), "> feature done=1\n< go\n< \n");
}

// A line that does not fit is dropped whole: no piece of it ever runs as a
// command, the lines around it are untouched, and one error line shows
// its start with unprintable bytes escaped.
TEST_F(InputTest, DropsLinesLongerThan511WholeWithOneErrorLine) {
    const std::string tell = "ptell " + std::string(505, 'x');  // 511 characters: fits
    const std::string junk = "ptell \x01" + std::string(504, 'y') + "quit";
    const std::string flood(3 * inputRingSize, 'z');  // longer than the ring itself
    ::testing::internal::CaptureStdout();
    storeText(tell + "\n" + junk + "\nforce\n" + flood + "\ngo\n");
    EXPECT_EQ(pollInput(), 1);
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(receivedLines, (Lines{tell, "force", "go"}));
    EXPECT_EQ(out, "Error (line longer than 511 characters): ptell \\x01" + std::string(57, 'y') +
                       "...\n"
                       "Error (line longer than 511 characters): " +
                       std::string(64, 'z') + "...\n");
}

// Lines of 63 characters and a line feed: 1024 of them fill 64 KiB.
static std::string numberedLine(int i) {
    std::string line = "line " + std::to_string(i) + " ";
    line.resize(63, char('a' + i % 26));
    return line;
}

TEST_F(InputTest, KeepsA64KiBBurstIntact) {
    std::string burst;
    for (int i = 0; i < 1024; i++) burst += numberedLine(i) + "\n";
    ASSERT_EQ(burst.size(), 65536u);
    storeText(burst);
    EXPECT_EQ(pendingLines.load(), 1024);
    pollInput();
    ASSERT_EQ(receivedLines.size(), 1024u);
    for (int i = 0; i < 1024; i++) ASSERT_EQ(receivedLines[size_t(i)], numberedLine(i));
}

TEST_F(InputTest, AFullRingRefusesBytesUntilAPollMakesRoom) {
    std::string line(99, 'f');
    int stored = 0;
    while (stored < 2 * inputRingSize) {
        if (storeInputByte(stored % 100 == 99 ? '\n' : 'f') < 0) break;
        stored++;
    }
    ASSERT_LT(stored, 2 * inputRingSize);
    EXPECT_GE(stored, 65536);
    pollInput();
    for (const auto& received : receivedLines) ASSERT_EQ(received, line);
    EXPECT_EQ(int(receivedLines.size()), stored / 100);
    receivedLines.clear();
    // The refused byte is stored now and the partial line is still whole.
    storeText("f\n");
    pollInput();
    EXPECT_EQ(receivedLines, Lines{std::string(stored % 100 + 1, 'f')});
}

// A partial line keeps the ring from returning to its start, so the next
// burst runs past the ring's end and continues at its start.
TEST_F(InputTest, LinesAcrossTheRingsEndArriveWhole) {
    std::string first;
    for (int i = 0; i < 900; i++) first += numberedLine(i) + "\n";
    storeText(first + "carried ");
    pollInput();
    ASSERT_EQ(receivedLines.size(), 900u);
    receivedLines.clear();
    std::string second = "over\n";
    for (int i = 900; i < 1800; i++) second += numberedLine(i) + "\n";
    storeText(second);
    pollInput();
    ASSERT_EQ(receivedLines.size(), 901u);
    EXPECT_EQ(receivedLines[0], "carried over");
    for (int i = 900; i < 1800; i++) ASSERT_EQ(receivedLines[size_t(i - 899)], numberedLine(i));
}
