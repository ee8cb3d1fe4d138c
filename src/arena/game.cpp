// A game's course from start to end: the seats and the opening, the
// engines started and prepared, the play until the game is over, the end.
// It sits on top of the game's files and calls gameio.cpp and clocks.cpp;
// none of them calls it.
#include "arena/game.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "arena/gameplay.h"
#include "io/io.h"
#include "notation/notation.h"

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

void ArenaGame::play() {
    while (phase != Phase::over) {
        checkFlags();
        if (phase == Phase::over) break;
        long long wait = 60000;
        const long long now = nowMs();
        for (int b = 0; b < (bughouse() ? 2 : 1); ++b) {
            const BoardState& bs = boards[b];
            wait = std::min(wait, bs.turnStartMs + bs.clockMs[bs.board.sideToMove] - now + 1);
        }
        pollEngines(std::max(0LL, wait));
    }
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

GameOutcome playGame(const MatchOptions& options, const GamePlan& plan, GameRecord& record) {
    // Two boards with their histories: too big for a thread's stack.
    auto game = std::make_unique<ArenaGame>(options, plan, record);
    return game->run();
}
