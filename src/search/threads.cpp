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
#include "search/engine.h"
#include "search/modern.h"
#include "tables/tt.h"

namespace {

struct Helper {
    SearchThread thread{engineSearch.helpers.shared, false};
    ModernSearch modern;
    std::thread worker;
};

}  // namespace

struct HelperPool {
    std::mutex mutex;
    std::condition_variable wake;   // a new search or the end
    std::condition_variable idle;   // a helper finished its search
    std::vector<std::unique_ptr<Helper>> helpers;
    Board root;
    PartnerContext partner;
    HelperSearch search = nullptr;  // what the helpers run on the root
    unsigned generation = 0;        // counts the searches started
    int busy = 0;                   // helpers searching now
    bool ending = false;
};

namespace {

HelperPool& pool() {
    HelperSearches& helpers = engineSearch.helpers;
    std::call_once(helpers.made, [&] {
        std::atexit(endSearchThreads);
        helpers.pool = new HelperPool;
    });
    return *helpers.pool;
}

void helperLoop(HelperPool& p, Helper& h, int index) {
    unsigned seen = 0;
    for (;;) {
        HelperSearch search;
        {
            std::unique_lock<std::mutex> lock(p.mutex);
            p.wake.wait(lock, [&] { return p.ending || p.generation != seen; });
            if (p.ending) return;
            seen = p.generation;
            h.thread.reset(p.root, p.partner);
            search = p.search;
        }
        search(h.thread, h.modern, index);
        std::lock_guard<std::mutex> lock(p.mutex);
        if (--p.busy == 0) p.idle.notify_all();
    }
}

void joinAll(HelperPool& p) {
    {
        std::lock_guard<std::mutex> lock(p.mutex);
        p.ending = true;
    }
    engineSearch.helpers.stop.store(1);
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
    HelperPool& p = pool();
    if (int(p.helpers.size()) + 1 == n) return true;
    joinAll(p);
    for (int i = 1; i < n; ++i) {
        p.helpers.push_back(std::make_unique<Helper>());
        Helper& h = *p.helpers.back();
        h.worker = std::thread(helperLoop, std::ref(p), std::ref(h), i);
    }
    return true;
}

void startHelpers(const SearchThread& main, HelperSearch search) {
    HelperPool& p = pool();
    if (p.helpers.empty()) return;
    std::lock_guard<std::mutex> lock(p.mutex);
    main.board.copyTo(p.root);
    p.partner = main.partner;
    p.search = search;
    engineSearch.helpers.stop.store(0);
    p.busy = int(p.helpers.size());
    ++p.generation;
    p.wake.notify_all();
}

void stopHelpers() {
    HelperPool& p = pool();
    if (p.helpers.empty()) return;
    engineSearch.helpers.stop.store(1);
    std::unique_lock<std::mutex> lock(p.mutex);
    p.idle.wait(lock, [&] { return p.busy == 0; });
}

unsigned long long helperNodes() {
    HelperPool& p = pool();
    unsigned long long nodes = 0;
    // Only read while the helpers are idle, after stopHelpers.
    for (auto& h : p.helpers) nodes += h->modern.nodes;
    return nodes;
}

void clearSearchTables() {
    stopHelpers();
    engineSearch.modern.clearTables();
    for (auto& h : pool().helpers) h->modern.clearTables();
}

const ModernSearch& helperSearch(int index) { return pool().helpers[index - 1]->modern; }

void endSearchThreads() { joinAll(pool()); }
