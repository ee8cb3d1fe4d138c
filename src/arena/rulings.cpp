#include <string>

#include "arena/gameplay.h"
#include "io/io.h"
#include "movegen/movegen.h"
#include "notation/notation.h"

namespace {

const char* colorWord(Color c) { return c == white ? "White" : "Black"; }

}  // namespace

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
        partnerOf(seat).engine.send("ptell " + (text == std::string::npos ? "" : line.substr(text)));
    } else if (command == "flag") {
        const BoardState& bs = boards[seat.plan.board];
        const Color opponent = otherColor(seat.plan.color);
        if (bs.board.sideToMove == opponent && arrivedMs - bs.turnStartMs >= bs.clockMs[opponent])
            lose(seatAt(seat.plan.board, opponent), " loses on time", "time forfeit", Fault::time);
        else
            seat.engine.note("flag claim refused: the opponent's clock has not run out");
    } else if (command == "abort") {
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
    if (result == (c == white ? "0-1" : "1-0")) {
        // A result against itself is taken as resignation.
        lose(seat, " concedes (" + line + ")", "normal", Fault::none);
    } else if (result == "1/2-1/2" && repetitionCount(boards[b].board) >= 3) {
        endGame(b, drawn, "Draw by repetition" + boardSuffix(b), "normal");
    } else {
        seat.engine.note("claim refused: the position does not show it");
    }
}

void ArenaGame::handleEngineMove(Seat& seat, const std::string& text) {
    const int b = seat.plan.board;
    BoardState& bs = boards[b];
    Board& board = bs.board;
    const Color c = seat.plan.color;
    if (phase != Phase::playing || board.sideToMove != c) {
        lose(seat, " moves out of turn (" + text + ")", "rules infraction", Fault::illegal);
        return;
    }
    const long long used = arrivedMs - bs.turnStartMs;
    if (used >= bs.clockMs[c]) {
        lose(seat, " loses on time", "time forfeit", Fault::time);
        return;
    }
    const Move m = textToMove(board, text.c_str());
    if (!isLegalMove(board, m)) {
        lose(seat, " plays the illegal move " + text, "rules infraction", Fault::illegal);
        return;
    }
    Board* partnerBoard = bughouse() ? &boards[1 - b].board : nullptr;
    if (!handsHaveRoom(board, m, partnerBoard)) {
        endGame(b, drawn, "a hand would hold more than " + std::to_string(maxHandCount) + " pieces of a kind",
                "adjudication");
        return;
    }
    bs.clockMs[c] += options.incrementMs - used;
    const RecordedMove entry{b, c, (board.ply + bs.plyOffset + 1) / 2, sanText(board, m), bs.clockMs[c],
                             handsText(board)};
    const PieceType passed = playArenaMove(board, m, partnerBoard);
    record.moves.push_back(entry);
    if (bughouse() && passed != noPiece)
        sendHoldings(1 - b, std::string(1, colorToChar(otherColor(c))) + pieceToChar(passed));

    Move moves[moveListSize];
    if (isCheckmate(board)) {
        endGame(b, c, colorWord(c) + std::string(" mates") + boardSuffix(b), "normal");
    } else if (!bughouse() && !board.inCheck(board.sideToMove) && legalMoves(board, moves) == 0) {
        // In bughouse a side without a move waits for pieces instead.
        endGame(b, drawn, "Stalemate", "normal");
    } else if (!bughouse() && repetitionCount(board) >= 3) {
        // Engines that never claim would repeat a line to the ply limit. In
        // bughouse the hands follow the other board: there only a claim ends it.
        endGame(b, drawn, "Draw by repetition", "normal");
    } else if (board.ply >= maxGamePly) {
        endGame(b, drawn, "Drawn after " + std::to_string(maxGamePly - 1) + " plies" + boardSuffix(b), "adjudication");
    } else {
        Seat& opponent = seatAt(b, otherColor(c));
        // A drop changes its own board's hands: the new hands follow the
        // drop (the hands before it had the dropped piece), or with
        // -holding-first come before it, as some servers send them.
        const bool newHands = bughouse() && isDrop(m);
        if (newHands && options.holdingFirst) sendHoldings(b, "");
        sendClocks(opponent);
        sendMove(opponent, m, entry.san);
        if (newHands && !options.holdingFirst) sendHoldings(b, "");
        if (opponent.forced) {
            opponent.engine.send("go");
            opponent.forced = false;
        }
        bs.turnStartMs = nowMs();
    }
}

void ArenaGame::lose(Seat& seat, const std::string& what, const char* termination, Fault fault) {
    const Color c = seat.plan.color;
    Board& board = boards[seat.plan.board].board;
    Move moves[moveListSize];
    if (fault == Fault::time && board.sideToMove == c && legalMoves(board, moves) == 0)
        fault = Fault::timeWithoutMove;
    const std::string reason = colorWord(c) + what + boardSuffix(seat.plan.board);
    endGame(seat.plan.board, otherColor(c), reason, termination, seatIndex(seat), fault);
}

void ArenaGame::endGame(int board, int winner, const std::string& reason, const char* termination, int faultSeat,
                   Fault fault) {
    if (phase == Phase::over) return;
    phase = Phase::over;
    const std::string result = winner == aborted ? "*" : winner == drawn ? "1/2-1/2" : winner == white ? "1-0" : "0-1";
    outcome.resultA = board == boardA ? result : boardBResult(result);
    outcome.reason = reason;
    outcome.termination = termination;
    outcome.faultSeat = faultSeat;
    outcome.fault = fault;
    for (Seat& s : seats) s.engine.note("game over: " + outcome.resultA + " on board A, " + reason);
}
