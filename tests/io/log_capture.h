// Points the engine's log at a temporary file for the life of the object,
// so a test can read back exactly what output and the polls logged.
#pragma once

#include <cstdio>
#include <string>

#include "io/io.h"

class LogCapture {
public:
    LogCapture() : file(tmpfile()) {
        logFile = file;
        logAtLineStart = 1;
    }
    ~LogCapture() {
        logFile = nullptr;
        logAtLineStart = 1;
        if (file) fclose(file);
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::string text() const {
        std::string contents;
        if (!file) return contents;
        fflush(file);
        long end = ftell(file);
        rewind(file);
        contents.resize(size_t(end > 0 ? end : 0));
        size_t got = fread(contents.data(), 1, contents.size(), file);
        contents.resize(got);
        fseek(file, 0, SEEK_END);
        return contents;
    }

private:
    FILE* file;
};
