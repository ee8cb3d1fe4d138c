// The engine's settings: every value that the operator's commands, the
// options and the tuning words change, in one object, engineSettings. It
// lives with the board, the lowest layer that reads it (make and unmake
// keep running sums of the piece values and placement tables); the
// evaluation and the search read their parts of it.
#pragma once

#include <cstdint>

// The defaults, which start-up and every personality choice restore.
constexpr int32_t defaultPieceValue[7] = {0, 100, 200, 192, 195, 390, 0};
constexpr int32_t defaultPlacementFactor = 3;
constexpr int32_t defaultControlFactor = 5;
constexpr int32_t defaultKingDangerFactor = 5;
constexpr int defaultSearchDepthLimit = 0;
constexpr int defaultNullReduction = 2;
constexpr int defaultCaptureExtension = 2;
constexpr int defaultCheckExtension = 3;
constexpr int defaultForceExtension = 2;
constexpr int defaultFrontierPlies = 3;
constexpr int defaultMoveOverheadMs = 30;

// Which evaluation the modern search uses: "eval linear|nnue".
enum class EvalKind { linear, nnue };
// Which search plays: "search modern|classic".
enum class SearchKind { modern, classic };

struct BoardSettings {
    // The pawn to queen values are the "rvalue", "nvalue", "bvalue" and
    // "qvalue" parameters themselves, so every reader sees a change at once.
    // Indexed by piece type; entries 0 and 6 (empty square, king) stay 0.
    int32_t pieceValue[7];
    // [colour][piece type][square]; only pawns, queens and kings have
    // entries. Built from placementFactor (buildPieceSquareTables).
    int32_t pieceSquareTable[2][7][64];
    int32_t placementFactor;   // "defactor"
};

struct EvalSettings {
    int32_t controlFactor;     // "bcfactor"
    int32_t kingDangerFactor;  // "nkfactor"
    EvalKind kind;
    // Whether a net is in use, and the file it came from ("<builtin>" for
    // the built-in net, "" for none); the net itself is nnue::activeNet.
    bool netLoaded;
    char netSource[512];
};

struct SearchSettings {
    SearchKind kind;
    int depthLimit;            // "sd": iterations, 0 = no limit
    int nullReduction;         // "nullreduct"
    int captureExtension;      // "capext"
    int checkExtension;        // "checkext"
    int forceExtension;        // "forceext"
    int frontierPlies;
    // Milliseconds kept back on every move for the way to the interface and
    // the pipes: UCI's "Move Overhead".
    int moveOverheadMs;
};

struct EngineSettings {
    BoardSettings board;
    EvalSettings eval;
    SearchSettings search;
};

extern EngineSettings engineSettings;
