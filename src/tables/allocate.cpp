// Making, clearing and ageing the transposition and learn tables.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <thread>
#include <vector>

#include "io/io.h"
#include "tables/tt.h"

TranspositionTable mainTable;
TableEntry* learnTable[2] = {nullptr, nullptr};
uint32_t learnMask = 0;

namespace {

// With memory overcommitted a table larger than the machine can give would
// be granted and then kill the process as it is filled: a size beyond the
// memory the system has free now counts as more than the memory allows.
// 0 when the system does not say.
uint64_t availableMemoryBytes() {
    if (FILE* info = std::fopen("/proc/meminfo", "r")) {
        char line[128];
        unsigned long long kilobytes = 0;
        while (std::fgets(line, sizeof line, info))
            if (std::sscanf(line, "MemAvailable: %llu kB", &kilobytes) == 1) break;
        std::fclose(info);
        if (kilobytes > 0) return uint64_t(kilobytes) * 1024;
    }
    long pages = sysconf(_SC_PHYS_PAGES);
    long pageSize = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0) return 0;
    return uint64_t(pages) * uint64_t(pageSize);
}

}  // namespace

void TranspositionTable::release() {
    for (TableEntry*& table : slots) {
        std::free(table);
        table = nullptr;
    }
    mask = 0;
    entries = 0;
}

bool TranspositionTable::make(uint64_t entryCount) {
    release();
    // Memory that comes zeroed from the system is only touched as the
    // search reaches it; a zeroed slot is empty (its key fields are clear).
    for (TableEntry*& table : slots) table = static_cast<TableEntry*>(std::calloc(entryCount, sizeof(TableEntry)));
    if (!slots[0] || !slots[1]) {
        release();
        return false;
    }
    entries = entryCount;
    mask = uint32_t(entryCount - 1);
    return true;
}

int allocateTables(long long bytes) {
    mainTable.release();
    if (bytes < minimumTableBytes) {
        userErrorf("The transposition table size must be > %d bytes\n", minimumTableBytes);
        return -1;
    }
    uint64_t entries = 1;
    while (entries * 2 <= uint64_t(bytes) / 32 && entries < maxTableEntries) entries *= 2;

    // The learn tables are the engine's knowledge from earlier games: they
    // are made once and kept through a new table size, so that a "hash"
    // after "learn" cannot leave empty tables to be written over the file.
    const bool learnTablesNew = !learnTable[0] || !learnTable[1];
    if (learnTablesNew) {
        for (TableEntry*& table : learnTable) {
            if (!table) table = new (std::nothrow) TableEntry[learnEntries];
        }
    }
    const uint64_t memory = availableMemoryBytes();
    const bool fits = memory == 0 || entries * 32 <= memory;
    if (!fits || !learnTable[0] || !learnTable[1] || !mainTable.make(entries)) {
        userError("Not enough memory to make the transposition tables\n");
        mainTable.release();
        return -1;
    }
    if (learnTablesNew)
        for (TableEntry* table : learnTable)
            for (int i = 0; i < learnEntries; ++i) table[i] = TableEntry{0, 0, 0, 0, 0, 0, noMove};

    learnMask = uint32_t(learnEntries - 1);
    // %lld: tables of 2 GiB and more do not fit the int of the message.
    commentf("Created %lld byte transposition table and %d byte learn table.\n\n", (long long)(entries * 32),
            32 * learnEntries);
    return 0;
}

void TranspositionTable::clear() {
    if (!slots[0] || !slots[1]) return;
    const uint8_t oldAge = uint8_t(((age + 7) & 7) << 4);
    auto clearRange = [this, oldAge](uint64_t begin, uint64_t end) {
        for (TableEntry* table : slots) {
            for (uint64_t i = begin; i < end; ++i) {
                TableEntry& e = table[i];
                e.keyMiddle = 0;
                e.keyHigh = 0;
                e.typeAndAge = uint8_t((e.typeAndAge & 0x0F) | oldAge);
            }
        }
    };
    // Clearing is bound by memory, which a few threads fill; below a few
    // megabytes starting them costs more than it saves.
    constexpr uint64_t entriesPerThread = uint64_t(1) << 20;
    constexpr unsigned maxClearThreads = 8;
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const unsigned threads = unsigned(std::min<uint64_t>({maxClearThreads, cores, entries / entriesPerThread}));
    if (threads <= 1) {
        clearRange(0, entries);
        return;
    }
    std::vector<std::thread> workers;
    const uint64_t share = entries / threads;
    for (unsigned t = 1; t < threads; ++t)
        workers.emplace_back(clearRange, t * share, t + 1 == threads ? entries : (t + 1) * share);
    clearRange(0, share);
    for (std::thread& w : workers) w.join();
}
