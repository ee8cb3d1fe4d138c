// Text that is no part of the protocol: the search's reports, the pondering
// line and their blank lines. Today's interfaces pass over lines that begin
// with "#", so under that protocol every such line carries the mark.
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "common/flags.h"
#include "io/io.h"

void comment(const char* text) {
    if (gameControl.protocolVersion < 2) {
        output(text);
        return;
    }
    // Line by line, each marked; a last piece without its line feed is
    // marked too and ended, since nothing of the protocol may follow on it.
    char line[lineBufferSize + 4];
    for (const char* rest = text; *rest;) {
        const char* end = std::strchr(rest, '\n');
        const size_t length = end ? size_t(end - rest) : std::strlen(rest);
        const int shown = length < lineBufferSize ? int(length) : maxLineLength;
        if (shown) std::snprintf(line, sizeof line, "# %.*s\n", shown, rest);
        else std::snprintf(line, sizeof line, "#\n");
        output(line);
        rest += length + (end ? 1 : 0);
    }
}

namespace {

// Formats the text, then hands it to the writer.
void writeFormatted(void (*write)(const char*), const char* format, va_list args) {
    char text[4096];
    vsnprintf(text, sizeof text, format, args);
    write(text);
}

}  // namespace

void commentf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    writeFormatted(comment, format, args);
    va_end(args);
}

void userError(const char* text) {
    if (gameControl.protocolVersion < 2) {
        output(text);
        return;
    }
    // One line: the command takes the rest of its line as the message.
    const size_t length = std::strcspn(text, "\n");
    const int shown = length < lineBufferSize ? int(length) : maxLineLength;
    char line[lineBufferSize + 32];
    std::snprintf(line, sizeof line, "tellusererror %.*s\n", shown, text);
    output(line);
}

void userErrorf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    writeFormatted(userError, format, args);
    va_end(args);
}
