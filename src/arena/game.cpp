/*
 * Takes one game from seating the engines to its outcome, and carries the stop signal shared by
 * all games. playGame builds an ArenaGame and calls run, which sets up the boards, starts the
 * engines, waits for their answers, and only then starts the clocks and plays. The stop state is
 * global to the process: a flag that tells whether to stop and a pipe that wakes whoever polls it.
 */
#include "arena/game.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <memory>

#include "arena/gameplay.h"
#include "io/io.h"
#include "notation/notation.h"

namespace {

std::atomic<bool> stopRequested{false};
// Readable once a stop is requested, so that every game's poll wakes.
int stopPipe[2] = {-1, -1};

}  // namespace

std::string ArenaGame::boardSuffix(int board) const {
    return bughouse() ? std::string(" on board ") + char('A' + board) : "";
}

GameOutcome ArenaGame::run() {
    zeroMs = nowMs();
    seats = std::vector<Seat>(plan.seats.size());
    for (size_t i = 0; i < seats.size(); ++i) {
        seats[i].plan = plan.seats[i];
        seats[i].name = options.engines[size_t(plan.seats[i].player)].name;
        // Lets a board and color lead back to the seat, as an index into seats.
        boards[plan.seats[i].board].seatOf[plan.seats[i].color] = int(i);
    }
    for (BoardState& b : boards) startArenaBoard(b.board);
    if (plan.opening) setUpOpening();
    if (startEngines()) {
        waitForFeatures();
        if (phase != Phase::over && checkVariants()) {
            prepareEngines();
            waitForPongs();
            if (phase != Phase::over) {
                startClocks();
                play();
            }
        }
    }
    // Reached on every path, also when an engine failed to start or the variant check refused.
    finish();
    return outcome;
}

// The opening's moves are played and recorded as if made at the start,
// with full clocks.
void ArenaGame::setUpOpening() {
    const Opening& opening = *plan.opening;
    // The records count the moves on from the FEN's move number.
    const std::vector<std::string> fields = wordsOf(opening.fen);
    // A missing, unreadable or non-positive move number counts as 1.
    const int fullMove = fields.size() >= 6 ? std::max(1, std::atoi(fields[5].c_str())) : 1;
    for (int b = 0; b < (bughouse() ? 2 : 1); ++b) {
        BoardState& bs = boards[b];
        if (opening.fromFen) setUpPosition(bs.board, opening.setup);
        // Plies before the opening position: move 12 with Black to move gives 2 * 11 + 1 = 23.
        bs.plyOffset = 2 * (std::min(fullMove, 10000) - 1) + (bs.board.sideToMove == black ? 1 : 0);
    }
    // A second loop, because playArenaMove also receives the other board, which must already hold
    // its own position.
    for (int b = 0; b < (bughouse() ? 2 : 1); ++b) {
        BoardState& bs = boards[b];
        Board& board = bs.board;
        for (const std::string& text : opening.moves[b]) {
            const Move m = textToMove(board, text.c_str());
            const Color c = board.sideToMove;
            // Built before the move is played, since the color, number, notation and hands all
            // belong to the position it is made from.
            const RecordedMove entry{b, c, (board.ply + bs.plyOffset + 1) / 2, sanText(board, m), options.baseMs,
                                     handsText(board)};
            bs.openingMoves.push_back({m, entry.san, holdingText(board)});
            playArenaMove(board, m, bughouse() ? &boards[1 - b].board : nullptr);
            record.moves.push_back(entry);
        }
    }
}

std::string seatDirectoryName(const MatchOptions& options, const SeatPlan& seat) {
    std::string name = seat.color == white ? "white-" : "black-";
    if (options.variant == Variant::bughouse) name = std::string(1, char('A' + seat.board)) + "-" + name;
    return name + options.engines[size_t(seat.player)].name;
}

// Partners hold opposite colors, so a win for White on A is one for Black on B; a draw or "*"
// stays as it is.
std::string boardBResult(const std::string& resultA) {
    if (resultA == "1-0") return "0-1";
    if (resultA == "0-1") return "1-0";
    return resultA;
}

void setUpMatchStop() {
    if (stopPipe[0] < 0 && pipe2(stopPipe, O_CLOEXEC | O_NONBLOCK) != 0) stopPipe[0] = stopPipe[1] = -1;
}

void requestMatchStop() {
    // Set before the pipe is written, so that a game woken by the byte already sees the flag.
    stopRequested = true;
    if (stopPipe[1] >= 0 && write(stopPipe[1], "s", 1) < 0) {
        // Full or gone: the games see the flag at their next wake-up.
    }
}

bool matchStopRequested() { return stopRequested; }

int matchStopFd() { return stopPipe[0]; }

GameOutcome playGame(const MatchOptions& options, const GamePlan& plan, GameRecord& record) {
    // Two boards with their histories: too big for a thread's stack.
    auto game = std::make_unique<ArenaGame>(options, plan, record);
    return game->run();
}
