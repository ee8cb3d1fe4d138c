// TEMPORARY stubs, replaced by the real tables.
#include "tables/tt.h"

// Supplies an absent table: each probe misses, stores are dropped, and allocation returns 0
// (success) without setting the pointers, which start null.
TableEntry* transpositionTable[2];
TableEntry* learnTable[2];
uint32_t ttMask, ttEntries;
int ttAge;
uint32_t hashUsed;
int allocateTables(long long) { return 0; }
TableEntry* ttProbe(const Board&) { return nullptr; }
void ttStore(const Board&, int, Move, int, int, int) {}
void ttClear() {}
void advanceTtAge() {}
void retreatTtAge() {}
