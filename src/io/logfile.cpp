// Where the log goes. Start-up writes it into memory until the settings
// file and the command line have had their say, so that "log off" or another
// name leaves no default file behind; then the chosen file gets it all.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/flags.h"
#include "io/io.h"

namespace {

char logName[pathBufferSize] = "";  // the chosen file; empty: no log
bool logHeld = false;
// The start-up's text: the banner and the settings file's replies. Beyond
// this the log keeps only what comes after start-up.
char heldText[65536];

void openLog() {
    if (!logName[0]) return;
    bool notRegular = false;
    logFile = openLogFile(logName, !strcmp(logName, defaultLogName()), notRegular);
    // The default log is a convenience; a file named on purpose is reported,
    // and so is anything at either name that could hold the engine up.
    if (!logFile && notRegular) outputf("Not a regular file, not written: %s\n", logName);
    else if (!logFile && strcmp(logName, defaultLogName()))
        outputf("Cannot write log file %s: %s\n", logName, strerror(errno));
}

}  // namespace

const char* defaultLogName() {
    static char name[pathBufferSize];
    if (!name[0]) snprintf(name, sizeof name, "kv-%s.txt", versionLabel);
    return name;
}

void holdLog(const char* name) {
    snprintf(logName, sizeof logName, "%s", name);
    logFile = fmemopen(heldText, sizeof heldText, "w");
    logHeld = logFile != nullptr;
    // A "quit" in the settings file or on the command line ends the process
    // during start-up: the held text still reaches the log.
    static bool registered = false;
    if (!registered) registered = atexit(settleLog) == 0;
}

void settleLog() {
    if (!logHeld) return;
    fflush(logFile);
    const long held = ftell(logFile);
    fclose(logFile);
    logFile = nullptr;
    logHeld = false;
    openLog();
    if (logFile && held > 0) {
        fwrite(heldText, 1, size_t(held), logFile);
        fflush(logFile);
    }
}

int useLog(const char* name) {
    if (strlen(name) >= sizeof logName) return -1;
    if (!strcmp(name, logName) && (logFile || logHeld)) return 0;
    snprintf(logName, sizeof logName, "%s", name);
    if (logHeld) return 0;
    if (logFile) fclose(logFile);
    logFile = nullptr;
    openLog();
    return 0;
}
