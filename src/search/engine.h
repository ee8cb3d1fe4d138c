// The engine's own search: the objects its threads share, in one object,
// engineSearch. Thinking, pondering and the modes search with its main
// search; the helpers of a search on several cores share its table.
#pragma once

#include <atomic>
#include <mutex>

#include "common/flags.h"
#include "search/modern.h"
#include "search/thread.h"
#include "search/timeman.h"
#include "tables/tt.h"

// The helpers' threads and search objects (search/threads.cpp).
struct HelperPool;

// What the helpers of the main search share.
struct HelperSearches {
    // Their own stop request: the main search's one ends the main search,
    // this one the helpers, which the main search ends when it is done.
    std::atomic<int> stop{0};
    // The helpers never decide time: their limit is none.
    double timeLimit = unlimitedMs;
    SharedSearch shared{mainTable, stop, timeLimit};
    // Made at first use and never destroyed: helpers may still hold it
    // while the program ends; the threads are joined by endSearchThreads,
    // which exit calls.
    std::once_flag made;
    HelperPool* pool = nullptr;
};

struct EngineSearch {
    // Its stop request is the one that input and the interpreter set.
    SharedSearch shared{mainTable, searchControl.stopSearch, searchControl.timeLimit};
    // The search that thinking, pondering and the modes use.
    SearchThread main{shared, true};
    // The main search's tables.
    ModernSearch modern;
    // The time manager of the main search: the root plans with it and
    // UCI's "ponderhit", which arrives during the search, reaches it.
    TimeManager time;
    // Black's clock at the game's start, the base of the time allocation.
    int gameStartClock = 0;
    HelperSearches helpers;
};

extern EngineSearch engineSearch;
