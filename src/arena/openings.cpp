/*
 * Turns a text file of openings into checked Opening values and works out which opening each pair
 * of games plays. readOpenings trims and filters the lines and hands the rest to readLine, which
 * tells a FEN from moves; playMoves then plays the move lists on two fresh referee boards and
 * stores each move in coordinate form. A fault travels up as text, with "" for success, and the
 * first one ends the read with its path and line number. openingOrder stands apart: it deals in
 * indexes and touches no file.
 */
#include "arena/openings.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <memory>
#include <random>

#include "arena/options.h"
#include "movegen/movegen.h"
#include "notation/notation.h"

namespace {

constexpr int maxFenFields = 6;

// Dropping "\r" lets files with CR LF line ends read like any other; text of blanks alone gives
// "".
std::string trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

const char* boardName(int board) { return board ? "board B" : "board A"; }

// Plays the texts on the board, each turned into the coordinate form; ""
// or what is wrong with the first move that does not fit.
std::string playMoves(const std::vector<std::string>& texts, int board, Board& b, Board* partner,
                      std::vector<std::string>& played, bool bughouse) {
    for (const std::string& text : texts) {
        const Move m = textToMove(b, text.c_str());
        // Both checks come before playArenaMove, which plays what it is given without testing it.
        if (!isLegalMove(b, m)) return "illegal move " + text + (bughouse ? std::string(" on ") + boardName(board) : "");
        if (!handsHaveRoom(b, m, partner)) return "the move " + text + " overfills a hand";
        char coordinate[8];
        moveToText(m, coordinate);
        played.push_back(coordinate);
        playArenaMove(b, m, partner);
        Move moves[moveListSize];
        // In crazyhouse a stalemate ends the game too. In bughouse a side with no legal move and
        // not in check passes, since a capture on the other board can still give it a piece to
        // drop.
        if (isCheckmate(b) || (!bughouse && !b.inCheck(b.sideToMove) && legalMoves(b, moves) == 0))
            return "the game is over after " + text;
    }
    return "";
}

// One opening from a line of the file: "" or what is wrong with it.
std::string readLine(const std::string& line, Variant variant, Opening& opening) {
    const bool bughouse = variant == Variant::bughouse;
    std::vector<std::string> lists[2];
    std::string movesText = line;
    if (line.compare(0, 2, "A:") == 0) {
        if (!bughouse) return "\"A: ... | B: ...\" is for bughouse";
        const size_t bar = line.find('|');
        // With no bar, second is "" and the "B:" test returns, so bar - 2 below is computed from a
        // real position.
        const std::string second = bar == std::string::npos ? "" : trimmed(line.substr(bar + 1));
        if (second.compare(0, 2, "B:") != 0) return "board A's moves need \"| B: MOVES\" after them";
        lists[0] = wordsOf(line.substr(2, bar - 2));
        lists[1] = wordsOf(second.substr(2));
    } else {
        const std::vector<std::string> words = wordsOf(line);
        // words[0] exists because readOpenings skips blank lines. A slash, which separates the
        // ranks of a FEN, marks the line as one.
        if (words[0].find('/') != std::string::npos) {
            if (words.size() > maxFenFields) return "a FEN has at most six fields";
            // The pointers lead into words, which outlives the readFen call; the count check above
            // keeps them inside the array.
            const char* fields[maxFenFields];
            for (size_t i = 0; i < words.size(); ++i) fields[i] = words[i].c_str();
            if (const char* fault = readFen(fields, int(words.size()), opening.setup))
                return std::string("not a FEN the engine reads: ") + fault;
            opening.fromFen = true;
            opening.fen = line;
        } else {
            lists[0] = words;
            if (bughouse) lists[1] = words;
        }
    }
    if (opening.fromFen) return "";
    // The moves are played from the start on the referee's boards.
    auto boards = std::make_unique<Board[]>(2);
    startArenaBoard(boards[0]);
    startArenaBoard(boards[1]);
    for (int board = 0; board < (bughouse ? 2 : 1); ++board) {
        const std::string fault = playMoves(lists[board], board, boards[board], bughouse ? &boards[1 - board] : nullptr,
                                            opening.moves[board], bughouse);
        if (!fault.empty()) return fault;
    }
    return "";
}

}  // namespace

// Adds to openings without clearing it, so after a fault the openings read before the bad line are
// still there.
std::string readOpenings(const std::string& path, Variant variant, std::vector<Opening>& openings) {
    std::ifstream in(path);
    if (!in) return "cannot read the openings file " + path + ": " + std::strerror(errno);
    int number = 0;
    for (std::string text; std::getline(in, text);) {
        // Skipped lines count as well, so the number in a message is the line's place in the file.
        ++number;
        const std::string line = trimmed(text);
        if (line.empty() || line[0] == '#') continue;
        Opening opening;
        opening.line = number;
        const std::string fault = readLine(line, variant, opening);
        if (!fault.empty()) return path + ":" + std::to_string(number) + ": " + fault;
        openings.push_back(opening);
    }
    // getline stops the same way at the end of the file and on a read error; bad() tells the error
    // apart.
    if (in.bad()) return "cannot read the openings file " + path + ": " + std::strerror(errno);
    if (openings.empty()) return "the openings file " + path + " holds no opening";
    return "";
}

// Fills the order in rounds of all openings: 3 openings and 5 pairs in file order give 0 1 2 0 1.
// openingCount must be at least 1 when pairs are wanted, or the loop would not end.
std::vector<int> openingOrder(int openingCount, int pairs, bool random, uint64_t seed) {
    std::vector<int> order;
    std::vector<int> shuffled(static_cast<size_t>(openingCount));
    // mt19937_64 gives the same numbers everywhere; the shuffle is written
    // out so that a seed plays the same openings on every library.
    std::mt19937_64 generator(seed);
    while (int(order.size()) < pairs) {
        for (int i = 0; i < openingCount; ++i) shuffled[size_t(i)] = i;
        // Each place from the last down swaps with one at or below it: with 3 openings, i = 2
        // picks from 0 to 2, then i = 1 from 0 to 1. The generator runs on between rounds, so each
        // round draws new numbers.
        if (random)
            for (int i = openingCount - 1; i > 0; --i) std::swap(shuffled[size_t(i)], shuffled[size_t(generator() % uint64_t(i + 1))]);
        for (int i = 0; i < openingCount && int(order.size()) < pairs; ++i) order.push_back(shuffled[size_t(i)]);
    }
    return order;
}
