#include <cstring>

#include "driver/driver.h"
#include "io/io.h"

void runCommandLine(int argc, char** argv) {
    for (int i = 1; i < argc; i++) {
        if (argv[i][0] != '-') continue;
        // A command that does not fit is left out whole, as a long input
        // line is: a part of it could be another command.
        char line[lineBufferSize];
        size_t length = 0;
        bool tooLong = false;
        for (int j = i; j < argc && (j == i || argv[j][0] != '-') && !tooLong; j++) {
            const char* word = j == i ? argv[j] + 1 : argv[j];
            const size_t size = strlen(word);
            const size_t blank = j == i ? 0 : 1;
            tooLong = length + blank + size > size_t(maxLineLength);
            if (tooLong) break;
            if (blank) line[length++] = ' ';
            memcpy(line + length, word, size);
            length += size;
        }
        line[length] = 0;
        if (tooLong) reportLongLine(length > 0 ? line : argv[i] + 1, maxLineLength, "the command line");
        else lineHandler(line);
    }
}
