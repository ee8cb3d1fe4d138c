#include "search/params.h"

int searchDepthLimit = 0;
int nullReduction = 2;
int captureExtension = 2;
int checkExtension = 3;
int forceExtension = 2;
int frontierPlies = 3;
