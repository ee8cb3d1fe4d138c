#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "io/io.h"

// Only regular files are read: a directory is passed over, and a FIFO or a
// device (which could block the engine or never end) is refused aloud. The
// file is opened without waiting, so that a FIFO without a writer cannot
// hold the engine up before it has been looked at.
static FILE* openPlainFile(const char* path, const char* mode) {
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        if (!S_ISDIR(info.st_mode)) outputf("Not a regular file, not read: %s\n", path);
        close(fd);
        return nullptr;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    FILE* stream = fdopen(fd, mode);
    if (!stream) close(fd);
    return stream;
}

FILE* openLogFile(const char* name, bool ownLog, bool& notRegular) {
    // Without O_TRUNC until the file has been looked at: a FIFO opened for
    // writing without waiting fails at once when nothing reads it.
    const int flags = O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | (ownLog ? O_NOFOLLOW : O_APPEND);
    const int fd = open(name, flags, 0666);
    if (fd < 0) {
        notRegular = errno == ENXIO || errno == EISDIR || errno == ELOOP;
        return nullptr;
    }
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || (ownLog && ftruncate(fd, 0) != 0)) {
        notRegular = true;
        close(fd);
        return nullptr;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    FILE* stream = fdopen(fd, "w");
    if (!stream) close(fd);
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
    // A line goes on with its line feed; NULs are dropped as on standard
    // input, so that none can end a line early and run its rest.
    char line[lineBufferSize + 1];
    int length = 0;
    bool tooLong = false;
    // A read error ends the file as its end does.
    for (int c = getc(stream); c != EOF; c = getc(stream)) {
        if (c == 0 || (tooLong && c != '\n')) continue;
        if (c == '\n') {
            line[length] = 0;
            if (tooLong) {
                reportLongLine(line, maxLineLength, name);
            } else {
                line[length++] = '\n';
                line[length] = 0;
                lineHandler(line);
            }
            length = 0;
            tooLong = false;
        } else if (length == maxLineLength) {
            tooLong = true;
        } else {
            line[length++] = char(c);
        }
    }
    // The read that finds the end hands over what is left, if only "".
    line[length] = 0;
    if (tooLong) reportLongLine(line, maxLineLength, name);
    else lineHandler(line);
    fclose(stream);
}
