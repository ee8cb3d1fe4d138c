/*
 * Sends text through the pipe on standard input, where the input thread stores it until a poll
 * hands the lines to the recorder.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "io/input_fixture.h"
#include "io/io.h"

using Lines = std::vector<std::string>;

// These go through the real input thread, reading the pipe that stands in
// for standard input.

TEST_F(InputTest, TheThreadDeliversABurstInOneHandOver) {
    pollInput();  // starts the thread if no test did yet
    writeInput("xboard\nprotover 2\n");
    ASSERT_TRUE(waitForPendingLines(2));
    EXPECT_EQ(pollInput(), 1);
    EXPECT_EQ(receivedLines, (Lines{"xboard", "protover 2"}));
}

TEST_F(InputTest, TheThreadKeepsALargeBurstIntact) {
    pollInput();
    std::string burst;
    Lines expected;
    for (int i = 0; i < 1600; i++) {
        expected.push_back("ptell " + std::to_string(i) + std::string(size_t(i % 50), '.'));
        burst += expected.back() + "\n";
    }
    ASSERT_GT(burst.size(), 50000u);
    // The ring holds at least 64 KiB, so the whole burst fits without a poll making room.
    // Otherwise the wait below, which does not poll, could not reach 1600 lines.
    ASSERT_LT(burst.size(), 65536u);
    writeInput(burst);
    ASSERT_TRUE(waitForPendingLines(1600));
    pollInput();
    EXPECT_EQ(receivedLines, expected);
}

TEST_F(InputTest, WaitForInputReturnsOnceALineArrives) {
    pollInput();
    std::thread writer([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        writeInput("half");
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        writeInput(" move\n");
    });
    // "half" alone must not end the wait. No poll follows, so waitForInput itself has to hand the
    // line over.
    waitForInput();
    writer.join();
    EXPECT_EQ(receivedLines, Lines{"half move"});
}
