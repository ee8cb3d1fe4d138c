// Learning across games: the walk-back that fills the learn tables, the
// probe the root search adds to its move scores, and the learn file.
#include "tables/learn.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

#include "board/board.h"
#include "common/flags.h"
#include "game/game.h"
#include "io/io.h"
#include "tables/tt.h"

namespace {

// The file is a plain image of both tables, index by index with White's
// entry first, every field little-endian whatever the machine.
constexpr int entryBytes = 16;
constexpr int fileEntries = 2 * learnEntries;
static_assert(fileEntries * entryBytes == 4194304, "the learn file has a fixed size");

// Entries moved per read or write call.
constexpr int chunkEntries = 2048;
static_assert(fileEntries % chunkEntries == 0 && chunkEntries % 2 == 0);
uint8_t chunk[chunkEntries * entryBytes];

// Set when a learn file exists that could not be read: writing the tables
// over it would replace what it holds with what this run learned alone.
bool existingFileUnread = false;

// A learned score only saturates: wrapping would turn a well-won position
// into a lost one.
constexpr int scoreLimit = 32767;

const char* learnFileName() {
    static char name[32];
    if (!name[0]) snprintf(name, sizeof name, "kv-%s.bin", versionLabel);
    return name;
}

bool tablesPresent() { return learnTable[white] && learnTable[black]; }

// Entry k of the file.
TableEntry& fileEntry(int k) { return learnTable[k & 1][k >> 1]; }

TableEntry* learnSlot(const Board& b) {
    TableEntry* table = learnTable[b.sideToMove & 1];
    if (!table) return nullptr;
    return &table[uint32_t(b.hashKey) & learnMask];
}

void putBytes(uint8_t* p, uint32_t value, int count) {
    for (int i = 0; i < count; ++i) p[i] = uint8_t(value >> (8 * i));
}

uint32_t getBytes(const uint8_t* p, int count) {
    uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i) value = value << 8 | p[i];
    return value;
}

// Byte offsets as in TableEntry (checked in tt.h).
void encodeEntry(const TableEntry& e, uint8_t* p) {
    p[0] = e.typeAndAge;
    p[1] = e.depth;
    putBytes(p + 2, uint16_t(e.score), 2);
    putBytes(p + 4, e.keyMiddle, 4);
    putBytes(p + 8, e.keyHigh, 2);
    putBytes(p + 10, e.unused, 2);
    putBytes(p + 12, e.move, 4);
}

void decodeEntry(const uint8_t* p, TableEntry& e) {
    e.typeAndAge = p[0];
    e.depth = p[1];
    e.score = int16_t(uint16_t(getBytes(p + 2, 2)));
    e.keyMiddle = getBytes(p + 4, 4);
    e.keyHigh = uint16_t(getBytes(p + 8, 2));
    e.unused = uint16_t(getBytes(p + 10, 2));
    e.move = getBytes(p + 12, 4);
}

int writeAll(int fd, const uint8_t* data, size_t size) {
    while (size > 0) {
        const ssize_t n = write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return -1;
        if (n == 0) {
            errno = EIO;
            return -1;
        }
        data += n;
        size -= size_t(n);
    }
    return 0;
}

// The bytes read before the end of the file or the buffer, or -1.
ssize_t readUpTo(int fd, uint8_t* data, size_t size) {
    size_t got = 0;
    while (got < size) {
        const ssize_t n = read(fd, data + got, size - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return -1;
        if (n == 0) break;
        got += size_t(n);
    }
    return ssize_t(got);
}

int reportWriteFailure(const char* path) {
    outputf("Cannot write learn file %s: %s\n", path, strerror(errno));
    return -1;
}

// The tables go into a new file beside the learn file, which is renamed over
// the old one only once it is complete on disk: a crash or a full disk
// leaves the old file whole. A link is followed, so that it stays a link.
int saveLearnFile() {
    const char* name = learnFileName();
    if (!tablesPresent()) {
        outputf("Cannot write learn file %s: no learn table\n", name);
        return -1;
    }
    struct stat info;
    const bool exists = stat(name, &info) == 0;
    if (exists && !S_ISREG(info.st_mode)) {
        outputf("Not a regular file, not written: %s\n", name);
        return -1;
    }
    struct stat linkInfo;
    char target[PATH_MAX];
    if (exists && lstat(name, &linkInfo) == 0 && S_ISLNK(linkInfo.st_mode)) {
        if (!realpath(name, target)) return reportWriteFailure(name);
    } else {
        snprintf(target, sizeof target, "%s", name);
    }
    char temporary[PATH_MAX];
    if (snprintf(temporary, sizeof temporary, "%s.new", target) >= int(sizeof temporary)) {
        errno = ENAMETOOLONG;
        return reportWriteFailure(target);
    }

    // What an interrupted write left goes first; O_EXCL then follows no link
    // put in its place.
    unlink(temporary);
    const int fd = open(temporary, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return reportWriteFailure(temporary);
    bool failed = exists && fchmod(fd, info.st_mode & 07777) != 0;
    for (int first = 0; first < fileEntries && !failed; first += chunkEntries) {
        for (int k = 0; k < chunkEntries; ++k) encodeEntry(fileEntry(first + k), chunk + k * entryBytes);
        failed = writeAll(fd, chunk, sizeof chunk) != 0;
    }
    if (!failed) failed = fsync(fd) != 0;
    if (close(fd) != 0) failed = true;
    const char* failedPath = temporary;
    if (!failed) {
        if (rename(temporary, target) == 0) return 0;
        failedPath = target;
    }
    const int error = errno;
    unlink(temporary);
    errno = error;
    return reportWriteFailure(failedPath);
}

}  // namespace

void readLearnFile() {
    const char* name = learnFileName();
    if (!tablesPresent()) {
        outputf("Cannot read learn file %s: no learn table\n", name);
        return;
    }
    // Non-blocking, so that a FIFO in the file's place cannot hold the open.
    int fd = open(name, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT) {
        if (saveLearnFile() != 0) return;
        comment("Created empty learn file.\n\n");
        fd = open(name, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    }
    if (fd < 0) {
        outputf("Cannot read learn file %s: %s\n", name, strerror(errno));
        existingFileUnread = errno != ENOENT;
        return;
    }
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        outputf("Not a regular file, not read: %s\n", name);
        return;
    }
    existingFileUnread = false;
    // A short file fills the whole entries it holds and the rest keep their
    // contents; nothing past the tables is read.
    for (int first = 0; first < fileEntries; first += chunkEntries) {
        const ssize_t got = readUpTo(fd, chunk, sizeof chunk);
        if (got < 0) {
            outputf("Cannot read learn file %s: %s\n", name, strerror(errno));
            existingFileUnread = true;
            break;
        }
        const int whole = int(got / entryBytes);
        for (int k = 0; k < whole; ++k) decodeEntry(chunk + k * entryBytes, fileEntry(first + k));
        if (got < ssize_t(sizeof chunk)) break;
    }
    close(fd);
}

void writeLearnFile() {
    if (existingFileUnread) {
        outputf("Learn file %s was not read, so it is not written over\n", learnFileName());
        return;
    }
    saveLearnFile();
}

int learnProbe(const Board& b) {
    if (!learningOn || !crazyhouseMode) return 0;
    const TableEntry* e = learnSlot(b);
    if (!e || e->keyMiddle != keyMiddleOf(b.hashKey) || e->keyHigh != keyHighOf(b.hashKey)) return 0;
    return e->score / 10;
}

void learnFromGame(Board& b, int reward) {
    int v = reward;
    int a = advantagePly;
    // A result against the engine's own assessment teaches a third as much.
    if ((a > 0 && v < 0) || (a < 0 && v > 0)) v /= 3;
    if (a < 0) a = -a;
    if (a == 0) a = b.ply;
    advantagePly = a;
    // Each stored share shrinks the next by about 2 / A. Below two plies
    // there is no such step: the one position there gets the whole reward.
    const int shrink = a / 2;
    while (takeBack(b) == 0) {
        // Positions with the opponent to move: those the engine's moves led to.
        if (b.ply > a || b.toMove() == b.getEngineColor()) continue;
        if (TableEntry* e = learnSlot(b)) {
            e->keyMiddle = keyMiddleOf(b.hashKey);
            e->keyHigh = keyHighOf(b.hashKey);
            e->score = int16_t(std::clamp(e->score + v, -scoreLimit, scoreLimit));
        }
        if (shrink > 0) v -= v / shrink;
    }
    // Every learned value fades by about one percent per learned game.
    if (!tablesPresent()) return;
    for (TableEntry* table : learnTable)
        for (int i = 0; i < learnEntries; ++i) table[i].score = int16_t(table[i].score - table[i].score / 100);
}
