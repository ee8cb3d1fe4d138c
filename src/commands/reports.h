// How the front ends speak of a search: the xboard observer's thinking
// lines (under both protocols), whisper, mate kibitz, "Found move" report
// and status lines. The UCI observer (ucigo.cpp) has its own info lines and
// shares the report lines the engine always logged.
#pragma once

#include <cstddef>
#include <cstdint>

#include "search/observer.h"
#include "search/thread.h"

class XboardObserver final : public SearchObserver {
public:
    void searchStarts(const SearchThread& t) override;
    // A thinking line of the root line and score, or once the search has
    // stopped in crazyhouse the whisper or the mate kibitz.
    void rootLine(const SearchThread& t, int score) override;
    void tableResult(int iteration, int score, Move move) override;
    // Under today's protocol with the mate score it documents, under the
    // old one as it always was.
    void noLegalMove() override;
    // The search's last thinking line and the "Found move" report.
    void finalMove(const SearchThread& t, Move move, int score) override;
    void analysisWaits() override;
    // Under the old protocol a "pondering" line; under today's a thinking
    // line from the engine's side, which interfaces show in their pondering pane.
    void ponderLine(const PonderReport& report) override;
    void ponderEnds() override;
    bool moveHeld() const override;

    // The old protocol's status line of a running analysis, now and then.
    void statusLine(const SearchThread& t);
    // The analysis status for the interface's ".": "stat01: time nodes ply
    // mvleft mvtot mvname" of the search in progress or the last one.
    void statusReply(const SearchThread& t) const;

private:
    void postThinkingLine(const SearchThread& t, int score, long long now);

    long long lastLineMs = 0;    // when the last thinking line went out
    long long lastStatusMs = 0;  // when the last status line went out
    // Today's interfaces take the last thinking line for a search's result,
    // so its final line is owed until a thinking line for it is out.
    bool lineOwed = false;
};

// The engine's xboard front end, for the game's turns and the status lines.
extern XboardObserver xboardObserver;

// Lines every front end writes alike (to the log under UCI).
void reportTableResult(int iteration, int score, Move move);
void reportNoLegalMove();
void reportFoundMove(const SearchThread& t, Move move, int score);
void reportAnalysisWait();
void reportPonderEnd();

// The numbers of a thinking line; the time is the protocol's (see
// formatThinkingLine).
struct ThinkingNumbers {
    int depth;
    int score;
    long long centiseconds;
    uint32_t nodes;
};
// Under today's protocol mates read as 100000 + N moves and -100000 - N.
int interfaceScore(int score);
// One thinking line without its ending: "depth score time nodes moves", the
// score as the interface's protocol reads it; `shownMoves` of the moves.
void formatThinkingLine(char* out, size_t size, const ThinkingNumbers& n, const char* moves, int shownMoves);
