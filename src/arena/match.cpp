/*
 * Runs a match from the first game to the result table. The main thread plans each game, gives it
 * a slot and a thread of its own, and takes finished games from a queue in the order they end;
 * scoring, printing and the decision to stop stay on the main thread, so the tallies need no lock.
 * Games come in pairs on one opening with the colours swapped, and the sums of those pairs feed
 * the sequential test. A signal, a fatal error or a decided test keeps new games from starting,
 * and the running ones are waited for before the totals are written.
 */
#include "arena/match.h"

#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

#include "arena/record.h"
#include "common/clock.h"

namespace {

// The plan is filled in before the thread starts, because the game keeps references to plan and
// record. The thread then writes record, outcome and recordError, and the main thread reads them
// only after joining it.
struct GameSlot {
    GamePlan plan;
    GameRecord record;
    GameOutcome outcome;
    std::string recordError;
    std::thread thread;
};

// Finished games, by number, for the main thread to take in turn.
struct FinishedQueue {
    // Guards numbers, which the game threads fill and the main thread empties.
    std::mutex lock;
    std::condition_variable changed;
    std::vector<int> numbers;

    void push(int number) {
        std::lock_guard<std::mutex> guard(lock);
        numbers.push_back(number);
        changed.notify_one();
    }
    int pop() {
        std::unique_lock<std::mutex> guard(lock);
        // The condition is tested under the lock before sleeping, so a game that finished before
        // this call is not missed and a spurious wake-up goes back to waiting.
        changed.wait(guard, [this] { return !numbers.empty(); });
        const int number = numbers.front();
        numbers.erase(numbers.begin());
        return number;
    }
};

// SIGINT and SIGTERM are taken by this thread alone (every other thread,
// and so every engine until it restores its mask, has them blocked): the
// games stop, the finished ones are tallied, and the arena exits with 128
// plus the signal's number.
std::atomic<int> stopSignal{0};

// Has to run before any game thread is created: a new thread inherits the signal mask, and a
// thread without it could be killed by the signal's default action. The watcher takes one signal
// and ends; a second one stays blocked and has no effect.
void watchSignals() {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    std::thread([signals] {
        int signal = 0;
        if (sigwait(&signals, &signal) != 0) return;
        // Set before the games are told to stop, so that runMatch finds the number when the last
        // of them has ended.
        stopSignal = signal;
        requestMatchStop();
    }).detach();
}

// In bughouse a side is a team of two: engines 0 and 1 are side 0, engines 2 and 3 are side 1, and
// the name joins both with a plus.
std::string sideName(const MatchOptions& options, int side) {
    if (options.variant == Variant::crazyhouse) return options.engines[size_t(side)].name;
    return options.engines[size_t(2 * side)].name + "+" + options.engines[size_t(2 * side + 1)].name;
}

double scoreOf(const SideTally& s) { return s.wins + 0.5 * s.draws; }

// The Elo difference that predicts the score fraction p: 0.5 gives 0, 0.75 about +191. p must lie
// strictly between 0 and 1, which eloOf checks first, also for the ends of its interval.
double eloOfFraction(double p) { return -400.0 * std::log10(1.0 / p - 1.0); }

// "" when the directory is new or empty, else why it cannot hold the match.
std::string makeOutputDirectory(const std::string& path) {
    if (mkdir(path.c_str(), 0755) == 0) return "";
    // EEXIST is also what a plain file of that name gives; opendir then fails and supplies the
    // message.
    if (errno != EEXIST) return "cannot make directory " + path + ": " + std::strerror(errno);
    DIR* dir = opendir(path.c_str());
    if (!dir) return path + " is no directory that can be used: " + std::strerror(errno);
    bool empty = true;
    while (const dirent* entry = readdir(dir))
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) empty = false;
    closedir(dir);
    return empty ? "" : "directory " + path + " is not empty: give a new one with -dir";
}

// White is named first on each board, as in "A: w - b  B: w - b"; crazyhouse has one board and no
// letter.
std::string seatsText(const MatchOptions& options, const GamePlan& plan) {
    std::string text;
    const int boards = options.variant == Variant::bughouse ? 2 : 1;
    for (int b = 0; b < boards; ++b) {
        std::string players[2];
        for (const SeatPlan& s : plan.seats)
            if (s.board == b) players[s.color] = options.engines[size_t(s.player)].name;
        if (boards == 2) text += std::string(b ? "  B: " : "A: ");
        text += players[white] + " - " + players[black];
    }
    return text;
}

// Only the numbers go through the fixed buffer; the names are joined as strings, so their length
// does not matter.
std::string scoreText(const SideTally sides[2]) {
    char text[64];
    std::snprintf(text, sizeof text, " %.1f - %.1f ", scoreOf(sides[0]), scoreOf(sides[1]));
    return "[" + sides[0].name + text + sides[1].name + "]";
}

}  // namespace

// The low bits of g = number - 1 choose the seating. Bit 0 swaps the colours, so games 1 and 2, 3
// and 4 and so on differ in nothing else; in bughouse bit 1 swaps the first team's boards and bit
// 2 the second team's, which repeats after eight games. Game 4 has g = 3: player 1 is black on A,
// player 0 white on B, player 2 white on A and player 3 black on B.
GamePlan planGame(const MatchOptions& options, int number) {
    GamePlan plan;
    plan.number = number;
    plan.directory = gameFileStem(options, number);
    const int g = number - 1;
    if (options.variant == Variant::crazyhouse) {
        plan.seats = {{g % 2, boardA, white}, {1 - g % 2, boardA, black}};
        return plan;
    }
    const Color firstTeamOnA = (g & 1) ? black : white;
    const int firstOnA = (g & 2) ? 1 : 0;
    const int secondOnA = (g & 4) ? 3 : 2;
    // Team mates sit on different boards with opposite colours; 1 - firstOnA and 5 - secondOnA
    // pick the mate (5 - 2 = 3). The order matters to tallyGame, which looks up the seat at fault
    // by its index here.
    plan.seats = {{firstOnA, boardA, firstTeamOnA},
                  {1 - firstOnA, boardB, otherColor(firstTeamOnA)},
                  {secondOnA, boardA, otherColor(firstTeamOnA)},
                  {5 - secondOnA, boardB, firstTeamOnA}};
    return plan;
}

int sideOf(const MatchOptions& options, const SeatPlan& seat) {
    return options.variant == Variant::bughouse ? seat.player / 2 : seat.player;
}

// 2 for a win of side 0, 1 for a draw, 0 for a loss, and -1 for a game without a result. Board A
// is enough, as team mates have opposite colours and so the side that wins there wins the game.
int firstSideHalfPoints(const MatchOptions& options, const GamePlan& plan, const GameOutcome& outcome) {
    if (outcome.resultA == "*") return -1;
    int whiteSideOnA = 0;
    for (const SeatPlan& s : plan.seats)
        if (s.board == boardA && s.color == white) whiteSideOnA = sideOf(options, s);
    // From here on the name white means board A's white half points and hides the colour, which
    // the loop above still needs. With side 1 as white, "1-0" gives 2 - 2 = 0 for side 0.
    const int white = outcome.resultA == "1-0" ? 2 : outcome.resultA == "0-1" ? 0 : 1;
    return whiteSideOnA == 0 ? white : 2 - white;
}

// Adds one game to both sides, so their game counts stay equal. An unfinished game changes
// nothing, not even the fault counters.
void tallyGame(const MatchOptions& options, const GamePlan& plan, const GameOutcome& outcome, SideTally sides[2]) {
    if (outcome.resultA == "*") return;
    int whiteSideOnA = 0;
    for (const SeatPlan& s : plan.seats)
        if (s.board == boardA && s.color == white) whiteSideOnA = sideOf(options, s);
    SideTally& w = sides[whiteSideOnA];
    SideTally& b = sides[1 - whiteSideOnA];
    ++w.games;
    ++b.games;
    if (outcome.resultA == "1-0") {
        ++w.wins;
        ++b.losses;
    } else if (outcome.resultA == "0-1") {
        ++b.wins;
        ++w.losses;
    } else {
        ++w.draws;
        ++b.draws;
    }
    // A negative seat means nobody was at fault. A seat with Fault::none, as after a resignation,
    // passes the tests below without being counted.
    if (outcome.faultSeat < 0) return;
    SideTally& at = sides[sideOf(options, plan.seats[size_t(outcome.faultSeat)])];
    if (outcome.fault == Fault::time) ++at.timeLosses;
    if (outcome.fault == Fault::timeWithoutMove) ++at.timeLossesWithoutMove;
    if (outcome.fault == Fault::illegal) ++at.illegalMoves;
    if (outcome.fault == Fault::protocol) ++at.faults;
}

// Returns false, leaving elo and margin untouched, when there are no games or the score is 0 or
// 100 percent, where the Elo would be infinite.
bool eloOf(const SideTally& side, double& elo, double& margin) {
    if (side.games == 0) return false;
    const double n = side.games;
    const double p = scoreOf(side) / n;
    if (p <= 0 || p >= 1) return false;
    elo = eloOfFraction(p);
    // The mean squared distance of a game's score from p. Six wins, two draws and two losses give
    // p = 0.7 and (0.54 + 0.08 + 0.98) / 10 = 0.16; the 95 percent spread is then 1.96 *
    // sqrt(0.016), about 0.25.
    const double variance =
        (side.wins * (1 - p) * (1 - p) + side.draws * (0.5 - p) * (0.5 - p) + side.losses * p * p) / n;
    const double spread = 1.96 * std::sqrt(variance / n);
    // An interval that reaches 0 or 1 has no finite Elo at that end. Otherwise the margin is half
    // the interval's width in Elo, since the curve is not symmetric around p.
    if (p - spread <= 0 || p + spread >= 1) margin = INFINITY;
    else margin = (eloOfFraction(p + spread) - eloOfFraction(p - spread)) / 2;
    return true;
}

std::string resultTable(const SideTally sides[2], int aborted) {
    int width = 4;
    for (int i = 0; i < 2; ++i) width = std::max(width, int(sides[i].name.size()));
    char line[512];
    // The header and the rows below share their column widths; change both formats together.
    std::snprintf(line, sizeof line, "%-*s %5s %5s %6s %5s %6s %7s %6s %5s %7s %6s %6s\n", width, "Side", "Games",
                  "Wins", "Losses", "Draws", "Score", "Elo", "+/-", "Time", "Illegal", "Faults", "NoMove");
    std::string table = line;
    for (int i = 0; i < 2; ++i) {
        const SideTally& s = sides[i];
        double elo = 0, margin = 0;
        char eloText[16], marginText[16];
        if (eloOf(s, elo, margin)) {
            // No "-0" for an even score.
            std::snprintf(eloText, sizeof eloText, "%+.0f", std::fabs(elo) < 0.5 ? 0.0 : elo);
            if (std::isinf(margin)) std::snprintf(marginText, sizeof marginText, "inf");
            else std::snprintf(marginText, sizeof marginText, "%.0f", margin);
        } else {
            // eloOf gave no number: "-" without games, "-inf" without a single point, else "+inf"
            // for a perfect score.
            std::snprintf(eloText, sizeof eloText, "%s", s.games == 0 ? "-" : s.wins + s.draws == 0 ? "-inf" : "+inf");
            std::snprintf(marginText, sizeof marginText, "-");
        }
        std::snprintf(line, sizeof line, "%-*s %5d %5d %6d %5d %6.1f %7s %6s %5d %7d %6d %6d\n", width, s.name.c_str(),
                      s.games, s.wins, s.losses, s.draws, scoreOf(s), eloText, marginText, s.timeLosses,
                      s.illegalMoves, s.faults, s.timeLossesWithoutMove);
        table += line;
    }
    if (aborted) table += "Aborted games (not scored): " + std::to_string(aborted) + "\n";
    return table;
}

// How fast the match goes and how many games it has left: for a test, the
// games until its ratio would reach the bound it is heading for at the
// rate so far (at most the games still allowed).
std::string progressText(const MatchOptions& options, int done, long long elapsedMs, const Pentanomial& pairs) {
    if (elapsedMs <= 0 || done <= 0) return "";
    // 60000 milliseconds to the minute: 30 games in 120000 ms are 15 a minute.
    const double perMinute = done * 60000.0 / double(elapsedMs);
    double left = options.games - done;
    if (options.sprt) {
        const double llr = sprtLlr(options.sprtBounds, pairs);
        // The average change of the ratio per game; its sign tells which bound it is heading for.
        // A ratio of 1 after 100 games with an upper bound of 3 leaves (3 - 1) / 0.01 = 200 games.
        // With no drift the games still allowed stand.
        const double perGame = llr / done;
        const double bound = perGame > 0 ? options.sprtBounds.upper() : options.sprtBounds.lower();
        if (perGame != 0) left = std::min(left, std::max(0.0, (bound - llr) / perGame));
    }
    char text[64];
    std::snprintf(text, sizeof text, "  %.1f games/min, about %.0f left", perMinute, left);
    return text;
}

std::string resultText(const MatchOptions& options, const GameOutcome& outcome) {
    if (options.variant != Variant::bughouse) return outcome.resultA;
    return "A " + outcome.resultA + ", B " + boardBResult(outcome.resultA);
}

// The Elo here comes from the game pairs, while the result table reckons it from single games, so
// the two margins can differ. It stays "-" when the pairs yield none.
std::string sprtSummary(const MatchOptions& options, const SideTally& first, const Pentanomial& pairs) {
    const SprtBounds& b = options.sprtBounds;
    const double llr = sprtLlr(b, pairs);
    double elo = 0, margin = 0;
    char eloText[48] = "-";
    if (pairs.elo(elo, margin)) {
        if (std::isinf(margin)) std::snprintf(eloText, sizeof eloText, "%.1f ± inf", elo);
        else std::snprintf(eloText, sizeof eloText, "%.1f ± %.1f", elo, margin);
    }
    const double percent = first.games ? 100 * scoreOf(first) / first.games : 0;
    char line[512];
    std::snprintf(line, sizeof line,
                  "SPRT: games %d, score %d-%d-%d (%.1f%%), Elo %s, LLR %.2f (bounds %.2f, %.2f): %s\n"
                  "SPRT of %s: elo0 %g, elo1 %g, alpha %g, beta %g; pairs scoring 0, 1/2, 1, 3/2, 2: %d, %d, %d, %d, %d\n",
                  first.games, first.wins, first.losses, first.draws, percent, eloText, llr, b.lower(), b.upper(),
                  sprtVerdictText(sprtVerdict(b, llr)), first.name.c_str(), b.elo0, b.elo1, b.alpha, b.beta,
                  pairs.pairs[0], pairs.pairs[1], pairs.pairs[2], pairs.pairs[3], pairs.pairs[4]);
    return line;
}

// Returns 0 for a clean run, 1 after a fatal game or a failed write, 2 when the directory cannot
// be used, and 128 plus the number after a signal.
int runMatch(const MatchOptions& options) {
    const std::string error = makeOutputDirectory(options.directory);
    if (!error.empty()) {
        std::fprintf(stderr, "korvalein-arena: %s\n", error.c_str());
        return 2;  // as for any bad argument: nothing was started
    }
    // A write to an engine that has just exited must not end the arena.
    signal(SIGPIPE, SIG_IGN);
    // The order counts: the pipe must exist before the watcher thread can write to it, and the
    // signals must be blocked before the first game thread starts.
    setUpMatchStop();
    watchSignals();
    setUpReferee(options.variant);

    SideTally sides[2];
    for (int i = 0; i < 2; ++i) sides[i].name = sideName(options, i);
    const char* variant = options.variant == Variant::bughouse ? "Bughouse" : "Crazyhouse";
    std::printf("%s: %s vs %s, %d game%s at %s, %d at a time; records in %s\n", variant, sides[0].name.c_str(),
                sides[1].name.c_str(), options.games, options.games == 1 ? "" : "s", timeControlText(options).c_str(),
                options.concurrency, options.directory.c_str());
    if (!options.openings.empty())
        std::printf("Openings: %zu from %s, %s order, seed %llu\n", options.openings.size(), options.openingsPath.c_str(),
                    options.randomOrder ? "random" : "sequential", (unsigned long long)options.seed);
    std::fflush(stdout);
    // One opening for each pair of games, rounded up: five games need three.
    const std::vector<int> order =
        options.openings.empty() ? std::vector<int>()
                                 : openingOrder(int(options.openings.size()), (options.games + 1) / 2,
                                                options.randomOrder, options.seed);

    // Sized once, by game number less one. A slot is empty until its game starts and is emptied
    // again once the game is reported, so memory follows the running games and not the match's
    // length.
    std::vector<std::unique_ptr<GameSlot>> slots(size_t(options.games));
    // Each game's first-side half points (-1 aborted, -2 not yet in), to
    // pair it with its partner game on the same opening.
    std::vector<int> halfPoints(size_t(options.games), -2);
    Pentanomial pairs;
    // Set only by the test, and together with stop; stop alone can also come from a fatal error or
    // a signal.
    bool decided = false;
    FinishedQueue finished;
    int next = 0, running = 0, done = 0, aborted = 0, status = 0;
    bool stop = false;
    const long long startMs = nowMs();
    for (;;) {
        // Tops up the running games to the allowed number. Once stop is set nothing is started,
        // and the outer loop goes on taking finished games until none is running.
        while (!stop && running < options.concurrency && next < options.games) {
            auto& slot = slots[size_t(next)];
            slot = std::make_unique<GameSlot>();
            slot->plan = planGame(options, next + 1);
            // Halving the index gives both games of a pair the same opening: 0 and 1 take the
            // first, 2 and 3 the second.
            if (!order.empty()) slot->plan.opening = &options.openings[size_t(order[size_t(next / 2)])];
            GameSlot* s = slot.get();
            // The references stay valid because each game thread is joined before runMatch
            // returns. The slot's pointer is copied, as the local variable is gone by the next
            // turn.
            s->thread = std::thread([&options, &finished, s] {
                s->outcome = playGame(options, s->plan, s->record);
                if (s->outcome.fatal.empty()) s->recordError = writeGameRecords(options, s->plan, s->record, s->outcome);
                // Comes last, after the records are written: the main thread joins and then frees
                // the slot on the strength of this number.
                finished.push(s->plan.number);
            });
            ++next;
            ++running;
        }
        if (running == 0) break;
        GameSlot& s = *slots[size_t(finished.pop() - 1)];
        --running;
        // Needed before the slot is read or freed: the join makes the thread's writes visible, and
        // destroying a std::thread that is still joinable ends the program.
        s.thread.join();
        if (!s.outcome.fatal.empty()) {
            // Every game would fail alike: the match stops.
            if (!stop) std::fprintf(stderr, "korvalein-arena: %s\n", s.outcome.fatal.c_str());
            stop = true;
            status = 1;
            continue;
        }
        // Counts games that ended without a fatal error, including those aborted or not scored
        // below.
        ++done;
        for (const std::string& e : s.outcome.writeErrors) {
            std::fprintf(stderr, "korvalein-arena: game %d: %s\n", s.plan.number, e.c_str());
            status = 1;
        }
        std::string after;
        if (matchStopRequested()) stop = true;
        if (matchStopRequested() && s.outcome.resultA == "*") {
            // Cut short by the stop; a game that ended before it still counts.
            after = "  (not scored: the match was stopped)";
        } else if (decided) {
            // The test ended the match while this game was being played.
            after = "  (not scored: the test had decided)";
        } else {
            if (s.outcome.resultA == "*") ++aborted;
            tallyGame(options, s.plan, s.outcome, sides);
            after = "  " + scoreText(sides);
            // Flipping the lowest bit finds the other game of the pair: 0 and 1, 6 and 7.
            const size_t g = size_t(s.plan.number - 1), partner = g ^ 1;
            halfPoints[g] = firstSideHalfPoints(options, s.plan, s.outcome);
            // True only when the later game of the pair comes in, so a pair is counted once. The
            // bound covers the last game of an odd number, and a negative value leaves out a pair
            // with an aborted or missing game. A win and a draw give 2 + 1 = 3, the entry for 3/2
            // points.
            if (partner < halfPoints.size() && halfPoints[g] >= 0 && halfPoints[partner] >= 0)
                ++pairs.pairs[halfPoints[g] + halfPoints[partner]];
            if (options.sprt) {
                const double llr = sprtLlr(options.sprtBounds, pairs);
                char text[64];
                std::snprintf(text, sizeof text, "  LLR %.2f (%.2f, %.2f)", llr, options.sprtBounds.lower(),
                              options.sprtBounds.upper());
                after += text;
                // The games still running are played to their end, but the branch above keeps them
                // out of the score, so the verdict cannot shift afterwards.
                if (sprtVerdict(options.sprtBounds, llr) != SprtVerdict::inconclusive) decided = stop = true;
            }
            if (!decided) after += progressText(options, done, nowMs() - startMs, pairs);
        }
        std::printf("[%d/%d] Game %d  %s  %s  %s%s\n", done, options.games, s.plan.number,
                    seatsText(options, s.plan).c_str(), resultText(options, s.outcome).c_str(), s.outcome.reason.c_str(),
                    after.c_str());
        // A record that could not be written costs the exit status; the game's score stands.
        if (!s.recordError.empty()) {
            std::fprintf(stderr, "korvalein-arena: %s\n", s.recordError.c_str());
            status = 1;
        }
        std::fflush(stdout);
        // The game's record is written; its boards and moves are no longer needed.
        slots[size_t(s.plan.number - 1)].reset();
    }
    // After a signal the table is written even if no game was finished; a match that failed before
    // its first finished game gets none.
    if (done > 0 || stopSignal) {
        std::string table = resultTable(sides, aborted);
        if (options.sprt) table += sprtSummary(options, sides[0], pairs);
        std::printf("\n%s", table.c_str());
        const std::string error = writeTextFile(options.directory + "/results.txt", table);
        if (!error.empty()) {
            std::fprintf(stderr, "korvalein-arena: %s\n", error.c_str());
            status = 1;
        }
    }
    // Output is buffered, so an earlier failed print, on a full disk for instance, may show only
    // here; ferror remembers it even if this flush succeeds.
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fprintf(stderr, "korvalein-arena: cannot write the standard output: %s\n", std::strerror(errno));
        status = 1;
    }
    // A signal outranks the other statuses: SIGINT, number 2, gives 130.
    return stopSignal ? 128 + stopSignal : status;
}
