// What the xboard front end says of a search: the thinking lines, the
// whisper and the mate kibitz, the status lines of analysis and the final
// report. The moves of the line are walked on a copy of the search's board,
// which stays as the search left it.
#include <cstdio>
#include <cstring>
#include <string_view>

#include "commands/reports.h"
#include "common/flags.h"
#include "eval/eval.h"
#include "io/io.h"
#include "notation/notation.h"
#include "search/search.h"
#include "tables/tt.h"

XboardObserver xboardObserver;

namespace {

// Thinking lines closer together than this (in centiseconds) are left out.
constexpr int minLineGap = 2;
// A sitting engine searches on without end; a few lines a second say enough.
constexpr int sittingLineGap = 50;
// A whisper to the server shows at most this many moves of the line; a
// thinking line shows the whole line (at most 47 moves of 6 characters,
// well inside the 512 characters a line of the protocol may have).
constexpr int whisperedPvMoves = 9;
constexpr int lineMovesSize = 512;
static_assert(maxSearchPly * 7 < lineMovesSize);

// The board the root line is played out on. Only the main search reports,
// from its own thread.
Board lineBoard;

// The last thinking line out, but for its time: a search that ends on an
// iteration's boundary would repeat it as its final line.
struct ShownLine {
    long long searchStartMs = -1;
    int depth = 0;
    int score = 0;
    uint32_t nodes = 0;
    char moves[lineMovesSize] = "";
    bool repeatedBy(long long start, int d, int s, uint32_t n, const char* m) const {
        return start == searchStartMs && d == depth && s == score && n == nodes && !strcmp(m, moves);
    }
};
ShownLine lastShown;

int percentFull(const TranspositionTable& table) {
    return table.entries ? int(uint64_t(table.used) * 100 / table.entries) : 0;
}

std::string_view face(int score) {
    if (score > 500) return ":-))";
    if (score > 140) return ":-)";
    if (score > -140) return ":-|";
    if (score > -500) return ":-(";
    return ":-((";
}

// Plays the root line on lineBoard from t's position, for the moves'
// notation, and writes the text of at most maxMoves of them (" .." after
// them when the line goes on); returns how many moves it shows.
int playRootLine(const SearchThread& t, char* line, size_t size, int maxMoves) {
    Board& b = lineBoard;
    t.board.copyTo(b);
    line[0] = 0;
    char text[8];
    int shown = 0;
    for (; shown < t.pv.length[0]; ++shown) {
        const Move m = t.pv.line[1][shown];
        moveToText(m, text);
        b.makeMove(m);
        snprintf(line + strlen(line), size - strlen(line), "%s ", text);
        if (shown == maxMoves - 1) {
            snprintf(line + strlen(line), size - strlen(line), " ..");
            return shown + 1;
        }
    }
    return shown;
}

}  // namespace

// The thinking line of the root line and score.
void XboardObserver::postThinkingLine(const SearchThread& t, int score, long long now) {
    const RootState& root = t.root;
    char moves[lineMovesSize];
    const int shown = playRootLine(t, moves, sizeof moves, maxSearchPly);
    const long long since = gameControl.protocolVersion >= 2 ? root.startMs : lastLineMs;
    char line[lineMovesSize + 64];
    const int depth = gameControl.protocolVersion >= 2 ? root.lineIteration : root.iteration;
    const uint32_t nodes = t.counters.searches;
    lineOwed = false;
    if (lastShown.repeatedBy(root.startMs, depth, score, nodes, moves)) return;
    lastShown = {root.startMs, depth, score, nodes, ""};
    snprintf(lastShown.moves, sizeof lastShown.moves, "%s", moves);
    formatThinkingLine(line, sizeof line, {depth, score, (now - since) / 10, nodes}, moves, shown);
    output(line);
    // Interfaces of today's protocol read lines up to a line feed only.
    output(gameControl.analyzeMode && now - lastLineMs < 200 && gameControl.protocolVersion < 2 ? "\r" : "\n");
}

void XboardObserver::searchStarts(const SearchThread& t) { lastLineMs = t.root.startMs; }

void XboardObserver::ponderLine(const PonderReport& r) {
    char text[8];
    moveToText(r.reply, text);
    if (gameControl.protocolVersion < 2) {
        outputf("pondering %s %6d [%2d-%2d]\n", text, r.score, r.depth, r.deepest);
        return;
    }
    if (!gameControl.postThinking) return;
    char line[64];
    formatThinkingLine(line, sizeof line, {r.depth, -r.score, (nowMs() - r.startMs) / 10, r.nodes}, text, 1);
    outputf("%s\n", line);
}

void XboardObserver::ponderEnds() { reportPonderEnd(); }

// A bughouse engine that sits, told to or waiting for a piece.
bool XboardObserver::moveHeld() const { return partnership.engineSitting != 0; }

void XboardObserver::noLegalMove() { reportNoLegalMove(); }

void XboardObserver::tableResult(int iteration, int score, Move move) { reportTableResult(iteration, score, move); }

void XboardObserver::analysisWaits() { reportAnalysisWait(); }

void XboardObserver::rootLine(const SearchThread& t, int score) {
    const RootState& root = t.root;
    const long long now = nowMs();
    const long long gap = (now - lastLineMs) / 10;
    if (gap < minLineGap && !gameControl.analyzeMode) return;
    if (gap < sittingLineGap && partnership.engineSitting && !searchControl.pondering && !gameControl.analyzeMode)
        return;

    if (gameControl.crazyhouseMode && t.stopRequested()) {
        if (score > mateBound) {
            if (score < 29950 && gameControl.xboardMode) {
                if (gameControl.protocolVersion >= 2) comment("\n");
                outputf("%stellics kibitz Mate in %d moves or less ! \n", gameControl.protocolVersion >= 2 ? "" : "\n",
                        (mateScore - score) / 10);
            }
        } else {
            char line[256];
            playRootLine(t, line, sizeof line, whisperedPvMoves);
            const std::string_view mood = face(score);
            if (advantagePly == 0 && (mood == ":-))" || mood == ":-((")) {
                advantagePly = mood == ":-))" ? gameBoard.ply : -gameBoard.ply;
            }
            // The terms of the position at the end of the line.
            char terms[128];
            evalBreakdown(lineBoard, terms, sizeof terms);
            char whisper[512] = "";
            if (gameControl.xboardMode)
                snprintf(whisper, sizeof whisper, "tellics whisper %s %2d: ", mood.data(), root.iteration);
            snprintf(whisper + strlen(whisper), sizeof whisper - strlen(whisper), "%s%s\n", line, terms);
            comment("\n\n");
            // Without a chess server the whisper is only a report.
            if (gameControl.xboardMode) output(whisper);
            else comment(whisper);
        }
    } else if (gameControl.postThinking) {
        postThinkingLine(t, score, now);
    }
    lastLineMs = lastStatusMs = now;
}

void XboardObserver::finalMove(const SearchThread& t, Move move, int score) {
    // Today's protocol: however short the search, its last line comes,
    // with the time and nodes of the whole search.
    lineOwed = gameControl.protocolVersion >= 2 && t.root.lineIteration > 0;
    rootLine(t, score);
    if (lineOwed && gameControl.postThinking) postThinkingLine(t, score, nowMs());
    reportFoundMove(t, move, score);
}

void XboardObserver::statusLine(const SearchThread& t) {
    const RootState& root = t.root;
    const long long now = nowMs();
    // Today's interfaces ask for the status with "." instead.
    if (!gameControl.postThinking || gameControl.protocolVersion >= 2) return;
    if (now - lastStatusMs <= 4000 || lastStatusMs <= root.startMs + 200) return;
    const Move m = t.moves[0][root.moveIndex];
    if (isMove(m)) {
        char text[8];
        moveToText(m, text);
        outputf("             %5d %8u  searching: %s ..   ( HT: %2d percent )\r", int((now - lastLineMs) / 10),
                t.counters.searches, text, percentFull(t.table()));
    }
    lastStatusMs = now;
}

void XboardObserver::statusReply(const SearchThread& t) const {
    const RootState& root = t.root;
    const int n = root.moveCount;
    const int index = root.moveIndex;
    char text[8] = "";
    if (index >= 0 && index < n) moveToText(t.moves[0][index], text);
    outputf("stat01: %lld %u %d %d %d%s%s\n", (nowMs() - root.startMs) / 10, t.counters.searches, root.iteration,
            index < n ? n - index : 0, n, text[0] ? " " : "", text);
}

void reportTableResult(int iteration, int score, Move move) {
    char text[8];
    moveToText(move, text);
    if (gameControl.postThinking)
        outputf("%3d  %6d      0%8d  %s <already searched>\n", iteration,
                gameControl.protocolVersion >= 2 ? interfaceScore(score) : score, 0, text);
}

void reportNoLegalMove() {
    if (gameControl.protocolVersion < 2) {
        output("  0 -32000       0        0  #-0   \n");
        return;
    }
    char line[64];
    formatThinkingLine(line, sizeof line, {0, matedAt(0), 0, 0}, "", 0);
    outputf("%s\n", line);
}

void reportFoundMove(const SearchThread& t, Move move, int score) {
    const RootState& root = t.root;
    const long long end = nowMs();
    char text[8];
    moveToText(move, text);
    commentf("\nFound move: %s %+d fply: %d  searches: %u quiesces: %u \n"
             "            T-hits: %u T-full: %d (percent)\n",
             text, score, root.iteration - 1, t.counters.searches, t.counters.quiesces, t.counters.hashHits,
             percentFull(t.table()));
    commentf("Time      : Time Alloc: %d Clock Ticks Used (in Thousands): %lld\n", int(searchControl.timeLimit),
             end - root.startMs);
    comment("\n\n");
}

void reportAnalysisWait() {
    // The old protocol's fast lines end in a carriage return: the last one
    // is finished before the wait, so that the interface shows it.
    if (gameControl.protocolVersion < 2 && gameControl.postThinking) output("\n");
}

void reportPonderEnd() { comment("\n"); }
