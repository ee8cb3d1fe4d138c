// The talk with the engines: starting them in their directories, their
// features, the new game and the opening they are told, the pings, the
// poll that reads their lines, what each line does (an engine's move is
// checked, played and passed on), the moves and hands sent, the end; and
// the match's stop, which wakes every game's poll. It calls clocks.cpp and
// rulings.cpp; game.cpp calls it.
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstring>

#include "arena/gameplay.h"
#include "io/io.h"
#include "movegen/movegen.h"
#include "notation/notation.h"

namespace {

std::atomic<bool> stopRequested{false};
// Readable once a stop is requested, so that every game's poll wakes.
int stopPipe[2] = {-1, -1};

// Readable once the match is to stop, for a game's poll; -1 before setUpMatchStop.
int matchStopFd() { return stopPipe[0]; }

// Engines of the old protocol say nothing to "protover 2"; xboard waits as long.
constexpr long long oldProtocolWaitMs = 2000;
// An engine that sent done=0 needs longer to get going; this is its limit.
constexpr long long slowStartWaitMs = 60000;
constexpr long long pongWaitMs = 10000;
constexpr long long quitWaitMs = 1000;
// How often a game looks whether an engine has exited while a child of its
// holds its output open.
constexpr long long exitCheckMs = 250;

// The cast matters: tolower is undefined for a negative char, which a byte above 127 may be.
std::string lowercase(std::string text) {
    for (char& c : text) c = char(std::tolower((unsigned char)c));
    return text;
}

// "*" is left out, so an engine that sends it makes no claim.
bool isResult(const std::string& word) { return word == "1-0" || word == "0-1" || word == "1/2-1/2"; }

// "12." or "12": the move number of the old "12. ... e2e4" form.
bool isMoveNumber(const std::string& word) {
    size_t digits = 0;
    while (digits < word.size() && std::isdigit((unsigned char)word[digits])) ++digits;
    // Digits must come first, with at most one dot after them: "12" and "12." pass, "12..." and
    // "." do not.
    return digits > 0 && (digits == word.size() || (digits + 1 == word.size() && word.back() == '.'));
}

// The move of a line "move e2e4" or "12. ... e2e4", or "".
std::string moveOfLine(const std::vector<std::string>& words) {
    if (words.size() >= 2 && words[0] == "move") return words[1];
    if (words.size() >= 3 && isMoveNumber(words[0]) && words[1] == "...") return words[2];
    return "";
}

// A result line with the word in it, such as "0-1 {White resigns}", counts too. handleLine
// therefore has to ask this before isResult, or the line would be handled as a claim.
bool isResignation(const std::vector<std::string>& words, const std::string& line) {
    if (words.empty()) return false;
    if (words[0] == "resign") return true;
    if (words.size() >= 2 && words[1] == "resigns" &&
        (words[0] == "White" || words[0] == "Black" || words[0] == "computer"))
        return true;
    return isResult(words[0]) && lowercase(line).find("resign") != std::string::npos;
}

}  // namespace

void setUpMatchStop() {
    if (stopPipe[0] < 0 && pipe2(stopPipe, O_CLOEXEC | O_NONBLOCK) != 0) stopPipe[0] = stopPipe[1] = -1;
}

void requestMatchStop() {
    stopRequested = true;
    if (stopPipe[1] >= 0 && write(stopPipe[1], "s", 1) < 0) {
        // Full or gone: the games see the flag at their next wake-up.
    }
}

bool matchStopRequested() { return stopRequested; }

std::string seatDirectoryName(const MatchOptions& options, const SeatPlan& seat) {
    std::string name = seat.color == white ? "white-" : "black-";
    if (options.variant == Variant::bughouse) name = std::string(1, char('A' + seat.board)) + "-" + name;
    return name + options.engines[size_t(seat.player)].name;
}

// In force mode, so that no engine starts to think before its turn.
void ArenaGame::sendOpening(Seat& seat) {
    EngineProcess& e = seat.engine;
    const BoardState& bs = boards[seat.plan.board];
    e.send("force");
    const std::string hands = holdingText(bs.board);
    // In the FEN two plies share a move number: a ply sum of 1 or 2 gives 1, a sum of 3 or 4 gives
    // 2.
    if (e.features.setboard) {
        // The position alone: some engines keep their hands wrong through
        // captures made in force mode.
        e.send("setboard " + fenText(bs.board, (bs.board.ply + bs.plyOffset - 1) / 2 + 1));
        if (bughouse() && hands != "[] []") e.send("holding " + hands);
        seat.forced = bs.board.sideToMove != seat.plan.color;
        return;
    }
    // Without setboard the moves are played out. A bughouse engine hears of
    // its board's hands by "holding" when they change, as in play: before a
    // drop of a piece from the other board, after the drop, and at the end.
    std::string told = "[] []";
    // Sends the hands only when they differ from what the engine was last told, so callers may
    // call it freely. Its parameter hides the outer hands, which are those at the end of the
    // opening.
    auto tell = [&](const std::string& hands) {
        if (!bughouse() || hands == told) return;
        e.send("holding " + hands);
        told = hands;
    };
    for (size_t i = 0; i < bs.openingMoves.size(); ++i) {
        const BoardState::OpeningMove& o = bs.openingMoves[i];
        if (isDrop(o.move)) tell(o.holdingBefore);
        sendMove(seat, o.move, o.san);
        // The hands before the next move are the hands after this one. The last move has no next
        // one; the call after the loop covers it.
        if (isDrop(o.move) && i + 1 < bs.openingMoves.size()) tell(bs.openingMoves[i + 1].holdingBefore);
    }
    tell(hands);
    // With White to move after the opening, Black's seat is marked as forced and White's is not.
    seat.forced = bs.board.sideToMove != seat.plan.color;
}

bool ArenaGame::startEngines() {
    for (Seat& s : seats) {
        const std::string directory = plan.directory + "/" + seatDirectoryName(options, s.plan);
        for (const std::string& d : {plan.directory, directory}) {
            // An existing directory is fine: the game's own one is tried again for each seat.
            if (mkdir(d.c_str(), 0755) != 0 && errno != EEXIST) {
                outcome.fatal = "cannot make directory " + d + ": " + std::strerror(errno);
                return false;
            }
        }
        const std::string error =
            s.engine.start(options.engines[size_t(s.plan.player)].argv, directory, zeroMs);
        if (!error.empty()) {
            outcome.fatal = error;
            return false;
        }
    }
    // A second loop, so that no engine is spoken to until all of them have started.
    for (Seat& s : seats) {
        s.engine.send("xboard");
        s.engine.send("protover 2");
    }
    return true;
}

void ArenaGame::waitForFeatures() {
    const long long start = nowMs();
    while (phase != Phase::over) {
        long long wait = -1;
        const long long now = nowMs();
        for (Seat& s : seats) {
            if (s.engine.features.done || s.engine.outputEnded()) continue;
            // Worked out anew on each pass, because a done=0 that arrives meanwhile lifts the
            // engine's limit from 2000 to 60000 ms, both counted from the same start.
            const long long deadline = start + (s.engine.features.moreTime ? slowStartWaitMs : oldProtocolWaitMs);
            if (now < deadline) wait = std::max(wait, deadline - now);
        }
        // The wait is the longest time any unfinished engine has left; it stays -1 when all are
        // done, ended or past their limit.
        if (wait < 0) break;
        pollEngines(wait);
    }
    for (Seat& s : seats)
        if (!s.engine.features.answered) s.engine.note("no features: it gets the old protocol");
}

bool ArenaGame::checkVariants() {
    const std::string variant = variantName(options.variant);
    for (Seat& s : seats) {
        // Without setboard an opening is played out move by move, which cannot reach a position
        // given as a FEN.
        if (plan.opening && plan.opening->fromFen && !s.engine.features.setboard) {
            outcome.fatal = "engine " + s.name + " cannot take setboard, which the FEN openings of " +
                            options.openingsPath + " need";
            return false;
        }
        const std::string& offered = s.engine.features.variants;
        // An engine that names no variants is let through unchecked.
        if (offered.empty()) continue;
        // The added commas make whole names match: ",bughouse," is found in ",normal,bughouse,"
        // but "house" alone would not be.
        if (("," + offered + ",").find("," + variant + ",") == std::string::npos) {
            outcome.fatal = "engine " + s.name + " does not play " + variant + " (it offers " + offered + ")";
            return false;
        }
    }
    return true;
}

void ArenaGame::prepareEngines() {
    phase = Phase::preparing;
    for (Seat& s : seats) {
        EngineProcess& e = s.engine;
        // "new" comes first because it puts an engine back to normal chess, which would undo the
        // variant. The user's init lines follow the standard settings, so they can override them.
        e.send("new");
        e.send(std::string("variant ") + variantName(options.variant));
        if (e.features.name) e.send("name " + seatAt(s.plan.board, otherColor(s.plan.color)).name);
        if (bughouse()) e.send("partner " + partnerOf(s).name);
        e.send(levelCommand(options));
        e.send(options.ponder ? "hard" : "easy");
        for (const std::string& line : options.engines[size_t(s.plan.player)].init) e.send(line);
        if (plan.opening) sendOpening(s);
        // The ping goes last, so its pong means that all commands before it were read. Numbers
        // come from one counter for all seats and start at 1, which leaves 0 to mean that no pong
        // is awaited.
        if (e.features.ping) {
            s.pongAwaited = ++pingNumber;
            e.send("ping " + std::to_string(s.pongAwaited));
        }
    }
}

void ArenaGame::waitForPongs() {
    // One deadline for all seats together, not one for each.
    const long long deadline = nowMs() + pongWaitMs;
    while (phase != Phase::over) {
        const bool waiting = std::any_of(seats.begin(), seats.end(), [](const Seat& s) { return s.pongAwaited != 0; });
        const long long now = nowMs();
        if (!waiting || now >= deadline) break;
        pollEngines(deadline - now);
    }
    for (Seat& s : seats)
        if (s.pongAwaited) s.engine.note("no pong in time: the game starts without it");
}

void ArenaGame::finish() {
    for (Seat& s : seats) {
        // If the game never got as far as a result, the engine hears "quit" alone.
        if (phase == Phase::over && !s.engine.outputEnded()) {
            const std::string result = s.plan.board == boardA ? outcome.resultA : boardBResult(outcome.resultA);
            s.engine.send("result " + result + " {" + outcome.reason + "}");
        }
        s.engine.send("quit");
        s.engine.writePending();
        s.engine.closeInput();
    }
    // Taken once all engines have been told to quit, so that they shut down side by side within
    // the same second.
    const long long deadline = nowMs() + quitWaitMs;
    for (Seat& s : seats) {
        s.engine.reap(deadline);
        if (!s.engine.transcriptError().empty())
            outcome.writeErrors.push_back(s.name + ": " + s.engine.transcriptError());
    }
}

void ArenaGame::pollEngines(long long timeoutMs) {
    std::vector<pollfd> fds;
    std::vector<Seat*> owners;
    for (Seat& s : seats) {
        // An ended or flooding output is left out: poll would report it ready each time and the
        // loop would spin.
        if (!s.engine.outputEnded() && !s.engine.flooding()) {
            fds.push_back({s.engine.outputFd(), POLLIN, 0});
            owners.push_back(&s);
        }
        // Asked for only with text waiting, since an idle pipe is nearly always writable and would
        // wake poll at once.
        if (s.engine.inputPending()) {
            fds.push_back({s.engine.inputFd(), POLLOUT, 0});
            owners.push_back(&s);
        }
    }
    // Added last and without an owner, so that fds[i] and owners[i] still belong together in the
    // loop below.
    if (matchStopFd() >= 0) fds.push_back({matchStopFd(), POLLIN, 0});
    // A wait of 2000 ms is cut to 250, so the callers loop and work out their remaining time
    // again.
    const int ready = poll(fds.data(), fds.size(), int(std::min(timeoutMs, exitCheckMs)));
    if (matchStopRequested() && phase != Phase::over) endGame(boardA, aborted, "the match was stopped", "unterminated");
    arrivedMs = nowMs();
    // Each engine gets one bounded read a turn, whatever the others write.
    for (size_t i = 0; i < owners.size(); ++i) {
        Seat& s = *owners[i];
        if (fds[i].events == POLLOUT) {
            if (fds[i].revents) s.engine.writePending();
            continue;
        }
        // An engine with nothing to read is asked whether it has exited; if it has not, its turn
        // is over.
        if (ready > 0 && fds[i].revents) s.engine.readOutput();
        else if (!s.engine.endOutputIfExited()) continue;
        std::string line;
        while (!s.engine.flooding() && s.engine.nextLine(line)) handleLine(s, line);
        // endSeen is shared by the flood and the end of output, so an engine is noted and punished
        // for just one of them.
        if (s.engine.flooding() && !s.endSeen) {
            s.endSeen = true;
            s.engine.note("it floods its output: no more of it is read");
            if (phase != Phase::over) lose(s, "'s engine floods its output", "rules infraction", Fault::protocol);
            continue;
        }
        // Looked at after the lines are handled, so a move or resignation sent just before the
        // exit still counts first.
        if (s.engine.outputEnded() && !s.endSeen) {
            s.endSeen = true;
            const std::string how = s.engine.endText();
            s.engine.note("its output ended: it " + how);
            if (phase != Phase::over) lose(s, "'s engine " + how, "abandoned", Fault::protocol);
        }
    }
}

void ArenaGame::handleLine(Seat& seat, const std::string& line) {
    const std::vector<std::string> words = wordsOf(line);
    if (words.empty() || phase == Phase::over) return;
    if (words[0] == "feature") {
        seat.engine.takeFeatures(line);
        return;
    }
    // Start-up banners and other chatter end here.
    if (phase == Phase::starting) return;
    if (words[0] == "pong") {
        // A pong with another number is ignored and the wait goes on.
        if (words.size() >= 2 && words[1] == std::to_string(seat.pongAwaited)) seat.pongAwaited = 0;
        return;
    }
    const std::string move = moveOfLine(words);
    if (!move.empty()) {
        handleEngineMove(seat, move);
    } else if (isResignation(words, line)) {
        lose(seat, " resigns", "normal", Fault::none);
    } else if (isResult(words[0])) {
        handleClaim(seat, words[0], line);
    } else if (words[0] == "tellics" || words[0] == "tellicsnoalias") {
        handleTellics(seat, words, line);
    } else if (lowercase(line).compare(0, 12, "illegal move") == 0 && words.back() == seat.lastMoveSent &&
               phase == Phase::playing) {
        // Reached only if the line ends with the very move sent last, as in "Illegal move: e2e4";
        // a complaint about an older move is ignored.
        lose(seat, " rejects the legal move " + seat.lastMoveSent, "rules infraction", Fault::protocol);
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

void ArenaGame::sendMove(Seat& seat, Move m, const std::string& san) {
    char text[8];
    // The fifth character is the promotion piece or the end of the text: "e7e8Q" becomes "e7e8q",
    // while "e2e4" has the terminator there and stays.
    moveToText(m, text);
    // Promotions go in small letters, as xboard sends them.
    if (text[4]) text[4] = char(std::tolower((unsigned char)text[4]));
    // Kept without the "usermove " prefix, because handleLine compares it with the last word of
    // the engine's complaint.
    seat.lastMoveSent = seat.engine.features.san ? san : text;
    seat.engine.send((seat.engine.features.usermove ? "usermove " : "") + seat.lastMoveSent);
}

void ArenaGame::sendHoldings(int board, const std::string& acquired) {
    const std::string line = "holding " + holdingText(boards[board].board) + (acquired.empty() ? "" : " " + acquired);
    for (Color c : {white, black}) seatAt(board, c).engine.send(line);
}
