// Search parameters set by the operator's commands: engineSettings.search.
#pragma once

#include "board/settings.h"
