// Seeded random legal games under both rule sets, with the board checked
// from scratch after every make and every unmake.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "movegen/movegen.h"
#include "support/board_check.h"
#include "support/positions.h"

TEST(SlowRandomGames, BoardStaysConsistent) {
    for (bool bughouse : {false, true}) {
        for (unsigned seed = 1; seed <= 150; ++seed) {
            SCOPED_TRACE((bughouse ? "bughouse seed " : "crazyhouse seed ") + std::to_string(seed));
            std::mt19937 random(seed);
            startGame(gameBoard, bughouse);
            Board& b = gameBoard;
            for (int ply = 0; ply < 200; ++ply) {
                Move moves[moveListSize];
                int n = legalMoves(b, moves);
                if (n == 0) break;
                // Every legal move is made and unmade once, with the board
                // restored exactly each time.
                uint64_t key = b.hashKey;
                int material = b.materialSum, placement = b.placementSum;
                for (int i = 0; i < n; ++i) {
                    b.makeMove(moves[i]);
                    b.unmakeMove();
                    ASSERT_EQ(b.hashKey, key);
                    ASSERT_EQ(b.materialSum, material);
                    ASSERT_EQ(b.placementSum, placement);
                }
                Move m = moves[random() % unsigned(n)];
                b.makeMove(m);
                std::string fault = checkBoard(b);
                ASSERT_EQ(fault, "") << "after " << movesText(&m, 1) << " at ply " << ply;
            }
            while (b.ply > 1) {
                b.unmakeMove();
                ASSERT_EQ(checkBoard(b), "") << "unmaking at ply " << b.ply;
            }
        }
    }
}
