/*
 * Holds the program's single copy of each adjustable search setting, constant-initialized to its
 * default.
 */
#include "search/params.h"

int searchDepthLimit = defaultSearchDepthLimit;
int nullReduction = defaultNullReduction;
int captureExtension = defaultCaptureExtension;
int checkExtension = defaultCheckExtension;
int forceExtension = defaultForceExtension;
int frontierPlies = defaultFrontierPlies;
