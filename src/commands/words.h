// Inside the interpreter: the split line and the readers of its words.
#pragma once

#include "commands/commands.h"

// A line split into its first five words; missing words are empty.
struct CommandWords {
    char word[5][commandTextSize];
};

void splitWords(const char* line, CommandWords& words);
// Splits text into at most count words the same way; returns how many it found.
int splitInto(const char* text, char (*words)[commandTextSize], int count);
// The line from its second word on, for commands whose argument is more
// than five words or is itself a command line.
const char* afterFirstWord(const char* line);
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
void helpCommand(const CommandWords&, const char*);
void quitCommand(const CommandWords&, const char*);
void undoCommand(const CommandWords&, const char*);
void removeCommand(const CommandWords&, const char*);
void forceCommand(const CommandWords&, const char*);
void moveCommand(const CommandWords&, const char*);
void newCommand(const CommandWords&, const char*);
void exitCommand(const CommandWords&, const char*);
void levelCommand(const CommandWords&, const char*);

// Today's protocol: feature negotiation, ping, set-up positions, fixed time
// per move, options, thinking output and the analysis status.
void protoverCommand(const CommandWords&, const char*);
void pingCommand(const CommandWords&, const char*);
void usermoveCommand(const CommandWords&, const char*);
void setboardCommand(const CommandWords&, const char*);
void stCommand(const CommandWords&, const char*);
void optionCommand(const CommandWords&, const char*);
void postCommand(const CommandWords&, const char*);
void nopostCommand(const CommandWords&, const char*);
void statusCommand(const CommandWords&, const char*);
// The old protocol's position editing: "edit" starts it; while it lasts,
// editLine takes the editing lines ("#", "c", placements, ".") and returns
// false for any other line.
void editCommand(const CommandWords&, const char*);
bool editLine(const CommandWords& words);
// An edited position is on the board and no move has been played from it:
// crazyhouse takes its hands from "holding" then.
bool editedPositionUnmoved();
void forgetEditedPosition();
void playotherCommand(const CommandWords&, const char*);
// A first word that is neither a command nor shaped like a move.
void unknownCommand(const CommandWords&, const char*);

void learnCommand(const CommandWords&, const char*);
// Learning on (the learn file read) or off (the file written).
void setLearning(bool on);
void partnerCommand(const CommandWords&, const char*);
void personalityCommand(const CommandWords&, const char*);
void hashCommand(const CommandWords&, const char*);
void tellicsCommand(const CommandWords&, const char*);
void ratingCommand(const CommandWords&, const char*);
void holdingCommand(const CommandWords&, const char*);
void ptellCommand(const CommandWords&, const char*);
void logCommand(const CommandWords&, const char*);
void excludeCommand(const CommandWords&, const char*);
void includeCommand(const CommandWords&, const char*);

// "search modern|classic": which search plays; false for another word.
bool setSearchKind(const char* word);
void searchCommand(const CommandWords&, const char*);
// "eval linear|nnue": the modern search's evaluation; nnue needs a net.
// nullptr when set, else the one-line reason it was not.
const char* setEvalKind(const char* word);
void evalCommand(const CommandWords&, const char*);
// "nnue FILE": loads the net in FILE ("<builtin>": the built-in one). nullptr
// when loaded, else the reason; the net in use then stays.
const char* loadNet(const char* path);
void nnueCommand(const CommandWords&, const char*);
// "cores N": threads for the modern search, 1 to the most the engine has.
void coresCommand(const CommandWords&, const char*);

// The parameter words: the handler looks word1 up itself.
void parameterCommand(const CommandWords&, const char*);
// Sets the parameter of that word from the number text as its command
// does; false for a word that names no parameter.
bool setParameter(const char* word, const char* number);
// One "feature option" line per parameter, a spin box with its range.
void printParameterOptions();

// Starts a game on the game board from the starting position, or from the
// position set up when one is given, under the rules in force.
struct PositionSetup;
void beginGame(const PositionSetup* position);
