// Making, clearing and ageing the transposition and learn tables.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <new>

#include "io/io.h"
#include "tables/tt.h"

TableEntry* transpositionTable[2] = {nullptr, nullptr};
TableEntry* learnTable[2] = {nullptr, nullptr};
uint32_t ttMask = 0;
uint32_t learnMask = 0;
uint64_t ttEntries = 0;
int ttAge = 0;
uint32_t hashUsed = 0;

namespace {

void releaseTranspositionTables() {
    for (TableEntry*& table : transpositionTable) {
        std::free(table);
        table = nullptr;
    }
    ttMask = 0;
    ttEntries = 0;
}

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

int previousAge() { return (ttAge + 7) & 7; }

}  // namespace

int allocateTables(long long bytes) {
    releaseTranspositionTables();
    if (bytes < minimumTableBytes) {
        outputf("The transposition table size must be > %d bytes\n", minimumTableBytes);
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
    // Memory that comes zeroed from the system is only touched as the
    // search reaches it; a zeroed slot is empty (its key fields are clear).
    if (fits)
        for (TableEntry*& table : transpositionTable)
            table = static_cast<TableEntry*>(std::calloc(entries, sizeof(TableEntry)));
    if (!fits || !learnTable[0] || !learnTable[1] || !transpositionTable[0] || !transpositionTable[1]) {
        output("Not enough memory to make the transposition tables\n");
        releaseTranspositionTables();
        return -1;
    }
    if (learnTablesNew)
        for (TableEntry* table : learnTable)
            for (int i = 0; i < learnEntries; ++i) table[i] = TableEntry{0, 0, 0, 0, 0, 0, noMove};

    ttEntries = entries;
    ttMask = uint32_t(entries - 1);
    learnMask = uint32_t(learnEntries - 1);
    // %lld: tables of 2 GiB and more do not fit the int of the message.
    commentf("Created %lld byte transposition table and %d byte learn table.\n\n", (long long)(entries * 32),
            32 * learnEntries);
    return 0;
}

void ttClear() {
    if (!transpositionTable[0] || !transpositionTable[1]) return;
    const uint8_t oldAge = uint8_t(previousAge() << 4);
    for (TableEntry* table : transpositionTable) {
        for (uint64_t i = 0; i < ttEntries; ++i) {
            TableEntry& e = table[i];
            e.keyMiddle = 0;
            e.keyHigh = 0;
            e.typeAndAge = uint8_t((e.typeAndAge & 0x0F) | oldAge);
        }
    }
}

void advanceTtAge() { ttAge = (ttAge + 1) & 7; }
void retreatTtAge() { ttAge = (ttAge + 7) & 7; }
