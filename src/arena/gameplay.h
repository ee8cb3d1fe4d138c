// The parts of one game that its files share: the seats, the boards with
// their clocks, and the game itself, whose work is split by concern into
// files that call downwards only, from the top: game.cpp its course from
// start to end, gameio.cpp the talk with the engines, clocks.cpp the
// clocks, rulings.cpp the referee's decisions.
#pragma once

#include <string>
#include <vector>

#include "arena/engine.h"
#include "arena/game.h"

enum class Phase { starting, preparing, playing, over };

// endGame's winner when there is none.
constexpr int drawn = -1;
constexpr int aborted = -2;

// "level" for the match's time control.
std::string levelCommand(const MatchOptions& o);

// The word that starts a side's reason: "White mates", "Black resigns".
inline const char* colorWord(Color c) { return c == white ? "White" : "Black"; }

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
    struct OpeningMove {
        Move move;
        std::string san;
        std::string holdingBefore;  // the hands as "holding" sends them, before the move
    };
    std::vector<OpeningMove> openingMoves;
};

class ArenaGame {
public:
    ArenaGame(const MatchOptions& o, const GamePlan& p, GameRecord& r) : options(o), plan(p), record(r) {}
    GameOutcome run();

private:
    bool bughouse() const { return options.variant == Variant::bughouse; }
    Seat& seatAt(int board, Color c) { return seats[size_t(boards[board].seatOf[c])]; }
    Seat& partnerOf(const Seat& s) { return seatAt(1 - s.plan.board, otherColor(s.plan.color)); }

    // game.cpp
    void setUpOpening();
    void play();

    // gameio.cpp
    void sendOpening(Seat& seat);
    bool startEngines();
    void waitForFeatures();
    bool checkVariants();
    void prepareEngines();
    void waitForPongs();
    void finish();
    void pollEngines(long long timeoutMs);
    void handleLine(Seat& seat, const std::string& line);
    void handleEngineMove(Seat& seat, const std::string& text);
    void sendMove(Seat& seat, Move m, const std::string& san);
    void sendHoldings(int board, const std::string& acquired);

    // clocks.cpp
    void startClocks();
    void checkFlags();
    void sendClocks(Seat& seat);

    // rulings.cpp
    // " on board A" in bughouse, "" in crazyhouse: the end of a reason.
    std::string boardSuffix(int board) const;
    void handleTellics(Seat& seat, const std::vector<std::string>& words, const std::string& line);
    void handleClaim(Seat& seat, const std::string& result, const std::string& line);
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
