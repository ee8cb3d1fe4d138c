#include "common/flags.h"
#include "io/io.h"

// A sitting engine waits inside its search for the partner's pieces; only a
// ponder search may be cut short then.
void requestStop() {
    if (!partnership.engineSitting || searchControl.pondering) searchControl.stopSearch = 1;
}
