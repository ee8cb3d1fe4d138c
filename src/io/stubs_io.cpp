// TEMPORARY stubs, replaced by the real channels.
#include "io/io.h"

#include <cstdarg>
#include <cstdio>

FILE* logFile = nullptr;
// The flush sends text out at once even when standard output is a pipe, which stdio buffers in
// full.
void output(const char* text) { fputs(text, stdout); fflush(stdout); }
void outputf(const char* format, ...) {
    char buffer[4096];
    va_list args;
    va_start(args, format);
    // Longer text is cut to 4095 characters plus the terminator.
    vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    output(buffer);
}
long long nowMs() { return 0; }
int timeIsUp(const Board&) { return 0; }
int pollInput() { return 0; }
void waitForInput() {}
void searchPollInput() {}
void stopInputThread() {}
void requestStop() {}
