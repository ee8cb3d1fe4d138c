// Written by `korvalein tune`; the hand-set weights until a fit replaces them.
#include "eval/dropterms.h"

const std::array<int32_t, dropTermCount> dropWeights = dropInitialWeights;
