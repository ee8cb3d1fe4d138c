// "log off", "log on" and "log FILE": whether the engine keeps its log and
// in which file. In the settings file or on the command line (-log off) it
// decides before the log's first line reaches a file.
#include <sys/stat.h>

#include <cstdio>
#include <cstring>

#include "commands/words.h"
#include "common/flags.h"
#include "io/io.h"
#include "tables/learn.h"

namespace {

// The engine's own files, which a log must never write over: the learn file
// and the settings file, by their names in any directory, and by what they
// are in the current one (a link to either is that file).
const char* engineFileAt(const char* path) {
    static char settings[64];
    std::snprintf(settings, sizeof settings, "kv-%s.ini", versionLabel);
    const char* slash = std::strrchr(path, '/');
    const char* base = slash ? slash + 1 : path;
    struct stat target;
    const bool exists = stat(path, &target) == 0;
    for (const char* own : {learnFileName(), static_cast<const char*>(settings)}) {
        struct stat info;
        if (!std::strcmp(base, own)) return own;
        if (exists && stat(own, &info) == 0 && info.st_dev == target.st_dev && info.st_ino == target.st_ino) return own;
    }
    return nullptr;
}

}  // namespace

void logCommand(const CommandWords& words, const char*) {
    const char* word = words.word[1];
    int status = -1;
    if (!std::strcmp(word, "off")) status = useLog("");
    else if (!std::strcmp(word, "on")) status = useLog(defaultLogName());
    else if (const char* own = word[0] ? engineFileAt(word) : nullptr) {
        char echo[echoBufferSize];
        outputf("Error (the log would write over %s): log %s\n", own, echoText(word, echo));
        return;
    } else if (word[0]) status = useLog(word);
    char echo[echoBufferSize];
    if (status != 0) outputf("Error (log needs on, off or a file name): log %s\n", echoText(word, echo));
}
