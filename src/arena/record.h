// The records of a finished game: both boards in the bughouse game-record
// format that "korvalein test" and "korvalein speedtest" read, and each
// board as PGN with the hands.
#pragma once

#include <string>

#include "arena/game.h"

// The game-record file: tags, then the moves of both boards in the order
// they were played ("12A." before White's twelfth move on board A, "12a."
// before Black's), each with the mover's clock, then the result.
std::string gameRecordText(const MatchOptions& options, const GamePlan& plan, const GameRecord& record,
                           const GameOutcome& outcome);

// One PGN game per board; each move carries the board's hands as the move
// was made ("[PNq]": white's pieces in capitals) and the mover's clock.
std::string pgnText(const MatchOptions& options, const GamePlan& plan, const GameRecord& record,
                    const GameOutcome& outcome);

// Where the game's files go: DIRECTORY/game-0001 and so on, with the
// extension added.
std::string gameFileStem(const MatchOptions& options, int number);

// Writes game-NNNN.bpgn and game-NNNN.pgn: "" or what went wrong.
std::string writeGameRecords(const MatchOptions& options, const GamePlan& plan, const GameRecord& record,
                             const GameOutcome& outcome);

// Writes the text to the path: "" or what went wrong.
std::string writeTextFile(const std::string& path, const std::string& text);
