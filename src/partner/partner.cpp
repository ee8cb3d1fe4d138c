// The partner's tells and what they change.
#include <strings.h>

#include <initializer_list>

#include "board/board.h"
#include "common/flags.h"
#include "io/io.h"
#include "notation/notation.h"
#include "partner/partner.h"

namespace {

bool isWord(const char* word, const char* expected) { return !strcasecmp(word, expected); }

// Each of these tells ends a wait for pieces: the engine thinks again.
void stopSitting() {
    engineSitting = sittingTellSent = 0;
    sittingWake = 1;
}

}  // namespace

int partnerTell(const char* word, const char* second) {
    if (isWord(word, "help")) {
        partnerHelp(second);
        return tellAnswered;
    }
    // Crazyhouse has no partner to wait for; only help is answered.
    if (crazyhouseMode && gameInProgress) return tellAnswered;

    // Stored unchecked: a told move only ends thinking's wait, once it is
    // legal on the game board, and the engine still plays its own move.
    const Move told = textToMove(gameBoard, word);
    if (isMove(told)) {
        partnerMove = int(told);
        moveNow = 1;
        stopSitting();
        stopSearch = 1;
        return tellHandled;
    }
    if (isWord(word, "sitting") || isWord(word, "frozen")) {
        partnerSitting = 1;
        stopSitting();
        return tellHandled;
    }
    if (isWord(word, "sit")) {
        engineSitting = 1;
        output("tellics ptell sitting\n");
        return tellHandled;
    }
    if (isWord(word, "go")) {
        partnerSaidGo = 1;
        stopSitting();
        requestStop();
        return tellHandled;
    }
    if (isWord(word, "flag")) {
        output("tellics flag\n");
        return tellHandled;
    }
    if (isWord(word, "cancel")) {
        partnerSitting = 0;
        stopSitting();
        return tellHandled;
    }
    if (isWord(word, "abort")) {
        output("tellics abort\n");
        return tellHandled;
    }
    for (const char* greeting : {"hi", "hello", "hiya", "hi!"}) {
        if (isWord(word, greeting)) {
            output("tellics ptell hi!\n");
            return tellAnswered;
        }
    }
    return tellUnknown;
}
