// Learning across games: the shares of a finished game's reward, the probe
// the root search adds to its move scores, and the learn file, which
// engines sharing a directory take turns to merge into.
#include "tables/learn.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <new>

#include "board/board.h"
#include "common/flags.h"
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
bool unreadReported = false;

// The file's entries as this engine last read or wrote them (file order),
// the base of the merge with what other engines wrote since; made by the
// first read, none if there is no memory for it (the last writer wins then).
TableEntry* inStep = nullptr;
// The file's chunk read while the new file is written.
uint8_t diskChunk[chunkEntries * entryBytes];

// A learned score only saturates: wrapping would turn a well-won position
// into a lost one.
constexpr int scoreLimit = 32767;

bool tablesPresent() { return learnTable[white] && learnTable[black]; }

// Entry k of the file.
TableEntry& fileEntry(int k) { return learnTable[k & 1][k >> 1]; }

TableEntry* learnSlot(uint64_t key, Color sideToMove) {
    TableEntry* table = learnTable[sideToMove & 1];
    if (!table) return nullptr;
    return &table[uint32_t(key) & learnMask];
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
    putBytes(p + 10, e.staticEval, 2);
    putBytes(p + 12, e.move, 4);
}

void decodeEntry(const uint8_t* p, TableEntry& e) {
    e.typeAndAge = p[0];
    e.depth = p[1];
    e.score = int16_t(uint16_t(getBytes(p + 2, 2)));
    e.keyMiddle = getBytes(p + 4, 4);
    e.keyHigh = uint16_t(getBytes(p + 8, 2));
    e.staticEval = uint16_t(getBytes(p + 10, 2));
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

// Where the learn file is: a link is followed to the file it names, so that
// the link stays a link and the new file goes beside the one it replaces.
struct LearnPlace {
    char path[PATH_MAX];
    char directory[PATH_MAX];
    const char* base;  // the file's name within its directory
};

int findPlace(const char* name, LearnPlace& place) {
    struct stat info;
    if (lstat(name, &info) == 0 && S_ISLNK(info.st_mode)) {
        // A link to nothing names no place that could be written safely.
        if (!realpath(name, place.path)) return -1;
    } else if (snprintf(place.path, sizeof place.path, "%s", name) >= int(sizeof place.path)) {
        errno = ENAMETOOLONG;
        return -1;
    }
    snprintf(place.directory, sizeof place.directory, "%s", place.path);
    char* slash = strrchr(place.directory, '/');
    if (!slash) {
        snprintf(place.directory, sizeof place.directory, ".");
        place.base = place.path;
    } else {
        place.base = place.path + (slash - place.directory) + 1;
        if (slash == place.directory) slash[1] = 0;
        else *slash = 0;
    }
    return 0;
}

// Engines that share a directory take turns with its learn file: each holds
// the directory's advisory lock while it reads the file or replaces it.
class DirectoryLock {
public:
    explicit DirectoryLock(const char* directory) : fd(open(directory, O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
        if (fd < 0) return;
        while (flock(fd, LOCK_EX) != 0 && errno == EINTR) {
        }
    }
    ~DirectoryLock() {
        if (fd >= 0) close(fd);
    }
    DirectoryLock(const DirectoryLock&) = delete;
    DirectoryLock& operator=(const DirectoryLock&) = delete;
    int descriptor() const { return fd; }

private:
    int fd;
};

constexpr char temporaryMark[] = ".new-";
constexpr int temporarySuffix = 6;  // the XXXXXX of mkstemp

// With the lock held nobody is writing a new file: any left beside the learn
// file is what an engine killed while writing left behind.
void removeStaleTemporaries(const LearnPlace& place, int directoryFd) {
    if (directoryFd < 0) return;
    const int again = dup(directoryFd);
    if (again < 0) return;
    DIR* listing = fdopendir(again);
    if (!listing) {
        close(again);
        return;
    }
    const size_t baseLength = strlen(place.base);
    const size_t nameLength = baseLength + strlen(temporaryMark) + temporarySuffix;
    while (const dirent* entry = readdir(listing)) {
        if (strlen(entry->d_name) == nameLength && !strncmp(entry->d_name, place.base, baseLength) &&
            !strncmp(entry->d_name + baseLength, temporaryMark, strlen(temporaryMark)))
            unlinkat(directoryFd, entry->d_name, 0);
    }
    closedir(listing);
}

int reportWriteFailure(const char* name) {
    userErrorf("Cannot write learn file %s: %s\n", name, strerror(errno));
    return -1;
}

// A file of another size is no learn file of this engine (or one cut short):
// it is neither taken in nor written over. -1 after its one-line refusal.
int checkLearnFile(int fd, const char* name, const char* refused) {
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        userErrorf("Not a regular file, not %s: %s\n", refused, name);
        return -1;
    }
    if (info.st_size != off_t(fileEntries) * entryBytes) {
        userErrorf("Learn file %s is %lld bytes, not %d: not %s\n", name, (long long)info.st_size,
                   fileEntries * entryBytes, refused);
        return -1;
    }
    return 0;
}

bool sameKey(const TableEntry& a, const TableEntry& b) { return a.keyMiddle == b.keyMiddle && a.keyHigh == b.keyHigh; }
bool sameLearning(const TableEntry& a, const TableEntry& b) { return sameKey(a, b) && a.score == b.score; }

// Three-way: what this engine learned since the file was last in step with
// it is added to what the file holds now, which may carry another engine's
// games. A slot both changed for different positions keeps this engine's.
void mergeEntry(TableEntry& ours, const TableEntry& onDisk, TableEntry& inStep) {
    if (sameLearning(ours, inStep)) {
        ours.keyMiddle = onDisk.keyMiddle;
        ours.keyHigh = onDisk.keyHigh;
        ours.score = onDisk.score;
    } else if (!sameLearning(onDisk, inStep) && sameKey(ours, onDisk)) {
        const int before = sameKey(inStep, ours) ? inStep.score : 0;
        ours.score = int16_t(std::clamp(onDisk.score + ours.score - before, -scoreLimit, scoreLimit));
    }
    inStep = ours;
}

mode_t newFileMode() {
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

// Replaces the learn file, the directory's lock held: the tables, merged with
// what the file holds now, go into a new file of a unique name beside it,
// flushed to disk, which is then renamed over the old one. A crash, a kill or
// a full disk leaves the old file whole.
int saveLocked(const LearnPlace& place, int directoryFd) {
    const char* name = learnFileName();
    const int old = open(place.path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (old < 0 && errno != ENOENT) return reportWriteFailure(name);
    struct stat oldInfo;
    if (old >= 0 && (checkLearnFile(old, name, "written") != 0 || fstat(old, &oldInfo) != 0)) {
        close(old);
        return -1;
    }
    // A file that nobody may write is one its owner means to keep as it is,
    // even where the directory would let it be replaced.
    if (old >= 0 && (oldInfo.st_mode & 0222) == 0) {
        close(old);
        userErrorf("Cannot write learn file %s: the file is read-only\n", name);
        return -1;
    }
    removeStaleTemporaries(place, directoryFd);
    char temporary[PATH_MAX];
    if (snprintf(temporary, sizeof temporary, "%s%sXXXXXX", place.path, temporaryMark) >= int(sizeof temporary)) {
        if (old >= 0) close(old);
        errno = ENAMETOOLONG;
        return reportWriteFailure(name);
    }
    const int fd = mkostemp(temporary, O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        if (old >= 0) close(old);
        errno = error;
        return reportWriteFailure(name);
    }
    bool failed = fchmod(fd, old >= 0 ? oldInfo.st_mode & 07777 : newFileMode()) != 0;
    for (int first = 0; first < fileEntries && !failed; first += chunkEntries) {
        if (old >= 0) {
            const ssize_t got = readUpTo(old, diskChunk, sizeof diskChunk);
            if (got != ssize_t(sizeof diskChunk)) {
                if (got >= 0) errno = EIO;
                failed = true;
                break;
            }
        }
        for (int k = 0; k < chunkEntries; ++k) {
            TableEntry& ours = fileEntry(first + k);
            if (old >= 0 && inStep) {
                TableEntry onDisk;
                decodeEntry(diskChunk + k * entryBytes, onDisk);
                mergeEntry(ours, onDisk, inStep[first + k]);
            } else if (inStep) {
                inStep[first + k] = ours;
            }
            encodeEntry(ours, chunk + k * entryBytes);
        }
        failed = writeAll(fd, chunk, sizeof chunk) != 0;
    }
    const int error = errno;
    if (old >= 0) close(old);
    errno = error;
    if (!failed) failed = fsync(fd) != 0;
    if (close(fd) != 0) failed = true;
    if (!failed && rename(temporary, place.path) == 0) {
        // The rename itself reaches the disk with the directory.
        if (directoryFd >= 0) fsync(directoryFd);
        return 0;
    }
    const int cause = errno;
    unlink(temporary);
    errno = cause;
    return reportWriteFailure(name);
}

}  // namespace

const char* learnFileName() {
    static char name[32];
    if (!name[0]) snprintf(name, sizeof name, "kv-%s.bin", versionLabel);
    return name;
}

bool readLearnFile() {
    const char* name = learnFileName();
    if (!tablesPresent()) {
        userErrorf("Cannot read learn file %s: no learn table\n", name);
        return false;
    }
    LearnPlace place;
    if (findPlace(name, place) != 0) {
        userErrorf("Cannot read learn file %s: %s\n", name, strerror(errno));
        existingFileUnread = true;
        return false;
    }
    if (!inStep) inStep = new (std::nothrow) TableEntry[fileEntries];
    DirectoryLock lock(place.directory);
    // Non-blocking, so that a FIFO in the file's place cannot hold the open.
    int fd = open(place.path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT) {
        if (saveLocked(place, lock.descriptor()) != 0) return false;
        comment("Created empty learn file.\n\n");
        fd = open(place.path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    }
    if (fd < 0) {
        userErrorf("Cannot read learn file %s: %s\n", name, strerror(errno));
        existingFileUnread = errno != ENOENT;
        return false;
    }
    if (checkLearnFile(fd, name, "read") != 0) {
        // A file of the wrong size must not be replaced by this run's tables.
        struct stat info;
        existingFileUnread = fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
        unreadReported = existingFileUnread;
        close(fd);
        return false;
    }
    existingFileUnread = false;
    for (int first = 0; first < fileEntries; first += chunkEntries) {
        const ssize_t got = readUpTo(fd, chunk, sizeof chunk);
        if (got != ssize_t(sizeof chunk)) {
            if (got >= 0) errno = EIO;
            userErrorf("Cannot read learn file %s: %s\n", name, strerror(errno));
            existingFileUnread = true;
            close(fd);
            return false;
        }
        for (int k = 0; k < chunkEntries; ++k) {
            decodeEntry(chunk + k * entryBytes, fileEntry(first + k));
            if (inStep) inStep[first + k] = fileEntry(first + k);
        }
    }
    close(fd);
    return true;
}

void writeLearnFile() {
    const char* name = learnFileName();
    if (existingFileUnread) {
        // Said once: the file is written after every game.
        if (!unreadReported) userErrorf("Learn file %s was not read, so it is not written over\n", name);
        unreadReported = true;
        return;
    }
    if (!tablesPresent()) {
        userErrorf("Cannot write learn file %s: no learn table\n", name);
        return;
    }
    LearnPlace place;
    if (findPlace(name, place) != 0) {
        reportWriteFailure(name);
        return;
    }
    DirectoryLock lock(place.directory);
    saveLocked(place, lock.descriptor());
}

int learnProbe(const Board& b) {
    if (!gameControl.learningOn || !gameControl.crazyhouseMode) return 0;
    const TableEntry* e = learnSlot(b.hashKey, b.sideToMove);
    if (!e || e->keyMiddle != keyMiddleOf(b.hashKey) || e->keyHigh != keyHighOf(b.hashKey)) return 0;
    return e->score / 10;
}

void learnPositions(const GamePosition* positions, int count, Color engineColor, int finalPly, int reward) {
    int v = reward;
    int a = advantagePly;
    // A result against the engine's own assessment teaches a third as much.
    if ((a > 0 && v < 0) || (a < 0 && v > 0)) v /= 3;
    if (a < 0) a = -a;
    if (a == 0) a = finalPly;
    advantagePly = a;
    // Each stored share shrinks the next by about 2 / A. Below two plies
    // there is no such step: the one position there gets the whole reward.
    const int shrink = a / 2;
    for (int i = 0; i < count; ++i) {
        const GamePosition& p = positions[i];
        // Positions with the opponent to move: those the engine's moves led to.
        if (p.ply > a || p.sideToMove == engineColor) continue;
        if (TableEntry* e = learnSlot(p.key, p.sideToMove)) {
            e->keyMiddle = keyMiddleOf(p.key);
            e->keyHigh = keyHighOf(p.key);
            e->score = int16_t(std::clamp(e->score + v, -scoreLimit, scoreLimit));
        }
        if (shrink > 0) v -= v / shrink;
    }
    // Every learned value fades by about one percent per learned game.
    if (!tablesPresent()) return;
    for (TableEntry* table : learnTable)
        for (int i = 0; i < learnEntries; ++i) table[i].score = int16_t(table[i].score - table[i].score / 100);
}
