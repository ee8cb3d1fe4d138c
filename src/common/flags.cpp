/*
 * Gives the state that flags.h declares extern its single definition.
 */
#include "common/flags.h"

GameControl gameControl;
Partnership partnership;
SearchControl searchControl;

long long totalSearches = 0;
long long totalQuiesces = 0;
long long totalThinkMs = 0;
int advantagePly = 0;
