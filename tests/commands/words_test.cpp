/*
 * Checks how a command line is split into words and how a word is read as a number. splitWords
 * fills the five buffers of a CommandWords, and readNumber and readBounded turn text into a value
 * that stays in range whatever the text holds.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "commands/words.h"

TEST(Words, SplitsTheFirstFiveWords) {
    struct Case {
        const char* line;
        const char* words[5];
    };
    // Words that the line does not supply must be empty strings, and a sixth word is dropped. A
    // carriage return separates like a blank, so "64\r\n" gives a plain "64".
    const Case cases[] = {
        {"", {"", "", "", "", ""}},
        {"   \t\n", {"", "", "", "", ""}},
        {"variant bughouse", {"variant", "bughouse", "", "", ""}},
        {"  holding\t[PN]  [q]\n", {"holding", "[PN]", "[q]", "", ""}},
        {"a b c d e f g", {"a", "b", "c", "d", "e"}},
        {"hash 64\r\n", {"hash", "64", "", "", ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        CommandWords w;
        splitWords(c.line, w);
        for (int i = 0; i < 5; ++i) EXPECT_STREQ(w.word[i], c.words[i]) << i;
    }
}

TEST(Words, LongWordsAreCutToTheirBuffer) {
    const std::string longWord(2000, 'x');
    const std::string line = longWord + " next";
    CommandWords w;
    splitWords(line.c_str(), w);
    // One place stays free for the terminating zero. The rest of the 2000 characters is skipped,
    // so "next" is still the second word.
    EXPECT_EQ(std::string(w.word[0]), std::string(commandTextSize - 1, 'x'));
    EXPECT_STREQ(w.word[1], "next");
}

TEST(Words, ReadsNumbersLikeTheProtocol) {
    struct Case {
        const char* text;
        long long value;
    };
    const Case cases[] = {
        {"12", 12},
        {"-5", -5},
        {"+7", 7},
        {"", 0},
        {"abc", 0},
        {"12abc", 12},
        {"-", 0},
        {"9223372036854775807", LLONG_MAX},
        {"99999999999999999999999", LLONG_MAX},
        {"-99999999999999999999999", LLONG_MIN},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(readNumber(c.text), c.value);
    }
    EXPECT_EQ(readBounded("99999999999", -10, 10), 10);
    EXPECT_EQ(readBounded("-99999999999", -10, 10), -10);
    EXPECT_EQ(readBounded("3", -10, 10), 3);
}
