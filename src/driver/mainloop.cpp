#include <chrono>
#include <cstring>
#include <thread>

#include "board/board.h"
#include "commands/commands.h"
#include "commands/reports.h"
#include "commands/uci.h"
#include "common/flags.h"
#include "driver/driver.h"
#include "game/game.h"
#include "io/io.h"
#include "partner/partner.h"
#include "search/engine.h"
#include "search/search.h"

// How long the opponent may think in bughouse before the partner is asked to sit.
constexpr double stallingMs = 10000;

void takeFirstLine(const char* line) {
    const char* first = line + std::strspn(line, " \t");
    // Blank lines are no command: the choice waits for one.
    if (!*first) return;
    const size_t length = std::strcspn(first, " \t");
    if (length == 3 && !std::strncmp(first, "uci", 3) && !first[length + std::strspn(first + length, " \t")]) {
        startUci();
        return;
    }
    setStandardOutput(StandardOutput::Direct);
    lineHandler = parseCommand;
    parseCommand(line);
}

void mainLoopDuties() {
    // A UCI session thinks only when told to, inside its "go".
    if (gameControl.uciMode) return;
    if (gameControl.xboardMode && !gameControl.gameInProgress && !partnership.havePartner && !gameControl.analyzeMode &&
        !partnership.gameEndSent) {
        partnership.gameEndSent = 1;
        output("tellics gameend1\n");
        output("tellics gameend2\n");
        output("tellics gameend3\n");
        output("tellics gameend4\n");
    }
    if (!engineOnMove()) answerDeferredPings();
    if (!gameControl.gameInProgress || gameControl.forceMode || gameControl.positionRefused) return;
    if (gameBoard.sideToMove == gameBoard.engineColor) {
        // The game has used every ply it may: no move can follow, so the
        // engine claims the draw instead of thinking about one for ever.
        if (gameBoard.ply >= maxGamePly && !gameControl.analyzeMode) {
            output("1/2-1/2 {Game too long}\n");
            gameControl.gameInProgress = 0;
            return;
        }
        Move m = noMove;
        const int ply = gameBoard.ply;
        think(engineSearch.main, engineTurnLimits, xboardObserver, m);
        // A game or position begun meanwhile is not the one the move was found in.
        const bool sameTurn = gameBoard.ply == ply && gameBoard.sideToMove == gameBoard.engineColor;
        if (isMove(m) && gameControl.gameInProgress && !gameControl.forceMode && !gameControl.analyzeMode &&
            !gameControl.positionRefused && sameTurn) {
            notePieceSent(gameBoard, m);
            playMove(gameBoard, m, Announce::yes);
        }
        // The move is out, or there is none to make.
        answerDeferredPings();
    } else if (!gameControl.crazyhouseMode) {
        searchControl.timeLimit = stallingMs;
        if (timeIsUp(gameBoard) && !partnership.askedPartnerToSit && !partnership.partnerSitting) {
            partnership.askedPartnerToSit = 1;
            output("tellics ptell sit (my opponent is waiting for something)\n");
        }
        searchControl.timeLimit = unlimitedMs;
    } else if (gameBoard.ply != 1 && gameControl.ponderOn && !gameControl.analyzeMode) {
        ponder(engineSearch.main, xboardObserver);
    }
}

void mainLoop() {
    for (;;) {
        mainLoopDuties();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        pollInput();
    }
}
