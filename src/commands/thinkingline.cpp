// The thinking line as each protocol reads it. The old protocol's line
// counts time from the previous line and pads the moves so that a rewrite in
// place covers the old text; today's interfaces read the time since the
// search began and mates as 100000 + N moves, and need no padding.
#include <cstdio>
#include <cstring>

#include "commands/reports.h"
#include "common/flags.h"
#include "common/scores.h"

namespace {

constexpr int mateInMoves = 100000;
constexpr int paddedPvMoves = 9;

}  // namespace

int interfaceScore(int score) {
    // Only scores a search returns: the unsearched -32000 stays as it is.
    if (score > mateBound && score < infiniteScore) return mateInMoves + (mateScore - score + 9) / 10;
    if (score < -mateBound && score > -infiniteScore) return -mateInMoves - (mateScore + score + 9) / 10;
    return score;
}

void formatThinkingLine(char* out, size_t size, const ThinkingNumbers& n, const char* moves, int shownMoves) {
    if (gameControl.protocolVersion < 2) {
        int used = snprintf(out, size, "%3d  %6d  %5lld %8u %s", n.depth, n.score, n.centiseconds, n.nodes, moves);
        for (int missing = shownMoves; missing < paddedPvMoves && used >= 0 && size_t(used) < size; ++missing)
            used += snprintf(out + used, size - size_t(used), "     ");
        return;
    }
    snprintf(out, size, "%3d  %6d  %5lld %8u %s", n.depth, interfaceScore(n.score), n.centiseconds, n.nodes, moves);
    for (size_t end = strlen(out); end > 0 && out[end - 1] == ' ';) out[--end] = 0;
}
