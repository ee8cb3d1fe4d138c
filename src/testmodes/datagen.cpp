// The data mode. The parent forks one worker process per job (the engine's
// search keeps global state, so processes are what runs side by side
// safely); each plays games on its own tables and sends every finished
// game's records through its pipe; the parent alone writes the file, whole
// games in one append each, and reports progress. A stop (a limit, SIGINT
// or SIGTERM) ends the workers after their current move: an unfinished
// game is dropped, so the file only ever holds whole records of whole games.
#include "testmodes/datagen.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "board/board.h"
#include "common/flags.h"
#include "movegen/movegen.h"
#include "notation/notation.h"
#include "search/modern.h"
#include "search/search.h"
#include "tables/tt.h"
#include "testmodes/arguments.h"
#include "testmodes/trainingdata.h"

namespace {

// Games longer than this are drawn: the few that get there are shuffles
// that a search at a few thousand nodes no longer decides.
constexpr int plyCap = 400;
// A score beyond 25 pawns that both sides' searches keep for four moves
// each is a game one side has won: with a queen's worth of material or a
// mating attack in hand at that margin, the leader at these node counts
// converts nearly always, and the plies to the mate teach the net little.
constexpr int decisiveScore = 2500;
constexpr int decisivePlies = 8;
// A mate score is adjudicated once the other side's search agrees with it.
constexpr int matePlies = 2;
// 2^19 entries in each of the two tables: 16 MB per worker.
constexpr uint64_t tableEntries = uint64_t(1) << 19;
constexpr int progressSeconds = 10;
// A game never sends more records than it has plies.
constexpr uint32_t maxGameRecords = plyCap + 1;
constexpr int maxJobs = 256;
constexpr int maxRandomPlies = 100;
constexpr int ongoing = 2;  // no result yet; results are 1, 0, -1 for White

struct DatagenOptions {
    const char* out = nullptr;
    int jobs = 1;
    long long games = 0;      // 0: no limit
    long long positions = 0;  // 0: no limit
    double hours = 0;         // 0: no limit
    long long nodes = 5000;
    long long seed = 1;
    int randomMin = 2, randomMax = 8;
    const char* openings = "openings/crazyhouse.txt";
};

using Opening = std::vector<Move>;

volatile sig_atomic_t stopSignal = 0;
void onStopSignal(int) { stopSignal = 1; }

bool readWhole(const char* text, long long least, long long most, long long& value) {
    char* end = nullptr;
    errno = 0;
    const long long v = std::strtoll(text, &end, 10);
    if (end == text || *end || errno || v < least || v > most) return false;
    value = v;
    return true;
}

// Returns 0, or the refusal's exit status after its one line.
int readOptions(int argc, char** argv, DatagenOptions& o) {
    for (int i = 2; i < argc; ++i) {
        const char* name = argv[i];
        const int values = !std::strcmp(name, "-random-plies") ? 2 : 1;
        if (i + values >= argc) return refuseArguments("datagen: %s needs a value", name);
        const char* value = argv[i + 1];
        long long whole = 0;
        if (!std::strcmp(name, "-out")) {
            o.out = value;
        } else if (!std::strcmp(name, "-openings")) {
            o.openings = value;
        } else if (!std::strcmp(name, "-jobs")) {
            if (!readWhole(value, 1, maxJobs, whole))
                return refuseArguments("datagen: -jobs needs a count from 1 to 256, not \"%s\"", value);
            o.jobs = int(whole);
        } else if (!std::strcmp(name, "-games") || !std::strcmp(name, "-positions")) {
            if (!readWhole(value, 1, 1000000000000LL, whole))
                return refuseArguments("datagen: -games and -positions need a count from 1, not \"%s\"", value);
            (name[1] == 'g' ? o.games : o.positions) = whole;
        } else if (!std::strcmp(name, "-nodes")) {
            if (!readWhole(value, 1, 1000000000, o.nodes))
                return refuseArguments("datagen: -nodes needs a count from 1 to 1000000000, not \"%s\"", value);
        } else if (!std::strcmp(name, "-seed")) {
            if (!readWhole(value, 0, 1000000000000LL, o.seed))
                return refuseArguments("datagen: -seed needs a whole number from 0, not \"%s\"", value);
        } else if (!std::strcmp(name, "-hours")) {
            char* end = nullptr;
            o.hours = std::strtod(value, &end);
            if (end == value || *end || !(o.hours > 0 && o.hours < 1e6))
                return refuseArguments("datagen: -hours needs a number above 0, not \"%s\"", value);
        } else if (!std::strcmp(name, "-random-plies")) {
            long long low = 0, high = 0;
            if (!readWhole(value, 0, maxRandomPlies, low) || !readWhole(argv[i + 2], 0, maxRandomPlies, high) ||
                low > high)
                return refuseArguments("datagen: -random-plies needs MIN MAX, 0 <= MIN <= MAX <= 100, not \"%s\"",
                                       (std::string(value) + " " + argv[i + 2]).c_str());
            o.randomMin = int(low);
            o.randomMax = int(high);
        } else {
            return refuseArguments("datagen: unknown option \"%s\"", name);
        }
        i += values;
    }
    if (!o.out)
        return refuseArguments("datagen: %s",
                               "-out FILE is needed (korvalein datagen -out FILE [-jobs N] [-games N] "
                               "[-positions N] [-hours H] [-nodes N] [-seed S] [-random-plies MIN MAX] "
                               "[-openings FILE])");
    return 0;
}

void startCrazyhouseBoard(Board& b) {
    b.newGame();
    b.useCrazyhouseRules();
}

// The openings file: '#' lines and blank lines left out, each other line
// the moves of one opening from the start. False after a one-line message.
bool readOpenings(const char* path, std::vector<Opening>& openings) {
    FILE* file = std::fopen(path, "r");
    if (!file) {
        std::fprintf(stderr, "datagen: cannot read the openings file \"%s\": %s\n", path, std::strerror(errno));
        return false;
    }
    auto board = std::make_unique<Board>();
    char line[4096];
    bool good = true;
    for (int number = 1; good && std::fgets(line, sizeof line, file); ++number) {
        if (line[0] == '#') continue;
        startCrazyhouseBoard(*board);
        Opening opening;
        for (char* word = std::strtok(line, " \t\r\n"); word; word = std::strtok(nullptr, " \t\r\n")) {
            const Move m = textToMove(*board, word);
            Move moves[moveListSize];
            if (!isLegalMove(*board, m) || legalMoves(*board, moves) == 0) {
                std::fprintf(stderr, "datagen: line %d of \"%s\": \"%s\" is no legal move there\n", number, path,
                             word);
                good = false;
                break;
            }
            board->makeMove(m);
            opening.push_back(m);
        }
        if (good && !opening.empty()) openings.push_back(opening);
    }
    std::fclose(file);
    if (good && openings.empty()) {
        std::fprintf(stderr, "datagen: the openings file \"%s\" has no opening\n", path);
        return false;
    }
    return good;
}

// One worker's search, with tables of its own.
struct Player {
    TranspositionTable table;
    std::atomic<int> stop{0};
    double timeLimit = unlimitedMs;
    SharedSearch shared{table, stop, timeLimit};
    SearchThread thread{shared};
    ModernSearch modern;
};

// White's result if the game on b is over before its side to move moves
// (mate, stalemate, threefold repetition, as the arena rules them), or ongoing.
int resultBeforeMove(Board& b) {
    Move moves[moveListSize];
    if (legalMoves(b, moves) == 0) return b.inCheck(b.sideToMove) ? -whiteSign(b.sideToMove) : 0;
    if (repetitionCount(b) >= 3) return 0;
    if (b.ply - 1 >= plyCap) return 0;
    return ongoing;
}

bool isCapture(const Board& b, Move m) {
    if (isDrop(m)) return false;
    // En passant: a pawn's diagonal step to an empty square.
    return b.mailbox[toSquare(m)] != noPiece ||
           (movedPiece(m) == pawn && fileOf(fromSquare(m)) != fileOf(toSquare(m)));
}

// Counts plies in a row whose score, from White's side, passes the bound
// the same way: positive while White leads, negative while Black does.
void countStreak(int& streak, int whiteScore, int bound) {
    const int sign = whiteScore >= bound ? 1 : whiteScore <= -bound ? -1 : 0;
    streak = sign == 0 ? 0 : (streak * sign > 0 ? streak + sign : sign);
}

// Plays one game into records (their results filled in); false when it
// ended in the random plies or was stopped.
bool playGame(Player& p, Board& b, std::mt19937_64& random, const std::vector<Opening>& openings,
              const DatagenOptions& o, std::vector<PackedPosition>& records) {
    records.clear();
    startCrazyhouseBoard(b);
    for (Move m : openings[random() % openings.size()]) b.makeMove(m);
    const int randomPlies = o.randomMin + int(random() % uint64_t(o.randomMax - o.randomMin + 1));
    for (int i = 0; i < randomPlies; ++i) {
        if (resultBeforeMove(b) != ongoing) return false;
        Move moves[moveListSize];
        b.makeMove(moves[random() % uint64_t(legalMoves(b, moves))]);
    }
    // Each game starts from nothing, so that a worker's games depend on its seed alone.
    p.table.clear();
    p.modern.clearTables();
    p.thread.history.clear();
    int result = ongoing, decisive = 0, mates = 0;
    while (result == ongoing) {
        if (stopSignal) return false;
        result = resultBeforeMove(b);
        if (result != ongoing) break;
        p.stop.store(0);
        p.thread.reset(b);
        const FixedDepthResult r = modernSearchToNodes(p.thread, p.modern, uint64_t(o.nodes));
        const bool mate = std::abs(r.score) >= mateBound;
        // A search cut short in its first iteration scored no position.
        if (r.depth > 0 && !mate && !b.inCheck(b.sideToMove) && !isCapture(b, r.best))
            records.push_back(packPosition(b, r.score, 0, b.ply - 1));
        const int whiteScore = r.score * whiteSign(b.sideToMove);
        countStreak(decisive, whiteScore, decisiveScore);
        countStreak(mates, whiteScore, mateBound);
        if (std::abs(decisive) >= decisivePlies) result = decisive > 0 ? 1 : -1;
        if (std::abs(mates) >= matePlies) result = mates > 0 ? 1 : -1;
        b.makeMove(r.best);
    }
    for (PackedPosition& record : records) record.result = int8_t(record.sideToMove == white ? result : -result);
    return true;
}

bool writeAll(int fd, const void* data, size_t size) {
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t written = write(fd, bytes, size);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        bytes += written;
        size -= size_t(written);
    }
    return true;
}

// A worker: games until its share is played or a stop, each finished one
// sent as its record count and its records. Never returns.
[[noreturn]] void runWorker(int index, int fd, long long games, pid_t parent, const DatagenOptions& o,
                            const std::vector<Opening>& openings) {
#ifdef __linux__
    // A worker whose parent is gone has no one to send games to.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
#endif
    if (getppid() != parent) _exit(1);
    auto player = std::make_unique<Player>();
    auto board = std::make_unique<Board>();
    if (!player->table.make(tableEntries)) _exit(1);
    std::mt19937_64 random(uint64_t(o.seed) * 1000 + uint64_t(index));
    std::vector<PackedPosition> records;
    for (long long played = 0; (games == 0 || played < games) && !stopSignal;) {
        if (!playGame(*player, *board, random, openings, o, records)) continue;
        const uint32_t count = uint32_t(records.size());
        if (!writeAll(fd, &count, sizeof count) || !writeAll(fd, records.data(), count * sizeof(PackedPosition)))
            _exit(1);
        ++played;
    }
    // The engine's exit handlers belong to the parent.
    _exit(0);
}

struct Worker {
    pid_t pid = -1;
    int fd = -1;  // the pipe's reading end, -1 once it has ended
    std::vector<char> pending;
};

std::string clockText(double seconds) {
    const long long s = std::llround(std::max(seconds, 0.0));
    char text[32];
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", s / 3600, s / 60 % 60, s % 60);
    return text;
}

// The parent: reads the workers' games, appends them to the file, reports.
class Collector {
public:
    Collector(const DatagenOptions& o, int out, off_t startSize) : o(o), out(out), startSize(startSize) {}

    int run(std::vector<Worker>& workers);

private:
    const DatagenOptions& o;
    int out;
    off_t startSize;  // the file's size before this run
    long long games = 0, positions = 0;
    bool stopping = false, failed = false;
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    std::vector<Worker>* workers = nullptr;

    double elapsed() const {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    void stopWorkers() {
        if (stopping) return;
        stopping = true;
        for (Worker& w : *workers)
            if (w.fd >= 0) kill(w.pid, SIGTERM);
    }
    // Takes the whole games from the front of a worker's pending bytes;
    // false for a count no game can have.
    bool takeGames(Worker& w);
    // A finished game's records, as the worker's bytes.
    void addGame(const char* records, uint32_t count);
    void printProgress() const;
};

bool Collector::takeGames(Worker& w) {
    size_t used = 0;
    while (w.pending.size() - used >= sizeof(uint32_t)) {
        uint32_t count = 0;
        std::memcpy(&count, w.pending.data() + used, sizeof count);
        if (count > maxGameRecords) return false;
        const size_t size = sizeof count + count * sizeof(PackedPosition);
        if (w.pending.size() - used < size) break;
        addGame(w.pending.data() + used + sizeof count, count);
        used += size;
    }
    w.pending.erase(w.pending.begin(), w.pending.begin() + long(used));
    return true;
}

void Collector::addGame(const char* records, uint32_t count) {
    if (failed || (o.games && games >= o.games) || (o.positions && positions >= o.positions)) return;
    // The last game of a position limit gives only the records still owed.
    if (o.positions) count = uint32_t(std::min<long long>(count, o.positions - positions));
    if (!writeAll(out, records, count * sizeof(PackedPosition))) {
        std::fprintf(stderr, "datagen: cannot write \"%s\": %s\n", o.out, std::strerror(errno));
        // Whatever part of the game reached the disk goes again.
        if (ftruncate(out, startSize + off_t(positions) * off_t(sizeof(PackedPosition))) != 0)
            std::fprintf(stderr, "datagen: \"%s\" may end in part of a record\n", o.out);
        failed = true;
        stopWorkers();
        return;
    }
    ++games;
    positions += count;
    if ((o.games && games >= o.games) || (o.positions && positions >= o.positions)) stopWorkers();
}

void Collector::printProgress() const {
    const double seconds = elapsed();
    const double rate = seconds > 0 ? double(positions) / seconds : 0;
    // The nearest limit's estimate.
    double left = -1;
    auto consider = [&](double estimate) {
        if (estimate >= 0 && (left < 0 || estimate < left)) left = estimate;
    };
    if (o.hours > 0) consider(o.hours * 3600 - seconds);
    if (o.positions && rate > 0) consider(double(o.positions - positions) / rate);
    if (o.games && games > 0) consider(double(o.games - games) * seconds / double(games));
    std::printf("games %lld  positions %lld  positions/s %.1f  elapsed %s", games, positions, rate,
                clockText(seconds).c_str());
    if (left >= 0) std::printf("  left %s", clockText(left).c_str());
    std::printf("\n");
    std::fflush(stdout);
}

int Collector::run(std::vector<Worker>& all) {
    workers = &all;
    double nextProgress = progressSeconds;
    for (;;) {
        std::vector<pollfd> polls;
        std::vector<Worker*> polled;
        for (Worker& w : all)
            if (w.fd >= 0) {
                polls.push_back({w.fd, POLLIN, 0});
                polled.push_back(&w);
            }
        if (polls.empty()) break;
        if (stopSignal) stopWorkers();
        if (o.hours > 0 && elapsed() >= o.hours * 3600) stopWorkers();
        // Short waits, so that a signal between the test and the poll is
        // seen soon.
        const int waitMs = int(std::clamp((nextProgress - elapsed()) * 1000, 1.0, 500.0));
        if (poll(polls.data(), polls.size(), waitMs) < 0 && errno != EINTR) {
            std::fprintf(stderr, "datagen: poll: %s\n", std::strerror(errno));
            stopWorkers();
        }
        for (size_t i = 0; i < polls.size(); ++i) {
            if (!(polls[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            Worker& w = *polled[i];
            char buffer[65536];
            const ssize_t got = read(w.fd, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR) continue;
            if (got > 0) {
                w.pending.insert(w.pending.end(), buffer, buffer + got);
                if (takeGames(w)) continue;
                std::fprintf(stderr, "datagen: a worker sent a malformed game\n");
                failed = true;
                stopWorkers();
            }
            close(w.fd);
            w.fd = -1;
        }
        if (elapsed() >= nextProgress) {
            printProgress();
            nextProgress += progressSeconds;
        }
    }
    for (Worker& w : all) {
        int status = 0;
        while (waitpid(w.pid, &status, 0) < 0 && errno == EINTR) {}
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            std::fprintf(stderr, "datagen: a worker ended abnormally (status %d)\n", status);
            failed = true;
        }
    }
    std::printf("datagen: %lld games, %lld positions in %.1f s written to %s\n", games, positions, elapsed(), o.out);
    std::fflush(stdout);
    return failed ? 1 : 0;
}

// The output file, opened for appending; -1 after a one-line message.
int openOutput(const char* path) {
    struct stat info;
    if (stat(path, &info) == 0) {
        if (!S_ISREG(info.st_mode)) {
            std::fprintf(stderr, "datagen: \"%s\" is not a regular file\n", path);
            return -1;
        }
        if (info.st_size % off_t(sizeof(PackedPosition)) != 0) {
            std::fprintf(stderr, "datagen: \"%s\" is not whole %zu-byte records; it is left alone\n", path,
                         sizeof(PackedPosition));
            return -1;
        }
    }
    const int fd = open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) std::fprintf(stderr, "datagen: cannot open \"%s\": %s\n", path, std::strerror(errno));
    return fd;
}

}  // namespace

int runDatagen(int argc, char** argv) {
    DatagenOptions o;
    if (const int refused = readOptions(argc, argv, o)) return refused;
    std::vector<Opening> openings;
    if (!readOpenings(o.openings, openings)) return 1;
    const int out = openOutput(o.out);
    if (out < 0) return 1;

    gameControl.crazyhouseMode = 1;
    gameControl.learningOn = 0;
    partnership.partnerSitting = partnership.partnerSaidGo = 0;
    // The engine's own table is not searched here.
    mainTable.release();

    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);

    // A games limit is shared out, so that each worker's games, and with
    // one job the file, follow from the seed alone.
    const int jobs = o.games ? int(std::min<long long>(o.jobs, o.games)) : o.jobs;
    std::vector<Worker> workers(size_t(jobs), Worker{});
    const pid_t parent = getpid();
    for (int i = 0; i < jobs; ++i) {
        int ends[2];
        if (pipe(ends) != 0) {
            std::fprintf(stderr, "datagen: pipe: %s\n", std::strerror(errno));
            return 1;
        }
        const long long share = o.games ? o.games / jobs + (i < o.games % jobs ? 1 : 0) : 0;
        std::fflush(stdout);
        const pid_t pid = fork();
        if (pid < 0) {
            std::fprintf(stderr, "datagen: fork: %s\n", std::strerror(errno));
            return 1;
        }
        if (pid == 0) {
            close(ends[0]);
            close(out);
            for (int k = 0; k < i; ++k) close(workers[size_t(k)].fd);
            runWorker(i, ends[1], share, parent, o, openings);
        }
        close(ends[1]);
        workers[size_t(i)].pid = pid;
        workers[size_t(i)].fd = ends[0];
    }
    Collector collector(o, out, lseek(out, 0, SEEK_END));
    const int status = collector.run(workers);
    close(out);
    return status;
}
