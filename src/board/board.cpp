/*
 * Defines the game's board and switches any board between the two rule sets.
 */
#include "board/board.h"

Board gameBoard;

void Board::copyTo(Board& destination) const { destination = *this; }
void Board::useCrazyhouseRules() {
    makeHandler = crazyhouseMake;
    // Must pair with crazyhouseMake, as it takes each captured piece back out of the hand.
    unmakeHandler = crazyhouseUnmake;
    gameVariant = Variant::crazyhouse;
}

void Board::useBughouseRules() {
    makeHandler = bughouseMake;
    unmakeHandler = bughouseUnmake;
    gameVariant = Variant::bughouse;
}
