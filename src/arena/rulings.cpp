// The referee's decisions: a game's end and its result, a side that
// loses, an engine's result claim, and its tellics (a ptell passed on to
// the partner, a flag claim, an abort). It calls none of the game's other
// files; clocks.cpp and gameio.cpp call it.
#include <string>

#include "arena/gameplay.h"
#include "movegen/movegen.h"

// Boards are numbered from 0, so board 1 reads " on board B"; crazyhouse has one board and gets no
// suffix.
std::string ArenaGame::boardSuffix(int board) const {
    return bughouse() ? std::string(" on board ") + char('A' + board) : "";
}

// Partners hold opposite colours, so a team that wins as White on one board wins as Black on the
// other. Draws and "*" stay the same. The swap is its own inverse and works in either direction.
std::string boardBResult(const std::string& resultA) {
    if (resultA == "1-0") return "0-1";
    if (resultA == "0-1") return "1-0";
    return resultA;
}

void ArenaGame::handleTellics(Seat& seat, const std::vector<std::string>& words, const std::string& line) {
    if (words.size() < 2) return;
    const std::string& command = words[1];
    if (command == "ptell") {
        if (!bughouse()) {
            seat.engine.note("a ptell in crazyhouse: there is no partner to tell");
            return;
        }
        const size_t start = line.find("ptell") + 5;
        const size_t text = line.find_first_not_of(' ', start);
        // The message is cut from the raw line, not joined from the words, so its inner spacing
        // survives. A ptell without text is still passed on.
        partnerOf(seat).engine.send("ptell " + (text == std::string::npos ? "" : line.substr(text)));
    } else if (command == "flag") {
        const BoardState& bs = boards[seat.plan.board];
        const Color opponent = otherColor(seat.plan.color);
        // The claim holds only while the opponent is to move, and exactly used up counts as out:
        // with 3000 ms left and a turn begun at 10000, a claim arriving at 13000 wins and one at
        // 12999 is refused.
        if (bs.board.sideToMove == opponent && arrivedMs - bs.turnStartMs >= bs.clockMs[opponent])
            lose(seatAt(seat.plan.board, opponent), " loses on time", "time forfeit", Fault::time);
        else
            seat.engine.note("flag claim refused: the opponent's clock has not run out");
    } else if (command == "abort") {
        // The request stays set, so the two players need not ask at the same moment. The two seats
        // of one board are enough to end the whole game.
        seat.askedAbort = true;
        const int b = seat.plan.board;
        if (seatAt(b, white).askedAbort && seatAt(b, black).askedAbort)
            endGame(b, aborted, "aborted by both players" + boardSuffix(b), "unterminated");
        else
            seat.engine.note("abort asked: the game ends when the opponent asks too");
    }
}

void ArenaGame::handleClaim(Seat& seat, const std::string& result, const std::string& line) {
    const Color c = seat.plan.color;
    const int b = seat.plan.board;
    // White concedes with "0-1" and Black with "1-0"; a claim of one's own win falls through to
    // the refusal.
    if (result == (c == white ? "0-1" : "1-0")) {
        // A result against itself is taken as resignation.
        lose(seat, " concedes (" + line + ")", "normal", Fault::none);
    } else if (result == "1/2-1/2" && repetitionCount(boards[b].board) >= 3) {
        endGame(b, drawn, "Draw by repetition" + boardSuffix(b), "normal");
    } else {
        seat.engine.note("claim refused: the position does not show it");
    }
}

void ArenaGame::lose(Seat& seat, const std::string& what, const char* termination, Fault fault) {
    const Color c = seat.plan.color;
    Board& board = boards[seat.plan.board].board;
    Move moves[moveListSize];
    // Only the side to move can be waiting for a piece, so the legal moves are counted just for
    // it. This splits losses on time into the two kinds that are tallied apart.
    if (fault == Fault::time && board.sideToMove == c && legalMoves(board, moves) == 0)
        fault = Fault::timeWithoutMove;
    const std::string reason = colorWord(c) + what + boardSuffix(seat.plan.board);
    endGame(seat.plan.board, otherColor(c), reason, termination, seatIndex(seat), fault);
}

// The winner is a colour on the given board, or drawn or aborted. faultSeat and fault go into the
// outcome as they are given.
void ArenaGame::endGame(int board, int winner, const std::string& reason, const char* termination, int faultSeat,
                   Fault fault) {
    // The first ending stands: any later call, such as a flag claim after a concession, changes
    // nothing.
    if (phase == Phase::over) return;
    phase = Phase::over;
    const std::string result = winner == aborted ? "*" : winner == drawn ? "1/2-1/2" : winner == white ? "1-0" : "0-1";
    // The outcome is always kept from board A's view: a win for Black on board B is "0-1" there
    // and is stored as "1-0".
    outcome.resultA = board == boardA ? result : boardBResult(result);
    outcome.reason = reason;
    outcome.termination = termination;
    outcome.faultSeat = faultSeat;
    outcome.fault = fault;
    for (Seat& s : seats) s.engine.note("game over: " + outcome.resultA + " on board A, " + reason);
}
