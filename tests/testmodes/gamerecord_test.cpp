#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "testmodes/gamerecord.h"

namespace {

// A file holding exactly the text, read from its start.
FILE* fileWith(const std::string& text) {
    FILE* f = std::tmpfile();
    std::fputs(text.c_str(), f);
    std::rewind(f);
    return f;
}

std::vector<std::string> tokensOf(const std::string& text, std::string& err) {
    FILE* f = fileWith(text);
    std::vector<std::string> tokens;
    GameText token;
    testing::internal::CaptureStderr();
    do {
        readToken(f, token);
        tokens.push_back(token);
    } while (token[0]);
    err = testing::internal::GetCapturedStderr();
    std::fclose(f);
    return tokens;
}

// The moves readGameMove hands out, then its last text and status.
std::string movesOf(const std::string& text, char board) {
    FILE* f = fileWith(text);
    std::string moves;
    GameText move;
    int status;
    while ((status = readGameMove(f, board, move)) == 0 && std::string(move) != gameOverText) moves += std::string(move) + " ";
    std::fclose(f);
    return moves + move + (status == 0 ? " 0" : " -1");
}

}  // namespace

TEST(GameRecordReader, Tokens) {
    struct Case {
        std::string text;
        std::vector<std::string> tokens;  // the last one is always empty
        const char* err;
    };
    const std::string longWord(600, 'x');
    const Case cases[] = {
        {"e4", {"e4", ""}, ""},
        // The first character and the word after it, blanks between or not.
        {"e 4 Nf3", {"e4", "Nf3", ""}, ""},
        {"  12A.\n\tNf3\r\n", {"12A.", "Nf3", ""}, ""},
        {"x", {"x", ""}, ""},
        // Tags and comments are whole, each word followed by one blank.
        {"[Event \"Two  words\"] 1-0", {"[Event \"Two words\"] ", "1-0", ""}, ""},
        {"[Site] {a} { b  c }\n[] {}", {"[Site] ", "{a} ", "{b c } ", "[] ", "{} ", ""}, ""},
        // Only a word that ends with the closing bracket closes.
        {"{a}b c} 1A.", {"{a}b c} ", "1A.", ""}, ""},
        {"[Event \"open\n1A. e4", {""}, "Error parsing BGPN file, unterminated [\n"},
        {"1A. e4 {never closed", {"1A.", "e4", ""}, "Error parsing BGPN file, unterminated {\n"},
        {"", {""}, ""},
        {longWord + " e4", {std::string(gameTextSize - 1, 'x'), "e4", ""}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 40));
        std::string err;
        EXPECT_EQ(tokensOf(c.text, err), c.tokens);
        EXPECT_EQ(err, c.err);
    }
}

TEST(GameRecordReader, MovesOfOneBoard) {
    struct Case {
        const char* text;
        char board;
        const char* moves;  // the moves, then the last text and status
    };
    const Case cases[] = {
        {"1A. e4 1B. d4 1a. e5 1b. d5 2A. Nf3\n", 'A', "e4 e5 Nf3 OVER -1"},
        {"1A. e4 1B. d4 1a. e5 1b. d5 2A. Nf3\n", 'b', "d4 d5 OVER -1"},
        // Tags, comments and their move numbers are skipped.
        {"[Result \"1-0\"] {1A. d4} 1A. e4 {12.5} 1a. e5", 'A', "e4 e5 OVER -1"},
        {"1A. e4 0-1 1a. e5", 'A', "e4 OVER 0"},
        {"1A. e4 1/2-1/2", 'A', "e4 OVER 0"},
        {"1A. e4 1-0", 'A', "e4 OVER 0"},
        // Numbers without a board letter name no move.
        {"1. e4 e5 2. Nf3 Nc6 *\n", 'A', "OVER -1"},
        {"1. e4 e5 2. Nf3 Nc6 1-0\n", 'A', "OVER 0"},
        // A file cut off after a move number, or inside a comment.
        {"1A. e4 1a.", 'A', "e4 OVER -1"},
        {"1A. e4 1a.\n", 'A', "e4 OVER -1"},
        {"1A. e4 {open 1a. e5", 'A', "e4 OVER -1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        testing::internal::CaptureStderr();
        EXPECT_EQ(movesOf(c.text, c.board), c.moves);
        testing::internal::GetCapturedStderr();
    }
}
