#include <fcntl.h>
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

namespace {

StandardOutput standardOutput = StandardOutput::Direct;
// Start-up text kept until the first input line says which protocol the
// interface speaks; more than this is written at once.
constexpr size_t heldOutputSize = 65536;
char heldOutput[heldOutputSize];
size_t heldLength = 0;

// Returns false when the write failed and the caller is to give up quietly.
bool writeStandardOutput(const char* text, size_t left, bool endOnFailure) {
    const char* rest = text;
    // A write to a pipe may be cut short by a signal after part of the text
    // went out; the rest follows so that no move text is lost.
    while (left > 0) {
        // Asked to end, the engine waits for no reader any more (the signal
        // ends a write that waits): text that does not fit is dropped.
        if (terminationPending()) fcntl(1, F_SETFL, fcntl(1, F_GETFL) | O_NONBLOCK);
        ssize_t written = write(1, rest, left);
        if (written < 0) {
            if (errno == EINTR) continue;
            // A standard output that whoever started the engine left
            // non-blocking reports a full pipe as an error; the reader is
            // only slow, so wait for room instead of giving up.
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                if (terminationPending()) return false;
                pollfd room = {1, POLLOUT, 0};
                poll(&room, 1, -1);
                continue;
            }
            if (!endOnFailure) return false;
            perror("output()");
            exit(1);
        }
        if (written == 0) break;
        rest += written;
        left -= size_t(written);
    }
    return true;
}

void logText(const char* text) {
    if (logFile) {
        fprintf(logFile, logAtLineStart ? "> %s" : "%s", text);
        logAtLineStart = 0;
        if (strchr(text, '\n')) logAtLineStart = 1;
        fflush(logFile);
    }
}

// At exit, held text still goes out; a failure then ends nothing more.
void releaseAtExit() {
    if (standardOutput != StandardOutput::Held) return;
    standardOutput = StandardOutput::Direct;
    writeStandardOutput(heldOutput, heldLength, false);
    heldLength = 0;
}

}  // namespace

void setStandardOutput(StandardOutput mode) {
    static bool exitHookSet = false;
    if (mode == StandardOutput::Held && !exitHookSet) {
        exitHookSet = true;
        std::atexit(releaseAtExit);
    }
    if (standardOutput == StandardOutput::Held && mode != StandardOutput::Held) {
        // Direct writes what was held; log-only forgets it (the log has it).
        if (mode == StandardOutput::Direct) {
            standardOutput = mode;
            writeStandardOutput(heldOutput, heldLength, true);
        }
        heldLength = 0;
    }
    standardOutput = mode;
}

StandardOutput standardOutputMode() { return standardOutput; }

void output(const char* text) {
    const size_t length = strlen(text);
    if (standardOutput == StandardOutput::Held && heldLength + length > heldOutputSize)
        setStandardOutput(StandardOutput::Direct);
    if (standardOutput == StandardOutput::Held) {
        memcpy(heldOutput + heldLength, text, length);
        heldLength += length;
    } else if (standardOutput == StandardOutput::Direct) {
        writeStandardOutput(text, length, true);
    }
    logText(text);
}

void protocolOutput(const char* text) {
    writeStandardOutput(text, strlen(text), true);
    logText(text);
}

namespace {

void formatTo(void (*writer)(const char*), const char* format, va_list args) {
    char buffer[4096];
    va_list again;
    va_copy(again, args);
    int length = vsnprintf(buffer, sizeof buffer, format, args);
    if (length < 0) {
        va_end(again);
        return;
    }
    if (size_t(length) < sizeof buffer) {
        va_end(again);
        writer(buffer);
        return;
    }
    // Long help texts and principal variations are rare: only they pay for
    // a buffer of their own.
    char* longText = static_cast<char*>(malloc(size_t(length) + 1));
    if (longText) {
        vsnprintf(longText, size_t(length) + 1, format, again);
        writer(longText);
        free(longText);
    } else {
        writer(buffer);
    }
    va_end(again);
}

}  // namespace

void outputf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    formatTo(output, format, args);
    va_end(args);
}

void protocolOutputf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    formatTo(protocolOutput, format, args);
    va_end(args);
}

const char* echoText(const char* text, char (&buffer)[echoBufferSize]) {
    static constexpr char hexDigits[] = "0123456789ABCDEF";
    // A line from a file ends in its line feed, which the echo keeps as it
    // is. (Text that reaches the cap is cut whatever its end.)
    constexpr int cap = echoLength + 2;
    int end = int(strnlen(text, cap));
    const bool lineFeed = end > 0 && end < cap && text[end - 1] == '\n';
    if (lineFeed) --end;
    int length = 0;
    int shown = 0;
    for (; shown < end && shown < echoLength; ++shown) {
        const unsigned char c = static_cast<unsigned char>(text[shown]);
        if (c >= ' ' && c < 0x7F) {
            buffer[length++] = char(c);
            continue;
        }
        buffer[length++] = '\\';
        buffer[length++] = 'x';
        buffer[length++] = hexDigits[c >> 4];
        buffer[length++] = hexDigits[c & 15];
    }
    if (shown < end) {
        for (int i = 0; i < 3; ++i) buffer[length++] = '.';
    }
    if (lineFeed) buffer[length++] = '\n';
    buffer[length] = 0;
    return buffer;
}

void reportLongLine(const char* start, int limit, const char* where) {
    // Only the start is shown, and the line always went on past it.
    char shown[echoLength + 1];
    snprintf(shown, sizeof shown, "%s", start);
    char echo[echoBufferSize];
    echoText(shown, echo);
    if (where[0]) outputf("Error (line longer than %d characters in %s): %s...\n", limit, where, echo);
    else outputf("Error (line longer than %d characters): %s...\n", limit, echo);
}
