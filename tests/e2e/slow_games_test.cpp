// Whole games between two engine processes, refereed by the engine's own
// rules on a board of the test's: every move sent must be legal, and a game
// that ends in mate must end with the result line from both engines.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "common/flags.h"
#include "movegen/movegen.h"
#include "notation/notation.h"
#include "support/engine_process.h"
#include "support/positions.h"

namespace {

constexpr int moveTimeoutMs = 30000;
// Thirty seconds on each clock, in centiseconds: a tenth of a second a move.
constexpr const char* clockLine = "300";

struct GameResult {
    int plies = 0;
    bool mate = false;
    std::string failure;  // "" when every move was legal and answered
};

// What the engine said on its turn.
enum class Turn { moved, noMove, failed };

// Reads the engine's next move, answering a request to wait for pieces
// with "?" so that a game without a partner goes on. In bughouse a side in
// a check that a piece could block has no move and waits for pieces, which
// no partner sends here: that ends the game.
Turn nextMove(EngineSession& engine, std::string& move) {
    std::string line;
    while (engine.readLine(line, moveTimeoutMs)) {
        if (line.compare(0, 5, "move ") == 0) {
            move = line.substr(5);
            return Turn::moved;
        }
        if (line.compare(0, 10, "  0 -32000") == 0) return Turn::noMove;
        if (line.compare(0, 22, "tellics ptell sitting ") == 0) engine.send("?");
        if (line.compare(0, 13, "Illegal move:") == 0) return Turn::failed;
    }
    return Turn::failed;
}

GameResult playGame(bool bughouse, int maxPlies) {
    GameResult result;
    EngineSession engines[2];
    for (EngineSession& e : engines) {
        e.send("xboard");
        e.send("new");
        e.send(bughouse ? "variant bughouse" : "variant crazyhouse");
    }
    auto referee = std::make_unique<Board>();
    startGame(*referee, bughouse);

    engines[white].send(std::string("time ") + clockLine);
    engines[white].send(std::string("otim ") + clockLine);
    engines[white].send("go");
    for (Color mover = white; result.plies < maxPlies; mover = otherColor(mover)) {
        std::string text;
        const Turn turn = nextMove(engines[mover], text);
        if (turn == Turn::noMove) {
            Move moves[moveListSize];
            if (legalMoves(*referee, moves) != 0) result.failure = "a side with legal moves said it had none";
            break;
        }
        if (turn == Turn::failed) {
            result.failure = "no move from the engine at ply " + std::to_string(result.plies);
            return result;
        }
        const Move m = textToMove(*referee, text.c_str());
        if (!isLegalMove(*referee, m)) {
            result.failure = "illegal move " + text + " at ply " + std::to_string(result.plies);
            return result;
        }
        referee->makeMove(m);
        ++result.plies;
        EngineSession& other = engines[otherColor(mover)];
        if (isCheckmate(*referee)) {
            result.mate = true;
            const std::string line = mover == white ? "1-0 {White Mates}" : "0-1 {Black Mates}";
            other.send(text);
            std::string seen;
            if (!engines[mover].waitForPrefix(line, seen, 5000) || !other.waitForPrefix(line, seen, 5000))
                result.failure = "no result line after the mate " + text;
            break;
        }
        other.send(std::string("time ") + clockLine);
        other.send(std::string("otim ") + clockLine);
        other.send(text);
    }
    for (EngineSession& e : engines) {
        e.send("quit");
        if (e.finish() != 0) result.failure += " (an engine did not end cleanly)";
    }
    return result;
}

}  // namespace

TEST(Games, CrazyhouseSelfPlayEndsInMate) {
    const GameResult r = playGame(false, 400);
    EXPECT_EQ(r.failure, "");
    EXPECT_TRUE(r.mate) << r.plies << " plies";
}

TEST(Games, BughouseSelfPlayStaysLegal) {
    const GameResult r = playGame(true, 120);
    EXPECT_EQ(r.failure, "");
    EXPECT_GT(r.plies, 0);
}
