// A new game: the board at the start and everything that lives through one
// game cleared, from the partnership's state to the search's history.
#include "common/flags.h"
#include "game/game.h"
#include "search/engine.h"
#include "search/thread.h"
#include "search/threads.h"
#include "tables/tt.h"

void startNewGame(Board& b) {
    engineSearch.main.history.clear();
    clearSearchTables();
    partnership.partnerSaidGo = 0;
    partnership.askedPartnerToSit = 0;
    partnership.partnerNeeds = partnership.partnerRefuses = 0;
    partnership.partnerAskedFast = 0;
    partnership.sittingTellSent = 0;
    partnership.partnerSitting = 1;
    totalSearches = totalQuiesces = totalThinkMs = 0;
    advantagePly = 0;
    mainTable.advanceAge();
    gameControl.forceMode = 0;
    partnership.engineSitting = 0;
    b.newGame();
}

void setGameVariant(Variant v) {
    if (v == Variant::bughouse) gameBoard.useBughouseRules();
    else gameBoard.useCrazyhouseRules();
    gameControl.crazyhouseMode = v == Variant::crazyhouse ? 1 : 0;
}
