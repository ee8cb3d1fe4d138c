// Inside the interpreter: the split line and the readers of its words.
#pragma once

#include "commands/commands.h"

// A line split into its first five words; missing words are empty.
struct CommandWords {
    char word[5][commandTextSize];
};

void splitWords(const char* line, CommandWords& words);
// A decimal integer with optional sign; no leading digits reads as 0.
// Values beyond the range saturate.
long long readNumber(const char* text);
// readNumber kept within low..high.
int readBounded(const char* text, long long low, long long high);

// One handler per command word; line is the whole line as received.
using CommandHandler = void (*)(const CommandWords& words, const char* line);

void ignoreCommand(const CommandWords&, const char*);
void xboardCommand(const CommandWords&, const char*);
void analyzeCommand(const CommandWords&, const char*);
void hardCommand(const CommandWords&, const char*);
void easyCommand(const CommandWords&, const char*);
void resultCommand(const CommandWords&, const char*);
void newGameCommand(const CommandWords&, const char*);
void moveNowCommand(const CommandWords&, const char*);
void resignCommand(const CommandWords&, const char*);
void timeCommand(const CommandWords&, const char*);
void otimCommand(const CommandWords&, const char*);
void whiteCommand(const CommandWords&, const char*);
void blackCommand(const CommandWords&, const char*);
void goCommand(const CommandWords&, const char*);
void quitCommand(const CommandWords&, const char*);
void undoCommand(const CommandWords&, const char*);
void removeCommand(const CommandWords&, const char*);
void forceCommand(const CommandWords&, const char*);
void moveCommand(const CommandWords&, const char*);

void learnCommand(const CommandWords&, const char*);
void partnerCommand(const CommandWords&, const char*);
void personalityCommand(const CommandWords&, const char*);
void hashCommand(const CommandWords&, const char*);
void tellicsCommand(const CommandWords&, const char*);
void ratingCommand(const CommandWords&, const char*);
void holdingCommand(const CommandWords&, const char*);
void ptellCommand(const CommandWords&, const char*);

// The parameter words: the handler looks word1 up itself.
void parameterCommand(const CommandWords&, const char*);
