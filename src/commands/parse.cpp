// The command words in the order they are tested, and moves as the last resort.
#include <cstring>

#include "commands/words.h"
#include "common/flags.h"
#include "notation/notation.h"

namespace {

// One table entry. Several words may share a handler, which then tells them apart by the first
// word, as parameterCommand does.
struct CommandWord {
    const char* word;
    CommandHandler handler;
};

// The first match decides; every word but "result" must match exactly.
constexpr CommandWord commandWords[] = {
    {"", ignoreCommand},
    {"beep", ignoreCommand},
    {"random", ignoreCommand},
    {"bogus", ignoreCommand},
    {"draw", ignoreCommand},
    {"level", levelCommand},
    {"zchall", ignoreCommand},
    {"name", ignoreCommand},
    {"set", ignoreCommand},
    {"iset", ignoreCommand},
    {"post", postCommand},
    {"computer", ignoreCommand},
    {"protover", protoverCommand},
    {"xboard", xboardCommand},
    {"learn", learnCommand},
    {"analyze", analyzeCommand},
    {"hard", hardCommand},
    {"easy", easyCommand},
    {"result", resultCommand},
    {"new", newCommand},
    {"accept", ignoreCommand},
    {"variant", newGameCommand},
    {"reset", newGameCommand},
    {"partner", partnerCommand},
    {"?", moveNowCommand},
    {"resign", resignCommand},
    {"personality", personalityCommand},
    {"hash", hashCommand},
    {"tellics", tellicsCommand},
    {"rating", ratingCommand},
    {"search", searchCommand},
    {"eval", evalCommand},
    {"nnue", nnueCommand},
    {"cores", coresCommand},
    {"sd", parameterCommand},
    {"nullreduct", parameterCommand},
    {"capext", parameterCommand},
    {"checkext", parameterCommand},
    {"forceext", parameterCommand},
    {"qvalue", parameterCommand},
    {"rvalue", parameterCommand},
    {"bvalue", parameterCommand},
    {"nvalue", parameterCommand},
    {"bcfactor", parameterCommand},
    {"nkfactor", parameterCommand},
    {"defactor", parameterCommand},
    {"time", timeCommand},
    {"otim", otimCommand},
    {"white", whiteCommand},
    {"black", blackCommand},
    {"go", goCommand},
    {"quit", quitCommand},
    {"exit", exitCommand},
    {"undo", undoCommand},
    {"remove", removeCommand},
    {"force", forceCommand},
    {"holding", holdingCommand},
    {"ptell", ptellCommand},
    // Today's protocol.
    {"accepted", ignoreCommand},
    {"rejected", ignoreCommand},
    {"ping", pingCommand},
    {"usermove", usermoveCommand},
    {"setboard", setboardCommand},
    {"edit", editCommand},
    {"st", stCommand},
    {"memory", hashCommand},
    {"option", optionCommand},
    {"nopost", nopostCommand},
    {".", statusCommand},
    {"hint", ignoreCommand},
    {"bk", ignoreCommand},
    {"ics", ignoreCommand},
    {"playother", playotherCommand},
    {"log", logCommand},
    {"exclude", excludeCommand},
    {"include", includeCommand},
    {"help", helpCommand},
};

constexpr const char* resultWord = "result";

// The result entry is known by its handler and compared only over the length of its word, so
// "result" with more text joined to it still matches. "reset" differs at the fourth letter and
// goes on to its own entry.
bool matches(const CommandWord& command, const char* first) {
    if (command.handler == resultCommand) return strncmp(first, resultWord, strlen(resultWord)) == 0;
    return strcmp(first, command.word) == 0;
}

}  // namespace

// Runs one line through three stages: an edit in progress, the command table, then a move.
void parseCommand(const char* line) {
    if (!line) return;
    CommandWords words;
    splitWords(line, words);
    // Editing comes first because its words have other meanings outside it: "." ends an edit here
    // but is statusCommand in the table. A word the edit can't use returns false and goes on to
    // the table, so ordinary commands still work while editing.
    if (editLine(words)) return;
    for (const CommandWord& command : commandWords) {
        if (matches(command, words.word[0])) {
            // Handlers get the raw line as well as the split words, since some need text with its
            // blanks kept, such as the file name after "nnue".
            command.handler(words, line);
            return;
        }
    }
    // Today's interfaces tell a command the engine lacks from a bad move.
    if (gameControl.protocolVersion >= 2 && !hasMoveShape(words.word[0])) {
        // Only from protocol version 2 on: with a lower version, a word that matched nothing goes
        // to moveCommand whatever its shape.
        unknownCommand(words, line);
        return;
    }
    // Reached by a word with a move's shape under any protocol version, so a move needs no
    // "usermove" before it.
    moveCommand(words, line);
}
