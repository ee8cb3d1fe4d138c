// Bughouse: what the engine tells its partner after a search of its turn,
// and when it sits for a piece instead of moving. The search only finds the
// move and its score; these decisions are the partnership's.
#include <algorithm>

#include "common/flags.h"
#include "io/io.h"
#include "movegen/movegen.h"
#include "notation/notation.h"
#include "partner/partner.h"
#include "search/engine.h"
#include "search/search.h"

namespace {

// A mate this many moves away or more is not worth a piece we lack.
constexpr int nearMateScore = 29910;

// Waiting for pieces ends when the clock is down to the larger of these:
// below it the engine plays what the board offers rather than lose on time.
constexpr int minClockFloorMs = 2000;
constexpr int clockFloorShare = 10;  // a tenth of the clock the game began with

// A waiting engine looks at its clock at least this often.
constexpr int sittingCheckMs = 250;

void sendSittingTell(Move m, int score) {
    char text[8] = "none";
    if (isMove(m)) moveToText(m, text);
    outputf("tellics ptell sitting (%s%s). Tell me \"sitting\" if no stuff comes for me or \"go\" to make one move .\n",
            text, score > mateBound ? " with mate" : "");
}

bool boardHasMove() {
    Move moves[moveListSize];
    return legalMoves(gameBoard, moves) > 0;
}

// The milliseconds this turn may still spend waiting before the floor.
long long waitingRoomMs(long long turnBeganMs) {
    const int floor = std::max(minClockFloorMs, engineSearch.gameStartClock / clockFloorShare);
    const int clock = gameBoard.clockMs[gameBoard.engineColor & 1];
    return clock - floor - (nowMs() - turnBeganMs);
}

enum class SitEnd { Woken, Floor };

// Sits, handling input, until a piece reaches the hand, a move is played,
// the partner or the interface speaks up, or the game changes; with a
// floor, also until the clock reaches it.
SitEnd sit(long long turnBeganMs, bool floorApplies) {
    for (;;) {
        if (partnership.sittingWake || searchControl.moveNow || searchControl.keepWaiting ||
            !gameControl.gameInProgress || gameControl.forceMode)
            return SitEnd::Woken;
        if (floorApplies && waitingRoomMs(turnBeganMs) <= 0) return SitEnd::Floor;
        long long step = sittingCheckMs;
        if (floorApplies) step = std::min(step, std::max(1LL, waitingRoomMs(turnBeganMs)));
        waitForInputFor(int(step));
    }
}

}  // namespace

void partnerDecides(Move move, int score, bool mayWait, PartnerTurn& turn) {
    const bool legal = isLegalMove(gameBoard, move);
    const bool slowMate = score > mateBound && score < nearMateScore;
    const bool mated = score <= -nearMateScore;
    if (!legal || (slowMate && mayWait)) {
        if (!partnership.sittingTellSent && mated && !legal) {
            // No move at all: one tell says it, and frees a partner
            // that sits at our request, since no piece of ours is coming.
            output("tellics ptell sitting (I am mated)\n");
            if (partnership.askedPartnerToSit) {
                output("tellics ptell go\n");
                partnership.askedPartnerToSit = partnership.partnerSitting = 0;
            }
            partnership.sittingTellSent = 1;
            turn.matedTellSent = true;
        } else if (!partnership.sittingTellSent) {
            sendSittingTell(move, score);
            partnership.sittingTellSent = 1;
        }
        if (mated && !turn.matedTellSent) {
            output("tellics ptell sitting (I am mated)\ntellics ptell go\n");
            turn.matedTellSent = true;
        }
        // With no move at all there is nothing to play at the floor.
        if (sit(turn.beganMs, legal || boardHasMove()) == SitEnd::Floor) turn.playAsItStands = true;
        searchControl.keepWaiting = 1;
        gameBoard.startTurnClock();
    }
    if (score > -mateBound && partnership.askedPartnerToSit) {
        output("tellics ptell go (I am ok)\n");
        partnership.askedPartnerToSit = 0;
    }
    if (mated && legal) {
        if (!turn.matedTellSent) {
            output("tellics ptell sitting (I am mated)\ntellics ptell go\n");
            turn.matedTellSent = true;
        }
        // A piece may still save the game: wait for one, but not to the flag.
        if (mayWait && !searchControl.keepWaiting) {
            partnership.engineSitting = 1;
            const SitEnd end = sit(turn.beganMs, true);
            const bool pieceCame = end == SitEnd::Woken && partnership.engineSitting && partnership.sittingWake &&
                                   !searchControl.moveNow;
            partnership.engineSitting = 0;
            if (pieceCame) {
                searchControl.keepWaiting = 1;
                gameBoard.startTurnClock();
            }
        }
    } else if (score <= -mateBound && !partnership.partnerSitting) {
        searchControl.keepWaiting = 1;
        gameBoard.startTurnClock();
        output("tellics ptell sit (I am in trouble)\n");
        partnership.partnerSitting = partnership.askedPartnerToSit = 1;
    }
}

void endPartnerTurn() {
    if (partnership.sittingTellSent) partnership.engineSitting = partnership.sittingTellSent = 0;
    if (partnership.askedPartnerToSit) partnership.partnerSitting = 0;
}
