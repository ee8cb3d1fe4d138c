// Search parameters set by the operator's commands.
#pragma once

extern int searchDepthLimit;   // "sd": iterations, 0 = no limit
extern int nullReduction;      // "nullreduct"
extern int captureExtension;   // "capext"
extern int checkExtension;     // "checkext"
extern int forceExtension;     // "forceext"
extern int frontierPlies;
