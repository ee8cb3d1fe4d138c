// The engine's move. In crazyhouse one root search; in bughouse the engine
// may sit for a piece its best move needs, ask its partner to sit, or say it
// is mated, and searches again as input changes the picture.
#include "common/flags.h"
#include "io/io.h"
#include "movegen/movegen.h"
#include "notation/notation.h"
#include "search/search.h"
#include "tables/tt.h"

namespace {

// Pieces the partner's board may send, one of each per side.
void addAssumedPieces(Board& b) {
    for (PieceType t : {rook, knight, pawn}) {
        b.addToHoldings(white, t, 1);
        b.addToHoldings(black, t, 1);
    }
}

// A mate this many moves away or more is not worth a piece we lack.
constexpr int nearMateScore = 29910;

void sendSittingTell(Move m, int score) {
    char text[8] = "none";
    if (isMove(m)) moveToText(m, text);
    outputf("tellics ptell sitting (%s%s). Tell me \"sitting\" if no stuff comes for me or \"go\" to make one move .\n",
            text, score > mateBound ? " with mate" : "");
}

}  // namespace

void think(SearchThread& t, Move& move) {
    totalSearches += t.counters.searches;
    totalQuiesces += t.counters.quiesces;
    pondering = 0;
    t.counters = {};
    hashUsed = 0;
    if (gameBoard.ply < 3) gameStartClock = gameBoard.clockMs[black];

    int score = 0;
    for (;;) {
        t.takeBoard(gameBoard);
        partnerMove = int(noMove);
        if (!crazyhouseMode && !partnerSitting && !partnerSaidGo) addAssumedPieces(t.board);
        moveNow = keepWaiting = stopSearch = partnerSaidGo = 0;
        rootSearch(t, maxIterations, move, score);

        if (!crazyhouseMode) {
            if (!isLegalMove(gameBoard, move) || (score > mateBound && score < nearMateScore)) {
                if (!sittingTellSent) {
                    sendSittingTell(move, score);
                    sittingTellSent = 1;
                }
                waitForInput();
                keepWaiting = 1;
                gameBoard.startTurnClock();
            }
            if (score > -mateBound && askedPartnerToSit) {
                output("tellics ptell go (I am ok)\n");
                askedPartnerToSit = 0;
            }
            if (score <= -nearMateScore) {
                if (!engineSitting) {
                    output("tellics ptell sitting (I am mated)\ntellics ptell go\n");
                    engineSitting = 1;
                    // Input clears the flag ("go", a partner's move, a new game).
                    while (engineSitting && !keepWaiting) waitForInput();
                }
            } else if (score <= -mateBound && !partnerSitting) {
                keepWaiting = 1;
                gameBoard.startTurnClock();
                output("tellics ptell sit (I am in trouble)\n");
                partnerSitting = askedPartnerToSit = 1;
            }
        }
        if (!keepWaiting) break;
        if (isLegalMove(gameBoard, Move(partnerMove)) || moveNow) break;
    }

    if (!crazyhouseMode) {
        if (sittingTellSent) engineSitting = sittingTellSent = 0;
        if (askedPartnerToSit) partnerSitting = 0;
    }
    pollInput();
    t.history.age();
}
