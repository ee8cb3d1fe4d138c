// The helper threads of the modern search: each owns a search object and
// the modern search's tables beside it, made when the count is set, so that
// nothing is allocated while a search runs.
#include "search/threads.h"

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "common/flags.h"
#include "search/modern.h"
#include "tables/tt.h"

namespace {

// The helpers' own stop request: the main search's one ends the main
// search, this one the helpers, which the main search ends when it is done.
std::atomic<int> helperStop{0};
// The helpers never decide time: their limit is none.
double helperTimeLimit = unlimitedMs;
SharedSearch helperShared{mainTable, helperStop, helperTimeLimit};

struct Helper {
    SearchThread thread{helperShared, false};
    ModernSearch modern;
    std::thread worker;
};

struct Pool {
    std::mutex mutex;
    std::condition_variable wake;   // a new search or the end
    std::condition_variable idle;   // a helper finished its search
    std::vector<std::unique_ptr<Helper>> helpers;
    Board root;
    PartnerContext partner;
    unsigned generation = 0;        // counts the searches started
    int busy = 0;                   // helpers searching now
    bool ending = false;
};

// Never destroyed: helpers may still hold it while the program ends; the
// threads are joined by endSearchThreads, which exit calls.
Pool& pool() {
    static Pool* const p = [] {
        std::atexit(endSearchThreads);
        return new Pool;
    }();
    return *p;
}

void helperLoop(Pool& p, Helper& h, int index) {
    unsigned seen = 0;
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(p.mutex);
            p.wake.wait(lock, [&] { return p.ending || p.generation != seen; });
            if (p.ending) return;
            seen = p.generation;
            h.thread.reset(p.root);
            h.thread.partner = p.partner;
        }
        modernHelperSearch(h.thread, h.modern, index);
        std::lock_guard<std::mutex> lock(p.mutex);
        if (--p.busy == 0) p.idle.notify_all();
    }
}

void joinAll(Pool& p) {
    {
        std::lock_guard<std::mutex> lock(p.mutex);
        p.ending = true;
    }
    helperStop.store(1);
    p.wake.notify_all();
    for (auto& h : p.helpers)
        if (h->worker.joinable()) h->worker.join();
    p.helpers.clear();
    std::lock_guard<std::mutex> lock(p.mutex);
    p.ending = false;
    p.busy = 0;
}

}  // namespace

int searchThreadCount() { return int(pool().helpers.size()) + 1; }

bool setSearchThreadCount(int n) {
    if (n < 1 || n > maxSearchThreads) return false;
    Pool& p = pool();
    if (int(p.helpers.size()) + 1 == n) return true;
    joinAll(p);
    for (int i = 1; i < n; ++i) {
        p.helpers.push_back(std::make_unique<Helper>());
        Helper& h = *p.helpers.back();
        h.worker = std::thread(helperLoop, std::ref(p), std::ref(h), i);
    }
    return true;
}

void startHelpers(const SearchThread& main) {
    Pool& p = pool();
    if (p.helpers.empty()) return;
    std::lock_guard<std::mutex> lock(p.mutex);
    main.board.copyTo(p.root);
    p.partner = main.partner;
    helperStop.store(0);
    p.busy = int(p.helpers.size());
    ++p.generation;
    p.wake.notify_all();
}

void stopHelpers() {
    Pool& p = pool();
    if (p.helpers.empty()) return;
    helperStop.store(1);
    std::unique_lock<std::mutex> lock(p.mutex);
    p.idle.wait(lock, [&] { return p.busy == 0; });
}

unsigned long long helperNodes() {
    Pool& p = pool();
    unsigned long long nodes = 0;
    // Only read while the helpers are idle, after stopHelpers.
    for (auto& h : p.helpers) nodes += h->modern.nodes;
    return nodes;
}

void clearSearchTables() {
    stopHelpers();
    mainModern.clearTables();
    for (auto& h : pool().helpers) h->modern.clearTables();
}

const ModernSearch& helperSearch(int index) { return pool().helpers[index - 1]->modern; }

void endSearchThreads() { joinAll(pool()); }
