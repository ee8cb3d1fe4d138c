// The engine's move. In crazyhouse one root search; in bughouse the engine
// may sit for a piece its best move needs, ask its partner to sit, or say it
// is mated, and searches again as input changes the picture.
#include <algorithm>

#include "common/flags.h"
#include "io/io.h"
#include "movegen/movegen.h"
#include "notation/notation.h"
#include "search/modern.h"
#include "search/search.h"
#include "tables/tt.h"

namespace {

// Pieces the partner's board may send, one of each per side.
void addAssumedPieces(Board& b) {
    for (PieceType t : {rook, knight, pawn}) {
        b.addToHoldings(white, t, UpdateKey::yes);
        b.addToHoldings(black, t, UpdateKey::yes);
    }
}

// A mate this many moves away or more is not worth a piece we lack.
constexpr int nearMateScore = 29910;

// Waiting for pieces ends when the clock is down to the larger of these:
// below it the engine plays what the board offers rather than lose on time.
constexpr int minClockFloorMs = 2000;
constexpr int clockFloorShare = 10;  // a tenth of the clock the game began with

// A waiting engine looks at its clock at least this often.
constexpr int sittingCheckMs = 250;

// Bughouse: how often one turn's search starts again on hands that changed.
constexpr int mostRestartsOnNewHands = 2;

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
    const int floor = std::max(minClockFloorMs, gameStartClock / clockFloorShare);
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

bool searchStartsAgainOnNewHands() {
    return searchControl.handsChanged && !searchControl.moveNow && gameControl.gameInProgress &&
           !gameControl.forceMode;
}

void think(SearchThread& t, TurnLimits turnLimits, SearchObserver& out, Move& move) {
    totalSearches += t.counters.searches;
    totalQuiesces += t.counters.quiesces;
    searchControl.pondering = 0;
    t.counters = {};
    t.table().used = 0;
    if (gameBoard.ply < 3) gameStartClock = gameBoard.clockMs[black];

    // The turn clock restarts after each wait; the floor counts from here.
    const long long turnBeganMs = nowMs();
    int score = 0;
    bool matedTellSent = false;
    // The floor came: the engine plays what the board offers.
    bool playAsItStands = false;
    int restartsOnNewHands = 0;
    for (;;) {
        t.takeBoard(gameBoard);
        partnership.partnerMove = int(noMove);
        // The partner's go asks for one move without waiting for pieces.
        const bool toldToGo = partnership.partnerSaidGo;
        const bool mayWait = !playAsItStands && !toldToGo;
        if (!gameControl.crazyhouseMode && !partnership.partnerSitting && mayWait) addAssumedPieces(t.board);
        searchControl.moveNow = searchControl.keepWaiting = searchControl.stopSearch = partnership.partnerSaidGo = 0;
        partnership.sittingWake = 0;
        searchControl.handsChanged = 0;
        const SearchLimits limits = turnLimits();
        searchControl.restartOnNewHands = !gameControl.crazyhouseMode && searchKind == SearchKind::modern &&
                                          restartsOnNewHands < mostRestartsOnNewHands && !limits.infinite;
        searchRoot(t, limits, out, move, score);
        searchControl.restartOnNewHands = 0;
        if (searchStartsAgainOnNewHands()) {
            // The time spent so far is gone from the clock the new search plans with.
            ++restartsOnNewHands;
            const Color engine = gameBoard.engineColor & 1;
            gameBoard.setClock(engine, std::max(0, gameBoard.clock(engine) - int(nowMs() - gameBoard.turnStartMs)));
            gameBoard.startTurnClock();
            continue;
        }

        if (!gameControl.crazyhouseMode) {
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
                    matedTellSent = true;
                } else if (!partnership.sittingTellSent) {
                    sendSittingTell(move, score);
                    partnership.sittingTellSent = 1;
                }
                if (mated && !matedTellSent) {
                    output("tellics ptell sitting (I am mated)\ntellics ptell go\n");
                    matedTellSent = true;
                }
                // With no move at all there is nothing to play at the floor.
                if (sit(turnBeganMs, legal || boardHasMove()) == SitEnd::Floor) playAsItStands = true;
                searchControl.keepWaiting = 1;
                gameBoard.startTurnClock();
            }
            if (score > -mateBound && partnership.askedPartnerToSit) {
                output("tellics ptell go (I am ok)\n");
                partnership.askedPartnerToSit = 0;
            }
            if (mated && legal) {
                if (!matedTellSent) {
                    output("tellics ptell sitting (I am mated)\ntellics ptell go\n");
                    matedTellSent = true;
                }
                // A piece may still save the game: wait for one, but not to the flag.
                if (mayWait && !searchControl.keepWaiting) {
                    partnership.engineSitting = 1;
                    const SitEnd end = sit(turnBeganMs, true);
                    const bool pieceCame = end == SitEnd::Woken && partnership.engineSitting &&
                                           partnership.sittingWake && !searchControl.moveNow;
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
        if (!searchControl.keepWaiting) break;
        if (isLegalMove(gameBoard, Move(partnership.partnerMove)) || searchControl.moveNow) break;
        // Nothing is played now: waiting on would only search again and again.
        if (!gameControl.gameInProgress || gameControl.forceMode) break;
    }

    if (!gameControl.crazyhouseMode) {
        if (partnership.sittingTellSent) partnership.engineSitting = partnership.sittingTellSent = 0;
        if (partnership.askedPartnerToSit) partnership.partnerSitting = 0;
    }
    pollInput();
    t.history.age();
}
