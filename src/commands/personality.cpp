// Personalities: parameter files registered by name, one chosen at random
// for each new game.
#include <cstdio>
#include <ctime>
#include <cstring>

#include "board/board.h"
#include "commands/words.h"
#include "io/io.h"

char personalityList[maxPersonalities][commandTextSize];
int personalityCount = 0;

namespace {

// A personality file that starts a game would choose a personality again,
// and again: while a file loads, a new game keeps the one being loaded.
bool loadingPersonality = false;

}  // namespace

void personalityCommand(const CommandWords& words, const char*) {
    const char* name = words.word[1];
    if (!name[0]) {
        output("personality needs a file name\n");
        return;
    }
    if (personalityCount == maxPersonalities) {
        char echo[echoBufferSize];
        outputf("Personality list is full (%d names), %s not added\n", maxPersonalities, echoText(name, echo));
        return;
    }
    // A name that finds no file would be announced at every game it is
    // drawn for, with nothing behind it.
    FILE* file = openSearchedFile(name, "rt");
    if (!file) {
        char echo[echoBufferSize];
        outputf("Error (personality file not found, the personalities stay as they were): %s\n", echoText(name, echo));
        return;
    }
    fclose(file);
    comment("found personality\n");
    strcpy(personalityList[personalityCount++], name);
}

const char* choosePersonality() {
    if (personalityCount == 0 || loadingPersonality) return nullptr;
    seedRandom(uint32_t(time(nullptr)));
    const int r = drawRandom();
    resetParameters();
    const char* name = personalityList[r % personalityCount];
    loadingPersonality = true;
    readCommandFile(name);
    loadingPersonality = false;
    return name;
}
