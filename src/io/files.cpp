#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "io/io.h"

// Directories open as streams here, but no directory is a settings file.
static FILE* openPlainFile(const char* path, const char* mode) {
    FILE* stream = fopen(path, mode);
    if (!stream) return nullptr;
    struct stat info;
    if (fstat(fileno(stream), &info) == 0 && S_ISDIR(info.st_mode)) {
        fclose(stream);
        return nullptr;
    }
    return stream;
}

// A path cut short by the buffer would name a different file: such a place
// is passed over.
static FILE* openFormed(const char* format, const char* directory, const char* name, const char* mode) {
    char path[pathBufferSize];
    int length = snprintf(path, sizeof path, format, directory, name);
    if (length < 0 || length >= pathBufferSize) return nullptr;
    return openPlainFile(path, mode);
}

FILE* openSearchedFile(const char* name, const char* mode) {
    FILE* stream = nullptr;
    if (const char* database = getenv("DB_DIRECTORY")) stream = openFormed("%s/%s", database, name, mode);
    if (!stream) stream = openFormed("%s%s", "./", name, mode);
    if (!stream) {
        if (const char* home = getenv("HOME")) stream = openFormed("%s/%s", home, name, mode);
    }
    return stream;
}

void readCommandFile(const char* name) {
    FILE* stream = openSearchedFile(name, "rt");
    if (!stream) return;
    char line[lineBufferSize];
    // A read error would never reach the end of the file: it ends the file too.
    while (!feof(stream) && !ferror(stream)) {
        memset(line, 0, sizeof line);
        if (!fgets(line, sizeof line, stream)) line[0] = 0;
        lineHandler(line);
    }
    fclose(stream);
}
