// Commands of the operator and the chess server: learning, the partner,
// the table size, raw server commands, ratings, holdings and tells.
#include <climits>
#include <cstdio>
#include <cstring>

#include "commands/words.h"
#include "common/flags.h"
#include "io/io.h"
#include "partner/partner.h"
#include "tables/learn.h"
#include "tables/tt.h"
#include "search/threads.h"

char partnerName[commandTextSize];

namespace {

constexpr long long bytesPerMegabyte = 1048576;
constexpr char bell = 7;

}  // namespace

void setLearning(bool on) {
    if (on && !gameControl.learningOn) {
        // Once on, the tables hold what this session learned: reading the
        // file again would put the file's older contents over it.
        const bool fileRead = readLearnFile();
        gameControl.learningOn = 1;
        // Without a file read the learning lasts only as long as the engine runs.
        comment(fileRead ? "Learning is on.\n" : "Learning is on, but without a learn file: what it learns is lost at exit.\n");
    } else if (!on && gameControl.learningOn) {
        // Learning switched off keeps what it learned: the file is written then.
        writeLearnFile();
        gameControl.learningOn = 0;
    }
}

// "learn" alone, as the old interfaces send it, switches learning on.
void learnCommand(const CommandWords& words, const char*) {
    const char* word = words.word[1];
    const bool on = !word[0] || !strcmp(word, "on") || !strcmp(word, "1");
    if (!on && strcmp(word, "off") && strcmp(word, "0")) {
        char echo[echoBufferSize];
        outputf("Error (learn is on, off, 1 or 0): learn %s\n", echoText(word, echo));
        return;
    }
    if (on && gameControl.learningOn) comment("Learning is on.\n");
    setLearning(on);
    if (!on) comment("Learning is off.\n");
}

void partnerCommand(const CommandWords& words, const char*) {
    const char* word = words.word[1];
    if (!word[0]) {
        partnerName[0] = 0;
        partnership.havePartner = 0;
        output("tellics set formula f4 && f2\n");
        return;
    }
    // The server may ring a bell before the name; the name is the rest.
    const char* name = word[0] == bell ? word + 1 : word;
    if (!strcmp(name, partnerName)) return;
    strcpy(partnerName, name);
    partnership.havePartner = 1;
    forgetPartnerTalk();
    partnerHelp("intro");
    output("tellics set formula f4 && f1 \n");
    output("tellics unseek\n");
}

void hashCommand(const CommandWords& words, const char*) {
    const long long megabytes = readNumber(words.word[1]);
    long long bytes;
    if (megabytes > LLONG_MAX / bytesPerMegabyte) bytes = LLONG_MAX;
    else if (megabytes < LLONG_MIN / bytesPerMegabyte) bytes = LLONG_MIN;
    else bytes = megabytes * bytesPerMegabyte;
    // The helpers of a search in progress must not search the old tables.
    stopHelpers();
    if (allocateTables(bytes) != 0) allocateTables(defaultTableBytes);
}

void tellicsCommand(const CommandWords& words, const char*) { outputf("\ntellics %s\n", words.word[1]); }

void ratingCommand(const CommandWords& words, const char*) {
    const long long own = readBounded(words.word[1], INT_MIN / 2, INT_MAX / 2);
    const long long opponent = readBounded(words.word[2], INT_MIN / 2, INT_MAX / 2);
    gameControl.ratingDiff = int(own - opponent);
}

void holdingCommand(const CommandWords& words, const char*) {
    // Crazyhouse keeps its own hands, except for a position just edited,
    // which says nothing about them.
    if (gameControl.crazyhouseMode && !editedPositionUnmoved()) return;
    // "[PN] [q]" and "[PN][q]" read the same.
    char text[2 * commandTextSize];
    snprintf(text, sizeof text, "%s%s", words.word[1], words.word[2]);
    reportHoldings(text);
}

void ptellCommand(const CommandWords& words, const char* line) {
    partnership.havePartner = 1;
    if (partnerTell(words.word[1], words.word[2], words.word[3]) != tellUnknown) return;
    answerUnknownTell(afterFirstWord(line));
}
