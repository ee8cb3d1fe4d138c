#include <cstring>

#include "driver/driver.h"
#include "io/io.h"

void runCommandLine(int argc, char** argv) {
    for (int i = 1; i < argc; i++) {
        if (argv[i][0] != '-') continue;
        char line[lineBufferSize];
        size_t length = strlen(argv[i] + 1);
        if (length > size_t(maxLineLength)) {
            outputf("Command line too long, not used: -%.40s...\n", argv[i] + 1);
            continue;
        }
        memcpy(line, argv[i] + 1, length + 1);
        for (int j = i + 1; j < argc && argv[j][0] != '-'; j++) {
            size_t word = strlen(argv[j]);
            if (length + 1 + word > size_t(maxLineLength)) {
                outputf("Command line too long, words left out after: -%.40s\n", argv[i] + 1);
                break;
            }
            line[length] = ' ';
            memcpy(line + length + 1, argv[j], word + 1);
            length += 1 + word;
        }
        lineHandler(line);
    }
}
