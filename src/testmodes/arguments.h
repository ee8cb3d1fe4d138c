// What the command-line modes share in reading their arguments.
#pragma once

#include <cstdio>
#include <cstdlib>

// A whole number from 1 to most, or 0 for anything else.
inline int readDepthArgument(const char* text, int most) {
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (end == text || *end != 0 || value < 1 || value > most) return 0;
    return int(value);
}

// One line on standard error; the status of a refused command line.
inline int refuseArguments(const char* format, const char* detail) {
    std::fprintf(stderr, format, detail);
    std::fputc('\n', stderr);
    return 2;
}
