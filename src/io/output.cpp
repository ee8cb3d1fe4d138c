#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "io/io.h"

FILE* logFile = nullptr;
int logAtLineStart = 1;

void output(const char* text) {
    const char* rest = text;
    size_t left = strlen(text);
    // A write to a pipe may be cut short by a signal after part of the text
    // went out; the rest follows so that no move text is lost.
    while (left > 0) {
        ssize_t written = write(1, rest, left);
        if (written < 0) {
            if (errno == EINTR) continue;
            // A standard output that whoever started the engine left
            // non-blocking reports a full pipe as an error; the reader is
            // only slow, so wait for room instead of giving up.
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                pollfd room = {1, POLLOUT, 0};
                poll(&room, 1, -1);
                continue;
            }
            perror("output()");
            exit(1);
        }
        if (written == 0) break;
        rest += written;
        left -= size_t(written);
    }
    if (logFile) {
        fprintf(logFile, logAtLineStart ? "> %s" : "%s", text);
        logAtLineStart = 0;
        if (strchr(text, '\n')) logAtLineStart = 1;
        fflush(logFile);
    }
}

void outputf(const char* format, ...) {
    char buffer[4096];
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    int length = vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (length < 0) {
        va_end(again);
        return;
    }
    if (size_t(length) < sizeof buffer) {
        va_end(again);
        output(buffer);
        return;
    }
    // Long help texts and principal variations are rare: only they pay for
    // a buffer of their own.
    char* longText = static_cast<char*>(malloc(size_t(length) + 1));
    if (longText) {
        vsnprintf(longText, size_t(length) + 1, format, again);
        output(longText);
        free(longText);
    } else {
        output(buffer);
    }
    va_end(again);
}
