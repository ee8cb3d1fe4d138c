#include "arena/game.h"

#include <poll.h>
#include <sys/stat.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <cstdlib>
#include <memory>
#include <sstream>

#include "arena/engine.h"
#include "io/io.h"
#include "movegen/movegen.h"
#include "notation/notation.h"

namespace {

// Engines of the old protocol say nothing to "protover 2"; xboard waits as long.
constexpr long long oldProtocolWaitMs = 2000;
// An engine that sent done=0 needs longer to get going; this is its limit.
constexpr long long slowStartWaitMs = 60000;
constexpr long long pongWaitMs = 10000;
constexpr long long quitWaitMs = 1000;
// How often a game looks whether an engine has exited while a child of its
// holds its output open.
constexpr long long exitCheckMs = 250;

enum class Phase { starting, preparing, playing, over };

std::atomic<bool> stopRequested{false};
// Readable once a stop is requested, so that every game's poll wakes.
int stopPipe[2] = {-1, -1};

// endGame's winner when there is none.
constexpr int drawn = -1;
constexpr int aborted = -2;

const char* colorWord(Color c) { return c == white ? "White" : "Black"; }

std::vector<std::string> wordsOf(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    std::string w;
    while (in >> w) words.push_back(w);
    return words;
}

std::string lowercase(std::string text) {
    for (char& c : text) c = char(std::tolower((unsigned char)c));
    return text;
}

bool isResult(const std::string& word) { return word == "1-0" || word == "0-1" || word == "1/2-1/2"; }

// "12." or "12": the move number of the old "12. ... e2e4" form.
bool isMoveNumber(const std::string& word) {
    size_t digits = 0;
    while (digits < word.size() && std::isdigit((unsigned char)word[digits])) ++digits;
    return digits > 0 && (digits == word.size() || (digits + 1 == word.size() && word.back() == '.'));
}

// The move of a line "move e2e4" or "12. ... e2e4", or "".
std::string moveOfLine(const std::vector<std::string>& words) {
    if (words.size() >= 2 && words[0] == "move") return words[1];
    if (words.size() >= 3 && isMoveNumber(words[0]) && words[1] == "...") return words[2];
    return "";
}

bool isResignation(const std::vector<std::string>& words, const std::string& line) {
    if (words.empty()) return false;
    if (words[0] == "resign") return true;
    if (words.size() >= 2 && words[1] == "resigns" &&
        (words[0] == "White" || words[0] == "Black" || words[0] == "computer"))
        return true;
    return isResult(words[0]) && lowercase(line).find("resign") != std::string::npos;
}

// "level" wants the base as minutes or minutes:seconds and the increment in seconds.
std::string levelCommand(const MatchOptions& o) {
    const long long seconds = std::max(1LL, (o.baseMs + 500) / 1000);
    std::string base = std::to_string(seconds / 60);
    if (seconds % 60) base += (seconds % 60 < 10 ? ":0" : ":") + std::to_string(seconds % 60);
    return "level 0 " + base + " " + std::to_string((o.incrementMs + 500) / 1000);
}

struct Seat {
    SeatPlan plan;
    std::string name;
    EngineProcess engine;
    std::string lastMoveSent;  // so that its "Illegal move" about it is recognised
    int pongAwaited = 0;
    bool forced = false;  // set up in force mode, it waits for a move and "go"
    bool askedAbort = false;
    bool endSeen = false;
};

struct BoardState {
    Board board;
    long long clockMs[2] = {0, 0};
    long long turnStartMs = 0;
    int seatOf[2] = {-1, -1};
    int plyOffset = 0;  // plies before the first of the board's history, from a FEN
    std::vector<std::pair<Move, std::string>> openingMoves;  // with their SAN
};

class Game {
public:
    Game(const MatchOptions& o, const GamePlan& p, GameRecord& r) : options(o), plan(p), record(r) {}
    GameOutcome run();

private:
    bool bughouse() const { return options.variant == Variant::bughouse; }
    std::string boardSuffix(int board) const;
    Seat& seatAt(int board, Color c) { return seats[size_t(boards[board].seatOf[c])]; }
    Seat& partnerOf(const Seat& s) { return seatAt(1 - s.plan.board, otherColor(s.plan.color)); }

    void setUpOpening();
    void sendOpening(Seat& seat);
    bool startEngines();
    void waitForFeatures();
    bool checkVariants();
    void prepareEngines();
    void waitForPongs();
    void startClocks();
    void play();
    void finish();

    void pollEngines(long long timeoutMs);
    void handleLine(Seat& seat, const std::string& line);
    void handleTellics(Seat& seat, const std::vector<std::string>& words, const std::string& line);
    void handleClaim(Seat& seat, const std::string& result, const std::string& line);
    void handleEngineMove(Seat& seat, const std::string& text);
    void sendClocks(Seat& seat);
    void sendMove(Seat& seat, Move m, const std::string& san);
    void sendHoldings(int board, const std::string& acquired);
    void checkFlags();

    // Ends the game: the board's winner (a colour, drawn or aborted), and why.
    void endGame(int board, int winner, const std::string& reason, const char* termination, int faultSeat = -1,
                 Fault fault = Fault::none);
    // The seat's side loses; what follows the colour word: " resigns", "'s engine exited".
    void lose(Seat& seat, const std::string& what, const char* termination, Fault fault);
    int seatIndex(const Seat& seat) const { return int(&seat - seats.data()); }

    const MatchOptions& options;
    const GamePlan& plan;
    GameRecord& record;
    // When the lines being handled reached the arena: an engine's time is
    // what it took, not how long the arena was busy with the others.
    long long arrivedMs = 0;
    std::vector<Seat> seats;
    BoardState boards[2];
    Phase phase = Phase::starting;
    GameOutcome outcome;
    long long zeroMs = 0;
    int pingNumber = 0;
};

std::string Game::boardSuffix(int board) const {
    return bughouse() ? std::string(" on board ") + char('A' + board) : "";
}

GameOutcome Game::run() {
    zeroMs = nowMs();
    seats = std::vector<Seat>(plan.seats.size());
    for (size_t i = 0; i < seats.size(); ++i) {
        seats[i].plan = plan.seats[i];
        seats[i].name = options.engines[size_t(plan.seats[i].player)].name;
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
    finish();
    return outcome;
}

// The opening's moves are played and recorded as if made at the start,
// with full clocks.
void Game::setUpOpening() {
    const Opening& opening = *plan.opening;
    // The records count the moves on from the FEN's move number.
    const std::vector<std::string> fields = wordsOf(opening.fen);
    const int fullMove = fields.size() >= 6 ? std::max(1, std::atoi(fields[5].c_str())) : 1;
    for (int b = 0; b < (bughouse() ? 2 : 1); ++b) {
        BoardState& bs = boards[b];
        if (opening.fromFen) setUpPosition(bs.board, opening.setup);
        bs.plyOffset = 2 * (std::min(fullMove, 10000) - 1) + (bs.board.sideToMove == black ? 1 : 0);
    }
    for (int b = 0; b < (bughouse() ? 2 : 1); ++b) {
        BoardState& bs = boards[b];
        Board& board = bs.board;
        for (const std::string& text : opening.moves[b]) {
            const Move m = textToMove(board, text.c_str());
            const Color c = board.sideToMove;
            const RecordedMove entry{b, c, (board.ply + bs.plyOffset + 1) / 2, sanText(board, m), options.baseMs,
                                     handsText(board)};
            bs.openingMoves.emplace_back(m, entry.san);
            playArenaMove(board, m, bughouse() ? &boards[1 - b].board : nullptr);
            record.moves.push_back(entry);
        }
    }
}

// In force mode, so that no engine starts to think before its turn.
void Game::sendOpening(Seat& seat) {
    EngineProcess& e = seat.engine;
    const BoardState& bs = boards[seat.plan.board];
    e.send("force");
    if (plan.opening->fromFen) e.send("setboard " + plan.opening->fen);
    for (const auto& [m, san] : bs.openingMoves) sendMove(seat, m, san);
    if (bughouse()) e.send("holding " + holdingText(bs.board));
    seat.forced = bs.board.sideToMove != seat.plan.color;
}

bool Game::startEngines() {
    for (Seat& s : seats) {
        const std::string directory = plan.directory + "/" + seatDirectoryName(options, s.plan);
        for (const std::string& d : {plan.directory, directory}) {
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
    for (Seat& s : seats) {
        s.engine.send("xboard");
        s.engine.send("protover 2");
    }
    return true;
}

void Game::waitForFeatures() {
    const long long start = nowMs();
    while (phase != Phase::over) {
        long long wait = -1;
        const long long now = nowMs();
        for (Seat& s : seats) {
            if (s.engine.features.done || s.engine.outputEnded()) continue;
            const long long deadline = start + (s.engine.features.moreTime ? slowStartWaitMs : oldProtocolWaitMs);
            if (now < deadline) wait = std::max(wait, deadline - now);
        }
        if (wait < 0) break;
        pollEngines(wait);
    }
    for (Seat& s : seats)
        if (!s.engine.features.answered) s.engine.note("no features: it gets the old protocol");
}

bool Game::checkVariants() {
    const std::string variant = variantName(options.variant);
    for (Seat& s : seats) {
        if (plan.opening && plan.opening->fromFen && !s.engine.features.setboard) {
            outcome.fatal = "engine " + s.name + " cannot take setboard, which the FEN openings of " +
                            options.openingsPath + " need";
            return false;
        }
        const std::string& offered = s.engine.features.variants;
        if (offered.empty()) continue;
        if (("," + offered + ",").find("," + variant + ",") == std::string::npos) {
            outcome.fatal = "engine " + s.name + " does not play " + variant + " (it offers " + offered + ")";
            return false;
        }
    }
    return true;
}

void Game::prepareEngines() {
    phase = Phase::preparing;
    for (Seat& s : seats) {
        EngineProcess& e = s.engine;
        e.send("new");
        e.send(std::string("variant ") + variantName(options.variant));
        if (e.features.name) e.send("name " + seatAt(s.plan.board, otherColor(s.plan.color)).name);
        if (bughouse()) e.send("partner " + partnerOf(s).name);
        e.send(levelCommand(options));
        e.send(options.ponder ? "hard" : "easy");
        for (const std::string& line : options.engines[size_t(s.plan.player)].init) e.send(line);
        if (plan.opening) sendOpening(s);
        if (e.features.ping) {
            s.pongAwaited = ++pingNumber;
            e.send("ping " + std::to_string(s.pongAwaited));
        }
    }
}

void Game::waitForPongs() {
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

void Game::startClocks() {
    phase = Phase::playing;
    for (int b = 0; b < (bughouse() ? 2 : 1); ++b) {
        BoardState& bs = boards[b];
        bs.clockMs[white] = bs.clockMs[black] = options.baseMs;
        Seat& first = seatAt(b, bs.board.sideToMove);
        sendClocks(first);
        first.engine.send("go");
        bs.turnStartMs = nowMs();
    }
}

void Game::play() {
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

void Game::checkFlags() {
    const long long now = nowMs();
    for (int b = 0; b < (bughouse() ? 2 : 1) && phase != Phase::over; ++b) {
        const BoardState& bs = boards[b];
        const Color mover = bs.board.sideToMove;
        if (now - bs.turnStartMs >= bs.clockMs[mover]) lose(seatAt(b, mover), " loses on time", "time forfeit", Fault::time);
    }
}

void Game::finish() {
    for (Seat& s : seats) {
        if (phase == Phase::over && !s.engine.outputEnded()) {
            const std::string result = s.plan.board == boardA ? outcome.resultA : boardBResult(outcome.resultA);
            s.engine.send("result " + result + " {" + outcome.reason + "}");
        }
        s.engine.send("quit");
        s.engine.writePending();
        s.engine.closeInput();
    }
    const long long deadline = nowMs() + quitWaitMs;
    for (Seat& s : seats) {
        s.engine.reap(deadline);
        if (!s.engine.transcriptError().empty())
            outcome.writeErrors.push_back(s.name + ": " + s.engine.transcriptError());
    }
}

void Game::pollEngines(long long timeoutMs) {
    std::vector<pollfd> fds;
    std::vector<Seat*> owners;
    for (Seat& s : seats) {
        if (!s.engine.outputEnded() && !s.engine.flooding()) {
            fds.push_back({s.engine.outputFd(), POLLIN, 0});
            owners.push_back(&s);
        }
        if (s.engine.inputPending()) {
            fds.push_back({s.engine.inputFd(), POLLOUT, 0});
            owners.push_back(&s);
        }
    }
    if (stopPipe[0] >= 0) fds.push_back({stopPipe[0], POLLIN, 0});
    const int ready = poll(fds.data(), fds.size(), int(std::min(timeoutMs, exitCheckMs)));
    if (stopRequested && phase != Phase::over) endGame(boardA, aborted, "the match was stopped", "unterminated");
    arrivedMs = nowMs();
    // Each engine gets one bounded read a turn, whatever the others write.
    for (size_t i = 0; i < owners.size(); ++i) {
        Seat& s = *owners[i];
        if (fds[i].events == POLLOUT) {
            if (fds[i].revents) s.engine.writePending();
            continue;
        }
        if (ready > 0 && fds[i].revents) s.engine.readOutput();
        else if (!s.engine.endOutputIfExited()) continue;
        std::string line;
        while (!s.engine.flooding() && s.engine.nextLine(line)) handleLine(s, line);
        if (s.engine.flooding() && !s.endSeen) {
            s.endSeen = true;
            s.engine.note("it floods its output: no more of it is read");
            if (phase != Phase::over) lose(s, "'s engine floods its output", "rules infraction", Fault::protocol);
            continue;
        }
        if (s.engine.outputEnded() && !s.endSeen) {
            s.endSeen = true;
            const std::string how = s.engine.endText();
            s.engine.note("its output ended: it " + how);
            if (phase != Phase::over) lose(s, "'s engine " + how, "abandoned", Fault::protocol);
        }
    }
}

void Game::handleLine(Seat& seat, const std::string& line) {
    const std::vector<std::string> words = wordsOf(line);
    if (words.empty() || phase == Phase::over) return;
    if (words[0] == "feature") {
        seat.engine.takeFeatures(line);
        return;
    }
    if (phase == Phase::starting) return;
    if (words[0] == "pong") {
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
        lose(seat, " rejects the legal move " + seat.lastMoveSent, "rules infraction", Fault::protocol);
    }
}

void Game::handleTellics(Seat& seat, const std::vector<std::string>& words, const std::string& line) {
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

void Game::handleClaim(Seat& seat, const std::string& result, const std::string& line) {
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

void Game::handleEngineMove(Seat& seat, const std::string& text) {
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

void Game::sendClocks(Seat& seat) {
    if (!seat.engine.features.time) return;
    const BoardState& bs = boards[seat.plan.board];
    auto centiseconds = [](long long ms) { return std::to_string(std::max(0LL, ms / 10)); };
    seat.engine.send("time " + centiseconds(bs.clockMs[seat.plan.color]));
    seat.engine.send("otim " + centiseconds(bs.clockMs[otherColor(seat.plan.color)]));
}

void Game::sendMove(Seat& seat, Move m, const std::string& san) {
    char text[8];
    moveToText(m, text);
    // Promotions go in small letters, as xboard sends them.
    if (text[4]) text[4] = char(std::tolower((unsigned char)text[4]));
    seat.lastMoveSent = seat.engine.features.san ? san : text;
    seat.engine.send((seat.engine.features.usermove ? "usermove " : "") + seat.lastMoveSent);
}

void Game::sendHoldings(int board, const std::string& acquired) {
    const std::string line = "holding " + holdingText(boards[board].board) + (acquired.empty() ? "" : " " + acquired);
    for (Color c : {white, black}) seatAt(board, c).engine.send(line);
}

void Game::lose(Seat& seat, const std::string& what, const char* termination, Fault fault) {
    const Color c = seat.plan.color;
    const std::string reason = colorWord(c) + what + boardSuffix(seat.plan.board);
    endGame(seat.plan.board, otherColor(c), reason, termination, seatIndex(seat), fault);
}

void Game::endGame(int board, int winner, const std::string& reason, const char* termination, int faultSeat,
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

}  // namespace

std::string seatDirectoryName(const MatchOptions& options, const SeatPlan& seat) {
    std::string name = seat.color == white ? "white-" : "black-";
    if (options.variant == Variant::bughouse) name = std::string(1, char('A' + seat.board)) + "-" + name;
    return name + options.engines[size_t(seat.player)].name;
}

std::string boardBResult(const std::string& resultA) {
    if (resultA == "1-0") return "0-1";
    if (resultA == "0-1") return "1-0";
    return resultA;
}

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

GameOutcome playGame(const MatchOptions& options, const GamePlan& plan, GameRecord& record) {
    // Two boards with their histories: too big for a thread's stack.
    auto game = std::make_unique<Game>(options, plan, record);
    return game->run();
}
