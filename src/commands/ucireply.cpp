// The replies that the UCI session's commands share: an "info string"
// line and a move in UCI's coordinates. It calls none of the session's
// other files; uci.cpp, uciposition.cpp and ucigo.cpp call it.
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "commands/ucisession.h"
#include "io/io.h"
#include "notation/notation.h"

void uciInfo(const char* format, ...) {
    char text[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    // Whatever came from the input stays on the one line.
    for (char* c = text; *c; ++c)
        if (static_cast<unsigned char>(*c) < ' ') *c = '?';
    protocolOutputf("info string %s\n", text);
}

void uciMoveText(Move m, char* text) {
    if (!isMove(m)) {
        std::strcpy(text, "0000");
        return;
    }
    moveToText(m, text);
    if (text[0] && text[1] != '@' && text[4]) text[4] = char(text[4] - 'A' + 'a');
}
