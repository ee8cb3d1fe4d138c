/*
 * Defines the single engineSettings object that board, evaluation and search share, filled from
 * the default constants before any code runs.
 */
#include "board/settings.h"

// The placement tables start all zero, so until they are built from placementFactor, placing or
// moving a piece adds nothing to placementSum. Designated initializers must follow the order in
// which settings.h declares the members.
EngineSettings engineSettings = {
    .board = {.pieceValue = {defaultPieceValue[0], defaultPieceValue[1], defaultPieceValue[2], defaultPieceValue[3],
                             defaultPieceValue[4], defaultPieceValue[5], defaultPieceValue[6]},
              .pieceSquareTable = {},
              .placementFactor = defaultPlacementFactor},
    .eval = {.controlFactor = defaultControlFactor,
             .kingDangerFactor = defaultKingDangerFactor,
             .kind = EvalKind::linear,
             .netLoaded = false,
             .netSource = ""},
    .search = {.kind = SearchKind::modern,
               .depthLimit = defaultSearchDepthLimit,
               .nullReduction = defaultNullReduction,
               .captureExtension = defaultCaptureExtension,
               .checkExtension = defaultCheckExtension,
               .forceExtension = defaultForceExtension,
               .frontierPlies = defaultFrontierPlies,
               .moveOverheadMs = defaultMoveOverheadMs},
};
