/*
 * Snapshots the game board and the partnership's flags into a search object, which then searches
 * its own copies.
 */
#include "search/thread.h"

#include "common/flags.h"

void SearchThread::reset(const Board& game, const PartnerContext& news) {
    takeBoard(game, news);
    // takeBoard leaves these alone, so counts can add up across one turn's repeated searches.
    counters = {};
}

void SearchThread::takeBoard(const Board& game, const PartnerContext& news) {
    game.copyTo(board);
    board.setInCheckAt(0);
    partner = news;
}

PartnerContext partnerNews() {
    PartnerContext news;
    news.partnerSitting = partnership.partnerSitting != 0;
    news.partnerSaidGo = partnership.partnerSaidGo != 0;
    news.needs = uint8_t(partnership.partnerNeeds);
    news.refuses = uint8_t(partnership.partnerRefuses);
    return news;
}

// Leaves the board untouched, since pollInput calls this in mid-search.
void SearchThread::takePartnerNews() { partner = partnerNews(); }
