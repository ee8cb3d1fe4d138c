// The engine's turn. In crazyhouse one root search; in bughouse the search
// may be started again on new hands, and after each search the partnership
// decides (sitting.cpp) whether to tell the partner something and sit for a
// piece, searching again as input changes the picture.
#include <algorithm>

#include "common/flags.h"
#include "io/io.h"
#include "movegen/movegen.h"
#include "partner/partner.h"
#include "search/engine.h"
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

// Bughouse: how often one turn's search starts again on hands that changed.
constexpr int mostRestartsOnNewHands = 2;

}  // namespace

void think(SearchThread& t, TurnLimits turnLimits, SearchObserver& out, Move& move) {
    totalSearches += t.counters.searches;
    totalQuiesces += t.counters.quiesces;
    searchControl.pondering = 0;
    t.counters = {};
    t.table().used = 0;
    if (gameBoard.ply < 3) engineSearch.gameStartClock = gameBoard.clockMs[black];

    // The turn clock restarts after each wait; the floor counts from here.
    PartnerTurn turn{nowMs()};
    int score = 0;
    int restartsOnNewHands = 0;
    for (;;) {
        t.takeBoard(gameBoard);
        partnership.partnerMove = int(noMove);
        // The partner's go asks for one move without waiting for pieces.
        const bool toldToGo = partnership.partnerSaidGo;
        const bool mayWait = !turn.playAsItStands && !toldToGo;
        if (!gameControl.crazyhouseMode && !partnership.partnerSitting && mayWait) addAssumedPieces(t.board);
        searchControl.moveNow = searchControl.keepWaiting = searchControl.stopSearch = partnership.partnerSaidGo = 0;
        partnership.sittingWake = 0;
        searchControl.handsChanged = 0;
        const SearchLimits limits = turnLimits();
        searchControl.restartOnNewHands = !gameControl.crazyhouseMode && engineSettings.search.kind == SearchKind::modern &&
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

        if (!gameControl.crazyhouseMode) partnerDecides(move, score, mayWait, turn);
        if (!searchControl.keepWaiting) break;
        if (isLegalMove(gameBoard, Move(partnership.partnerMove)) || searchControl.moveNow) break;
        // Nothing is played now: waiting on would only search again and again.
        if (!gameControl.gameInProgress || gameControl.forceMode) break;
    }

    if (!gameControl.crazyhouseMode) endPartnerTurn();
    pollInput();
    t.history.age();
}
