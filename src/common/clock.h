// The engine's clock: whole milliseconds of real time since the process
// started, which every layer reads.
#pragma once

long long nowMs();
