// The engine-protocol commands: modes, new games, clocks, results, take-backs
// and the opponent's moves.
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/board.h"
#include "board/position.h"
#include "commands/words.h"
#include "common/flags.h"
#include "game/game.h"
#include "io/io.h"
#include "movegen/movegen.h"
#include "notation/notation.h"
#include "partner/partner.h"
#include "search/modern.h"
#include "search/threads.h"
#include "tables/learn.h"
#include "tables/tt.h"

namespace {

// A game change reaches a running search only through these flags.
void endWaiting() {
    engineSitting = 0;
    sittingTellSent = 0;
    stopSearch = 1;
    moveNow = 1;
    keepWaiting = 0;
}

void followSideToMove() {
    if (analyzeMode) gameBoard.setEngineColor(gameBoard.sideToMove);
}

// Clocks arrive in centiseconds; the board keeps milliseconds in 32 bits.
int clockFromWord(const char* word) {
    long long centiseconds = readNumber(word);
    if (centiseconds > INT_MAX / 10) return INT_MAX;
    if (centiseconds < INT_MIN / 10) return INT_MIN;
    return int(centiseconds * 10);
}

}  // namespace

void ignoreCommand(const CommandWords&, const char*) {}

void xboardCommand(const CommandWords&, const char*) { xboardMode = 1; }

void analyzeCommand(const CommandWords&, const char*) {
    forceMode = 0;
    analyzeMode = 1;
    // Analysis starts on the position as it stands, not after the next move.
    followSideToMove();
}

void hardCommand(const CommandWords&, const char*) { ponderOn = 1; }
void easyCommand(const CommandWords&, const char*) { ponderOn = 0; }

int learningReward(const char* resultText) {
    if (ratingDiff < -500) ratingDiff = -500;
    if (ratingDiff > 500) ratingDiff = 500;
    int winner;
    if (!strcmp(resultText, "1-0")) winner = white;
    else if (!strcmp(resultText, "0-1")) winner = black;
    else return 0;
    const int base = gameBoard.engineColor == winner ? 120 : -120;
    return base - ratingDiff / 5;
}

void resultCommand(const CommandWords& words, const char*) {
    if (crazyhouseMode && learningOn) {
        // A draw or an unfinished game teaches nothing.
        const int reward = learningReward(words.word[1]);
        if (reward != 0) {
            learnFromGame(gameBoard, reward);
            // Each game is kept at once: a signal or a crash later loses none.
            writeLearnFile();
        }
    }
    endWaiting();
    gameInProgress = 0;
}

void beginGame(const PositionSetup* position) {
    requestStop();
    // No helper of a search still running may see the table cleared under it.
    stopHelpers();
    // Set-up positions arrive in force mode and keep it.
    const int force = forceMode;
    startNewGame(gameBoard);
    forgetHandReports();
    forgetEditedPosition();
    forgetPartnerTalk();
    if (position) {
        setUpPosition(gameBoard, *position);
        forceMode = force;
        // As after a new game, the engine plays the side not to move.
        gameBoard.setEngineColor(gameBoard.notToMove());
    }
    mainTable.clear();
    endWaiting();
    gameInProgress = 1;
    gameEndSent = 0;
    positionRefused = 0;
    followSideToMove();
}

void newGameCommand(const CommandWords& words, const char*) {
    const char* variant = words.word[1];
    if (!strcmp(words.word[0], "variant") && variant[0] && strcmp(variant, "crazyhouse") &&
        strcmp(variant, "bughouse")) {
        // The interface now plays a game the engine cannot: like a refused
        // position, moves are refused until a game it plays begins.
        char echo[echoBufferSize];
        outputf("Error (variant not played, only crazyhouse and bughouse): %s\n", echoText(variant, echo));
        positionRefused = 1;
        requestStop();
        return;
    }
    if (xboardMode && !analyzeMode) outputf("tellics kibitz Hello from Korvalein %s", versionLabel);
    if (personalityCount > 0) choosePersonality();
    output(" \n");
    if (!strcmp(words.word[1], "bughouse")) {
        crazyhouseMode = 0;
        gameBoard.useBughouseRules();
    } else {
        crazyhouseMode = 1;
        gameBoard.useCrazyhouseRules();
    }
    beginGame(nullptr);
}

// The old protocol starts games with "variant" and "reset" only; today's
// sends "new" before any variant, and in analysis "new" resets the position
// under either. The rules stay those in force.
void newCommand(const CommandWords&, const char*) {
    fixedMoveMs = 0;
    if (protocolVersion >= 2 || analyzeMode) beginGame(nullptr);
}

// "level MOVES BASE INCREMENT": the clocks come with "time" and "otim";
// the moves per session and the increment plan each move's time.
void levelCommand(const CommandWords& words, const char*) {
    fixedMoveMs = 0;
    levelMoves = readBounded(words.word[1], 0, 1000);
    double increment = 0;
    if (std::sscanf(words.word[3], "%lf", &increment) != 1 || !(increment >= 0) || increment > 3600) increment = 0;
    levelIncrementMs = increment * 1000;
}

void moveNowCommand(const CommandWords&, const char*) {
    engineSitting = 0;
    sittingTellSent = 0;
    requestStop();
    moveNow = 1;
}

void resignCommand(const CommandWords&, const char*) {
    if (gameBoard.engineColor == white) output("1-0 {Black Resigns}\n");
    else output("0-1 {White Resigns}\n");
    gameInProgress = 0;
}

void timeCommand(const CommandWords& words, const char*) {
    gameBoard.setClock(gameBoard.engineColor & 1, clockFromWord(words.word[1]));
}

void otimCommand(const CommandWords& words, const char*) {
    gameBoard.setClock(otherColor(gameBoard.engineColor & 1), clockFromWord(words.word[1]));
}

void whiteCommand(const CommandWords&, const char*) {
    gameBoard.setSideToMove(white);
    gameBoard.setEngineColor(black);
}

void blackCommand(const CommandWords&, const char*) {
    gameBoard.setSideToMove(black);
    gameBoard.setEngineColor(white);
}

void goCommand(const CommandWords&, const char*) {
    if (!gameInProgress || positionRefused) return;
    forceMode = 0;
    analyzeMode = 0;
    gameBoard.setEngineColor(gameBoard.sideToMove);
    gameBoard.startTurnClock();
    stopSearch = 1;
    keepWaiting = 1;
    // The modern search keeps its table through the game.
    if (searchKind == SearchKind::classic) mainTable.clear();
}

void quitCommand(const CommandWords&, const char*) {
    // Start-up text held back for the first command goes out now, with the
    // usual end when standard output is gone.
    if (standardOutputMode() == StandardOutput::Held) setStandardOutput(StandardOutput::Direct);
    if (learningOn) writeLearnFile();
    stopInputThread();
    std::exit(0);
}

// Interfaces leave analysis with "exit"; the engine goes on in force mode.
void exitCommand(const CommandWords& words, const char* line) {
    if (analyzeMode) forceCommand(words, line);
    else quitCommand(words, line);
}

void undoCommand(const CommandWords&, const char*) {
    if (takeBack(gameBoard) != 0) output("Cannot undo move\n");
    requestStop();
    followSideToMove();
}

void removeCommand(const CommandWords&, const char*) {
    if (gameBoard.ply < 3) {
        output("Cannot remove last move\n");
        return;
    }
    takeBack(gameBoard);
    takeBack(gameBoard);
    requestStop();
}

void forceCommand(const CommandWords&, const char*) {
    forceMode = 1;
    if (gameInProgress) {
        if (analyzeMode) {
            requestStop();
        } else {
            stopSearch = 1;
            keepWaiting = 1;
            if (searchKind == SearchKind::classic) mainTable.clear();
        }
    }
    analyzeMode = 0;
}

void moveCommand(const CommandWords& words, const char* line) {
    char echo[echoBufferSize];
    if (!gameInProgress || positionRefused) {
        outputf("Illegal move: %s\n", echoText(line, echo));
        return;
    }
    const Move m = textToMove(gameBoard, words.word[0]);
    // The server may report the hands a drop leaves before the drop itself.
    const bool reportedDrop = !crazyhouseMode && handsBeforeReportedDrop(m);
    // The game's last plies are left to the search: a move past them is refused.
    if (gameBoard.ply >= maxGamePly || !isLegalMove(gameBoard, m)) {
        if (reportedDrop) restoreReportedHands();
        outputf("Illegal move: %s\n", echoText(line, echo));
        return;
    }
    if (gameBoard.sideToMove == gameBoard.engineColor && !forceMode && !analyzeMode) {
        // A note, not a reply: today's interfaces get it as a comment.
        if (protocolVersion >= 2) comment("It is not your move\n");
        else output("It is not your move\n");
    }
    if (playMove(gameBoard, m, Announce::no) != 0) {
        if (reportedDrop) restoreReportedHands();
        outputf("Tried to play illegal move: %s\n", echoText(line, echo));
        return;
    }
    if (reportedDrop) restoreReportedHands();
    sittingWake = 1;
    requestStop();
    followSideToMove();
}
