// The bughouse hands as the chess server reports them. The server is the
// authority on the hands, and its report of what a move changed may come
// before that move or after it.
#include <cstring>

#include "board/board.h"
#include "commands/commands.h"
#include "common/flags.h"
#include "game/game.h"
#include "notation/notation.h"

namespace {

// Since the game's last move: the most of each piece the hands have held
// (as that move left them or as a report gave them), and the last report.
// Partner captures only add pieces, so a report with fewer than the most
// has already taken a drop that is still to come.
struct HandReports {
    bool pending = false;     // a report came since the last move
    uint32_t afterMove = 0;   // gameMoveSerial() when it came
    Holdings most = {};
    Holdings reported = {};
};
HandReports reports;

int readHoldings(const char* text, Holdings& counts) {
    std::memset(counts, 0, sizeof counts);
    const char* p = text;
    for (Color c : {white, black}) {
        p = strchr(p, '[');
        if (!p) return -1;
        for (++p; *p != ']'; ++p) {
            // A king letter, a digit or any other character stops the command.
            const PieceType t = charToPiece(*p);
            if (t == noPiece || t == king) return -1;
            // Hand keys stop at 16 of a kind; no legal game gets further.
            if (++counts[c][t] > maxHandCount) return -1;
        }
        ++p;
    }
    return 0;
}

void setHands(const Holdings& counts) {
    for (Color c : {white, black})
        for (PieceType t = pawn; t <= queen; ++t) gameBoard.setHoldingCount(c, t, counts[c][t]);
}

bool reportSinceLastMove() { return reports.pending && reports.afterMove == gameMoveSerial(); }

}  // namespace

int setHoldings(const char* text) {
    Holdings counts;
    if (readHoldings(text, counts) != 0) return -1;
    setHands(counts);
    return 0;
}

int reportHoldings(const char* text) {
    Holdings counts;
    if (readHoldings(text, counts) != 0) return -1;
    if (!reportSinceLastMove()) {
        std::memcpy(reports.most, gameBoard.holdings, sizeof(Holdings));
        reports.pending = true;
        reports.afterMove = gameMoveSerial();
    }
    std::memcpy(reports.reported, counts, sizeof(Holdings));
    for (Color c : {white, black})
        for (PieceType t = pawn; t <= queen; ++t)
            if (counts[c][t] > reports.most[c][t]) reports.most[c][t] = counts[c][t];
    const Color engine = gameBoard.engineColor & 1;
    for (PieceType t = pawn; t <= queen; ++t)
        if (counts[engine][t] > gameBoard.holdingCount(engine, t)) partnership.sittingWake = 1;
    // A search of the engine's move on the old hands answers a question no
    // longer asked: it is stopped, to start again on these.
    if (searchControl.restartOnNewHands && std::memcmp(counts, gameBoard.holdings, sizeof(Holdings)) != 0) {
        searchControl.handsChanged = 1;
        searchControl.stopSearch = 1;
    }
    setHands(counts);
    return 0;
}

bool handsBeforeReportedDrop(Move m) {
    if (!isMove(m) || !isDrop(m) || !reportSinceLastMove()) return false;
    const Color mover = gameBoard.sideToMove & 1;
    const PieceType t = movedPiece(m);
    if (t < pawn || t > queen) return false;
    if (reports.reported[mover][t] >= reports.most[mover][t]) return false;
    // The reported hands with the drop's piece still in them.
    Holdings before;
    std::memcpy(before, reports.reported, sizeof(Holdings));
    before[mover][t] += 1;
    setHands(before);
    return true;
}

void restoreReportedHands() { setHands(reports.reported); }

void forgetHandReports() { reports.pending = false; }
