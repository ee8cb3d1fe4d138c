// Search on several cores: the main search has helpers that search the same
// root on boards of their own, sharing only the transposition table, each
// at depths of its own so that they do not all do the same work. Only the
// main search reads input, decides the time, prints and plays; the helpers
// fill the table it reads.
#pragma once

#include "board/board.h"

struct ModernSearch;
class SearchThread;

// Threads a search may use, the main one included (the bench's refusal names it).
constexpr int maxSearchThreads = 64;

// The threads the modern search uses (1 after start-up: "cores N").
int searchThreadCount();
// Makes the helpers for n threads in all (1 to maxSearchThreads); any
// helper search is stopped first. False for a count out of range.
bool setSearchThreadCount(int n);

// What a helper runs: its search of its thread's board with its own search
// object; the root hands it in, so that the pool calls nothing above it.
using HelperSearch = void (*)(SearchThread& t, ModernSearch& s, int helperIndex);
// The helpers start on the main search's root, with its partner's news, and
// run `search` on it until stopHelpers; they never stop by themselves before
// their last depth.
void startHelpers(const SearchThread& main, HelperSearch search);
// Stops the helpers' searches and waits until every helper is idle.
void stopHelpers();
// Nodes the helpers searched in their last search; asked once they are idle.
unsigned long long helperNodes();
// Stops the helpers and clears what every search object learned (its
// histories, counter-moves and corrections), the main search's and each
// helper's: a new game, or a search that must not lean on the last one,
// starts from nothing.
void clearSearchTables();
// A helper's search object (1 to searchThreadCount() - 1), for reading while
// the helpers are idle.
const ModernSearch& helperSearch(int index);
// Stops and ends every helper thread (at exit).
void endSearchThreads();
