// Search parameters set by the operator's commands.
#pragma once

// The defaults, which start-up and every personality choice restore.
constexpr int defaultSearchDepthLimit = 0;
constexpr int defaultNullReduction = 2;
constexpr int defaultCaptureExtension = 2;
constexpr int defaultCheckExtension = 3;
constexpr int defaultForceExtension = 2;
constexpr int defaultFrontierPlies = 3;

extern int searchDepthLimit;   // "sd": iterations, 0 = no limit
extern int nullReduction;      // "nullreduct"
extern int captureExtension;   // "capext"
extern int checkExtension;     // "checkext"
extern int forceExtension;     // "forceext"
extern int frontierPlies;
