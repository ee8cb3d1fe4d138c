/*
 * Defines the changeable factors that scale centre control and king danger.
 */
#include "eval/values.h"

int32_t controlFactor = defaultControlFactor;
int32_t kingDangerFactor = defaultKingDangerFactor;
