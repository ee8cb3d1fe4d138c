// TEMPORARY stubs, replaced by the perft mode.
#include "testmodes/perft.h"

uint64_t perft(Board&, int) { return 0; }
int runPerft(int, char**) { return 2; }
