// "log off", "log on" and "log FILE": whether the engine keeps its log and
// in which file. In the settings file or on the command line (-log off) it
// decides before the log's first line reaches a file.
#include <cstring>

#include "commands/words.h"
#include "io/io.h"

void logCommand(const CommandWords& words, const char*) {
    const char* word = words.word[1];
    int status = -1;
    if (!std::strcmp(word, "off")) status = useLog("");
    else if (!std::strcmp(word, "on")) status = useLog(defaultLogName());
    else if (word[0]) status = useLog(word);
    char echo[echoBufferSize];
    if (status != 0) outputf("Error (log needs on, off or a file name): log %s\n", echoText(word, echo));
}
