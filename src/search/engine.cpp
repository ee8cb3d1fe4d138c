/*
 * Gives the shared search state its single definition, alive until program exit.
 */
#include "search/engine.h"

EngineSearch engineSearch;
