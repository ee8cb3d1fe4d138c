// What a finished game gives the learn table: its positions, walked back
// from the end to the start.
#include "game/game.h"
#include "tables/learn.h"

void learnFromGame(Board& b, int reward) {
    GamePosition positions[maxGamePly];
    int count = 0;
    const int finalPly = b.ply;
    while (takeBack(b) == 0)
        if (count < maxGamePly) positions[count++] = GamePosition{b.hashKey, b.ply, b.toMove()};
    learnPositions(positions, count, b.getEngineColor(), finalPly, reward);
}
