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

// A game has begun since the start: under the old protocol moves wait for
// "variant" or "reset", and a person at the keyboard is told so.
bool variantChosen = false;
constexpr const char* noVariantReason = "no variant set";

// A game change reaches a running search only through these flags.
void endWaiting() {
    partnership.engineSitting = 0;
    partnership.sittingTellSent = 0;
    searchControl.stopSearch = 1;
    searchControl.moveNow = 1;
    searchControl.keepWaiting = 0;
}

void followSideToMove() {
    if (gameControl.analyzeMode) gameBoard.setEngineColor(gameBoard.sideToMove);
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

void xboardCommand(const CommandWords&, const char*) { gameControl.xboardMode = 1; }

void analyzeCommand(const CommandWords&, const char*) {
    gameControl.forceMode = 0;
    gameControl.analyzeMode = 1;
    // Analysis starts on the position as it stands, not after the next move.
    followSideToMove();
}

void hardCommand(const CommandWords&, const char*) { gameControl.ponderOn = 1; }
void easyCommand(const CommandWords&, const char*) { gameControl.ponderOn = 0; }

int learningReward(const char* resultText) {
    if (gameControl.ratingDiff < -500) gameControl.ratingDiff = -500;
    if (gameControl.ratingDiff > 500) gameControl.ratingDiff = 500;
    int winner;
    if (!strcmp(resultText, "1-0")) winner = white;
    else if (!strcmp(resultText, "0-1")) winner = black;
    else return 0;
    const int base = gameBoard.engineColor == winner ? 120 : -120;
    return base - gameControl.ratingDiff / 5;
}

void resultCommand(const CommandWords& words, const char*) {
    if (gameControl.crazyhouseMode && gameControl.learningOn) {
        // A draw or an unfinished game teaches nothing.
        const int reward = learningReward(words.word[1]);
        if (reward != 0) {
            learnFromGame(gameBoard, reward);
            // Each game is kept at once: a signal or a crash later loses none.
            writeLearnFile();
        }
    }
    endWaiting();
    gameControl.gameInProgress = 0;
}

void beginGame(const PositionSetup* position) {
    requestStop();
    // No helper of a search still running may see the table cleared under it.
    stopHelpers();
    // Set-up positions arrive in force mode and keep it.
    const int force = gameControl.forceMode;
    startNewGame(gameBoard);
    forgetHandReports();
    forgetEditedPosition();
    forgetPartnerTalk();
    if (position) {
        setUpPosition(gameBoard, *position);
        gameControl.forceMode = force;
        // As after a new game, the engine plays the side not to move.
        gameBoard.setEngineColor(gameBoard.notToMove());
    }
    mainTable.clear();
    endWaiting();
    gameControl.gameInProgress = 1;
    variantChosen = true;
    partnership.gameEndSent = 0;
    gameControl.positionRefused = 0;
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
        gameControl.positionRefused = 1;
        requestStop();
        return;
    }
    // The personality's file runs first: a reply to one of its lines would
    // otherwise land inside the greeting.
    const char* personality = personalityCount > 0 ? choosePersonality() : nullptr;
    if (gameControl.xboardMode && !gameControl.analyzeMode) outputf("tellics kibitz Hello from Korvalein %s", versionLabel);
    if (personality) outputf(" Personality: %s", personality);
    output(" \n");
    setGameVariant(!strcmp(words.word[1], "bughouse") ? Variant::bughouse : Variant::crazyhouse);
    beginGame(nullptr);
}

// The old protocol starts games with "variant" and "reset" only; today's
// sends "new" before any variant, and in analysis "new" resets the position
// under either. The rules stay those in force.
void newCommand(const CommandWords&, const char*) {
    gameControl.fixedMoveMs = 0;
    if (gameControl.protocolVersion >= 2 || gameControl.analyzeMode) beginGame(nullptr);
}

// "level MOVES BASE INCREMENT": the clocks come with "time" and "otim";
// the moves per session and the increment plan each move's time.
void levelCommand(const CommandWords& words, const char*) {
    gameControl.fixedMoveMs = 0;
    gameControl.levelMoves = readBounded(words.word[1], 0, 1000);
    double increment = 0;
    if (std::sscanf(words.word[3], "%lf", &increment) != 1 || !(increment >= 0) || increment > 3600) increment = 0;
    gameControl.levelIncrementMs = increment * 1000;
}

void moveNowCommand(const CommandWords&, const char*) {
    partnership.engineSitting = 0;
    partnership.sittingTellSent = 0;
    requestStop();
    searchControl.moveNow = 1;
}

void resignCommand(const CommandWords&, const char*) {
    if (gameBoard.engineColor == white) output("1-0 {Black Resigns}\n");
    else output("0-1 {White Resigns}\n");
    gameControl.gameInProgress = 0;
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
    if (!variantChosen) outputf("Error (%s): go\n", noVariantReason);
    if (!gameControl.gameInProgress || gameControl.positionRefused) return;
    gameControl.forceMode = 0;
    gameControl.analyzeMode = 0;
    gameBoard.setEngineColor(gameBoard.sideToMove);
    gameBoard.startTurnClock();
    searchControl.stopSearch = 1;
    searchControl.keepWaiting = 1;
    // The modern search keeps its table through the game.
    if (engineSettings.search.kind == SearchKind::classic) mainTable.clear();
}

void quitCommand(const CommandWords&, const char*) {
    // Start-up text held back for the first command goes out now, with the
    // usual end when standard output is gone.
    if (standardOutputMode() == StandardOutput::Held) setStandardOutput(StandardOutput::Direct);
    if (gameControl.learningOn) writeLearnFile();
    stopInputThread();
    std::exit(0);
}

// Interfaces leave analysis with "exit"; the engine goes on in force mode.
void exitCommand(const CommandWords& words, const char* line) {
    if (gameControl.analyzeMode) forceCommand(words, line);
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
    gameControl.forceMode = 1;
    if (gameControl.gameInProgress) {
        if (gameControl.analyzeMode) {
            requestStop();
        } else {
            searchControl.stopSearch = 1;
            searchControl.keepWaiting = 1;
            if (engineSettings.search.kind == SearchKind::classic) mainTable.clear();
        }
    }
    gameControl.analyzeMode = 0;
}

void moveCommand(const CommandWords& words, const char* line) {
    char echo[echoBufferSize];
    if (!gameControl.gameInProgress || gameControl.positionRefused) {
        // Interfaces read the reason in brackets as part of an illegal move.
        if (!variantChosen && hasMoveShape(words.word[0]))
            outputf("Illegal move (%s): %s\n", noVariantReason, echoText(line, echo));
        else outputf("Illegal move: %s\n", echoText(line, echo));
        return;
    }
    const Move m = textToMove(gameBoard, words.word[0]);
    // The server may report the hands a drop leaves before the drop itself.
    const bool reportedDrop = !gameControl.crazyhouseMode && handsBeforeReportedDrop(m);
    // The game's last plies are left to the search: a move past them is refused.
    if (gameBoard.ply >= maxGamePly || !isLegalMove(gameBoard, m)) {
        if (reportedDrop) restoreReportedHands();
        outputf("Illegal move: %s\n", echoText(line, echo));
        return;
    }
    if (gameBoard.sideToMove == gameBoard.engineColor && !gameControl.forceMode && !gameControl.analyzeMode) {
        // A note, not a reply: today's interfaces get it as a comment.
        if (gameControl.protocolVersion >= 2) comment("It is not your move\n");
        else output("It is not your move\n");
    }
    if (playMove(gameBoard, m, Announce::no) != 0) {
        if (reportedDrop) restoreReportedHands();
        outputf("Tried to play illegal move: %s\n", echoText(line, echo));
        return;
    }
    if (reportedDrop) restoreReportedHands();
    partnership.sittingWake = 1;
    requestStop();
    followSideToMove();
}
