// One game of the match, refereed from the engines' start to their end:
// crazyhouse on one board, or bughouse on two boards played at once.
#pragma once

#include <string>
#include <vector>

#include "arena/options.h"

constexpr int boardA = 0;
constexpr int boardB = 1;

// Which engine of the match sits where.
struct SeatPlan {
    int player;  // index into MatchOptions::engines
    int board;
    Color color;
};

struct GamePlan {
    int number;  // from 1
    std::vector<SeatPlan> seats;
    std::string directory;  // the engines' directories go under it
    const Opening* opening = nullptr;  // null: from the start position
};

// What an engine did wrong to lose: ran out of time (with a legal move on
// its board, or in bughouse with none, waiting for a piece), moved
// illegally or out of turn, or broke off (exited, or rejected a legal move).
enum class Fault { none, time, timeWithoutMove, illegal, protocol };

struct GameOutcome {
    std::string resultA;  // board A's result: "1-0", "0-1", "1/2-1/2", or "*" when aborted
    std::string reason;   // "White mates on board B" and the like
    std::string termination;  // the PGN word: "normal", "time forfeit", "rules infraction", ...
    int faultSeat = -1;   // the seat whose fault ended the game
    Fault fault = Fault::none;
    std::string fatal;    // set when an engine could not be run at all: the match stops
    std::vector<std::string> writeErrors;  // transcripts that could not be written
};

struct RecordedMove {
    int board;
    Color color;
    int number;         // the mover's move number on its board
    std::string san;
    long long clockMs;  // the mover's clock after the move
    std::string hands;  // the board's hands as the move was made
};

struct GameRecord {
    std::vector<RecordedMove> moves;  // both boards, in the order they were played
};

GameOutcome playGame(const MatchOptions& options, const GamePlan& plan, GameRecord& record);

// Stopping the whole match (on a signal): every game in progress ends at
// once, aborted, and its engines with it. setUpMatchStop comes first, before
// any game; requestMatchStop may come from any thread.
void setUpMatchStop();
void requestMatchStop();
bool matchStopRequested();

// The seats' directory name: "A-white-NAME", or "white-NAME" in crazyhouse.
std::string seatDirectoryName(const MatchOptions& options, const SeatPlan& seat);

// The result on board B that goes with board A's: partners win together.
std::string boardBResult(const std::string& resultA);
