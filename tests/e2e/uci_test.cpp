// UCI end to end: a session whose first command is "uci", through pipes to
// the real binary, with only UCI's lines on standard output.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support/engine_process.h"

namespace {

using Lines = std::vector<std::string>;

// Limits the wait for one line, not for a whole reply: until passes it anew to each readLine, so a
// search that keeps printing may run longer than this.
constexpr int replyTimeoutMs = 20000;

// Searching backwards from position 0 leaves index 0 as the one place a match can start, so the
// prefix is not found further along the line.
bool startsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

// The newline ending the last line adds no empty entry, so back() is the last real line and size()
// - 2 the one before it. Empty text gives no lines.
Lines linesOf(const std::string& text) {
    Lines lines;
    std::stringstream stream(text);
    for (std::string line; std::getline(stream, line);) lines.push_back(line);
    return lines;
}

// Every line is one that UCI defines for an engine.
void expectOnlyUciLines(const std::string& out) {
    // Kinds that carry arguments end in a space, so a bare "bestmove" or "info" matches none of
    // them.
    static const char* const kinds[] = {"id name ", "id author ", "option name ", "uciok", "readyok",
                                        "bestmove ", "info "};
    for (const std::string& line : linesOf(out)) {
        bool known = false;
        for (const char* kind : kinds) known = known || startsWith(line, kind);
        // A non-fatal check, so one run reports each stray line instead of stopping at the first.
        EXPECT_TRUE(known) << "not a UCI line: \"" << line << "\" in\n" << out;
    }
}

// A session past its handshake.
class UciSession {
public:
    // Waiting for uciok here takes the handshake's lines out of the way, so the first until or
    // infoStringsOf of a test reads replies to its own commands.
    explicit UciSession(const EngineOptions& options = sessionOptions()) : engine(options) {
        send("uci");
        await("uciok");
    }
    // Every test that uses a session gets these checks at its end, even when an ASSERT leaves the
    // test early. They must be EXPECTs, because gtest's fatal assertions cannot be used in a
    // destructor.
    ~UciSession() {
        engine.send("quit");
        EXPECT_EQ(engine.finish(), 0);
        expectOnlyUciLines(engine.transcript);
    }

    // Static because the constructor's default argument calls it before there is an object. Input
    // stays open since a session sends its commands one by one, after the engine has started.
    static EngineOptions sessionOptions() {
        EngineOptions options;
        options.closeInput = false;
        return options;
    }

    void send(const std::string& line) { engine.send(line); }

    // The lines up to and with the first that starts with the prefix.
    Lines until(const std::string& prefix) {
        Lines lines;
        std::string line;
        while (engine.readLine(line, replyTimeoutMs)) {
            lines.push_back(line);
            if (startsWith(line, prefix)) return lines;
        }
        ADD_FAILURE() << "nothing starting with \"" << prefix << "\" in\n" << engine.transcript;
        return lines;
    }
    std::string await(const std::string& prefix) {
        const Lines lines = until(prefix);
        return lines.empty() ? "" : lines.back();
    }
    // The info strings a command leaves, up to the readyok after it.
    Lines infoStringsOf(const std::string& line) {
        send(line);
        send("isready");
        Lines strings;
        for (const std::string& reply : until("readyok"))
            if (startsWith(reply, "info string ")) strings.push_back(reply);
        return strings;
    }
    // The move is legal in the position ("position ... [moves ...]"): the
    // position with the move appended is taken without complaint.
    bool isLegalIn(const std::string& position, const std::string& move) {
        const bool hasMoves = position.find(" moves ") != std::string::npos;
        return infoStringsOf(position + (hasMoves ? " " : " moves ") + move).empty();
    }
    // The move of "bestmove MOVE [ponder MOVE]".
    std::string bestMove(const std::string& go, Lines* lines = nullptr) {
        send(go);
        const Lines got = until("bestmove ");
        if (lines) *lines = got;
        if (got.empty()) return "";
        std::istringstream words(got.back());
        std::string word, move;
        words >> word >> move;
        return move;
    }

    // Public so that tests can print the transcript on failure and call waitForPrefix with a time
    // limit of their own.
    EngineSession engine;
};

// The last info line with a score before the bestmove.
std::string lastScoredInfo(const Lines& lines) {
    // Each match overwrites the one before, so the deepest report printed last wins. Info strings
    // and depth lines without a score are passed over, and the result is empty if no line
    // qualifies.
    std::string last;
    for (const std::string& line : lines)
        if (startsWith(line, "info depth ") && line.find(" score ") != std::string::npos) last = line;
    return last;
}

// The spaces on both sides make the word match whole. The offset skips the word and both spaces:
// for " nodes 1234 nps" it is 5 + 2 = 7 past the match, and stoll stops at the space after 1234.
// Gives -1 when the word is not there.
long long numberAfter(const std::string& line, const std::string& word) {
    const size_t at = line.find(" " + word + " ");
    if (at == std::string::npos) return -1;
    return std::stoll(line.substr(at + word.size() + 2));
}

}  // namespace

TEST(Uci, TheHandshakeComesFirstWithTheOptionsAndNothingElse) {
    EngineOptions options;
    // The settings file works as ever: its values show as the defaults, its
    // replies go to the log only.
    options.files = {{"kv-4b.Brisk08.ini", "nullreduct 3\nnotacommand\n"}};
    const EngineRun run = runEngine({"uci", "isready", "quit"}, options);
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    const Lines lines = linesOf(run.out);
    // Fatal, because the indexing below needs these lines: two id lines, uciok and readyok make
    // four at the least.
    ASSERT_GE(lines.size(), 4u) << run.out;
    EXPECT_EQ(lines[0], "id name Korvalein 4b.Brisk08");
    EXPECT_TRUE(startsWith(lines[1], "id author ")) << lines[1];
    EXPECT_EQ(lines[lines.size() - 2], "uciok");
    EXPECT_EQ(lines.back(), "readyok");
    for (const char* option : {
             "option name UCI_Variant type combo default crazyhouse var crazyhouse var bughouse",
             "option name Hash type spin default 16 min 16 max 131072",
             "option name Threads type spin default 1 min 1 max 64",
             "option name Search type combo default modern var modern var classic",
             "option name Ponder type check default false",
             "option name Move Overhead type spin default 30 min 0 max 5000",
             "option name UCI_AnalyseMode type check default false",
             "option name Clear Hash type button",
             "option name nullreduct type spin default 3 min 0 max 4",
             "option name defactor type spin default 3 min 0 max 20",
         })
        EXPECT_NE(std::find(lines.begin(), lines.end(), option), lines.end()) << option << " missing in\n" << run.out;
    expectOnlyUciLines(run.out);
    // The bad settings line must be reported, but only here: the check above would fail had its
    // reply reached standard output.
    const std::string log = run.file("kv-4b.Brisk08.txt");
    EXPECT_NE(log.find(" Korvalein 4b.Brisk08 "), std::string::npos) << log;
    EXPECT_NE(log.find("Illegal move: notacommand"), std::string::npos) << log;
    EXPECT_NE(log.find("< uci\n"), std::string::npos) << log;
}

TEST(Uci, OptionsAreSetOrRefusedWithAReason) {
    UciSession uci;
    struct Case {
        const char* line;
        bool refused;
    };
    // The order matters, as all cases share one session. Each refused value comes after an
    // accepted one for Hash, nullreduct, Ponder and Search, so the handshake below can show that
    // the refusal left the earlier value standing.
    const Case cases[] = {
        {"setoption name Hash value 32", false},
        {"setoption name move overhead value 50", false},  // names are case-blind
        {"setoption name nullreduct value 1", false},
        {"setoption name Ponder value true", false},
        {"setoption name UCI_AnalyseMode value false", false},
        {"setoption name Clear Hash", false},
        {"setoption name Threads value 1", false},
        {"setoption name Search value classic", false},
        {"setoption name Search value fast", true},
        {"setoption name Hash value 8", true},
        {"setoption name Hash value lots", true},
        {"setoption name Threads value 2", false},
        {"setoption name Threads value 65", true},
        {"setoption name nullreduct value 9", true},
        {"setoption name Ponder value maybe", true},
        {"setoption name UCI_Variant value chess", true},
        {"setoption name NoSuchOption value 1", true},
        {"setoption value 3", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const Lines strings = uci.infoStringsOf(c.line);
        // An accepted option is silent, and a refused one gives exactly one info string with the
        // reason.
        EXPECT_EQ(strings.size(), c.refused ? 1u : 0u) << uci.engine.transcript;
    }
    // A second "uci" lists the options again with their current values as defaults, which makes
    // the settings readable: Hash must show 32, not the refused 8, and nullreduct 1, not 9.
    uci.send("uci");
    const Lines handshake = uci.until("uciok");
    for (const char* option : {"option name Hash type spin default 32 min 16 max 131072",
                               "option name Move Overhead type spin default 50 min 0 max 5000",
                               "option name nullreduct type spin default 1 min 0 max 4",
                               "option name Ponder type check default true",
                               "option name Search type combo default classic var modern var classic"})
        EXPECT_NE(std::find(handshake.begin(), handshake.end(), option), handshake.end()) << option;
}

// Each position is checked by the move it makes legal: a search confined to
// it answers with it. After a refused position nothing is searched: the
// answer is the null move.
TEST(Uci, PositionsWithHandsPromotedPiecesAndEitherVariant) {
    struct Case {
        const char* variant;
        const char* position;
        const char* legalThere;  // nullptr: the position is refused
    };
    const Case cases[] = {
        // A capture puts the piece in the capturer's hand in crazyhouse ...
        {"crazyhouse", "position startpos moves e2e4 d7d5 e4d5 d8d5 P@e4", "d5e4"},
        // ... and sends it to the partner's board in bughouse.
        {"bughouse", "position startpos moves e2e4 d7d5 e4d5 d8d5 P@e4", nullptr},
        {"crazyhouse", "position fen 4k3/8/8/8/8/8/8/4K3[Qn] w - - 0 1", "Q@e7"},
        {"crazyhouse", "position fen 4k3/8/8/8/8/8/8/4K3/Qn b - - 0 1 moves N@c2", "e1d2"},
        {"bughouse", "position fen 4k3/8/8/8/8/8/8/4K3[Qn] b - - 0 1 moves N@c2 e1d2", "e8d7"},
        // A promoted queen goes back to the hand as a pawn.
        {"crazyhouse", "position fen 4k3/8/4p3/3Q~4/8/8/8/4K3 b - - 0 1 moves e6d5 e1e2 P@a3", "e2d2"},
        {"crazyhouse", "position fen 4k3/8/4p3/3Q~4/8/8/8/4K3 b - - 0 1 moves e6d5 e1e2 Q@a3", nullptr},
        {"crazyhouse", "position fen 4k3/8/4p3/3Q4/8/8/8/4K3 b - - 0 1 moves e6d5 e1e2 Q@a3", "e2d2"},
        // Promotions in UCI's lower case; castling as the king's step.
        {"crazyhouse", "position fen 4k3/1P6/8/8/8/8/8/R3K3 w Q - 0 1 moves b7b8n e8e7 e1c1", "e7e6"},
        {"crazyhouse", "position fen 4k3/1P6/8/8/8/8/8/R3K3 w Q - 0 1 moves b7b8", nullptr},
    };
    UciSession uci;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.variant) + ": " + c.position);
        EXPECT_TRUE(uci.infoStringsOf(std::string("setoption name UCI_Variant value ") + c.variant).empty());
        uci.send("position startpos");
        const Lines strings = uci.infoStringsOf(c.position);
        EXPECT_EQ(strings.size(), c.legalThere ? 0u : 1u) << uci.engine.transcript;
        const std::string probe = c.legalThere ? c.legalThere : "e2e4";
        EXPECT_EQ(uci.bestMove("go depth 1 searchmoves " + probe), c.legalThere ? probe : "0000");
    }
}

TEST(Uci, EveryGoFormAnswersWithALegalMove) {
    struct Case {
        const char* position;  // ends with its moves, if any
        const char* go;
        const char* lastInfoHas;  // in the last info line with a score
        long long maxNodes;       // 0: any
        bool bughouse = false;
    };
    const Case cases[] = {
        {"position startpos moves e2e4 e7e5", "go wtime 3000 btime 3000 winc 100 binc 100", " score ", 0},
        {"position startpos moves e2e4", "go wtime 60000 btime 2000 movestogo 5", " score ", 0},
        {"position startpos", "go movetime 200", " score ", 0},
        {"position startpos moves g1f3", "go depth 4", "info depth 4 ", 0},
        {"position startpos moves e2e4 d7d5 e4d5 d8d5", "go nodes 20000", " score ", 40000},
        {"position fen 4k3/8/4K3/8/8/8/8/8[R] w - - 0 1", "go mate 1", " score mate 1 ", 0},
        {"position fen 4k3/8/4K3/8/8/8/8/8[R] w - - 0 1", "go mate 4", " score mate 1 ", 0},
        {"position startpos", "go searchmoves b1c3 g1f3 depth 3", " pv ", 0},
        // Bughouse: the captured queen went to the partner's board.
        {"position startpos moves e2e4 d7d5 e4d5 d8d5 b1c3 d5a5", "go wtime 2000 btime 2000", " score ", 0, true},
    };
    UciSession uci;
    for (const char* search : {"modern", "classic"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(search) + ": " + c.go);
            uci.send(std::string("setoption name Search value ") + search);
            uci.send(std::string("setoption name UCI_Variant value ") + (c.bughouse ? "bughouse" : "crazyhouse"));
            // Each on empty tables, so that nothing an earlier case found decides.
            uci.send("ucinewgame");
            uci.send(c.position);
            Lines lines;
            const std::string move = uci.bestMove(c.go, &lines);
            EXPECT_TRUE(uci.isLegalIn(c.position, move)) << move;
            if (std::string(c.go).find("searchmoves") != std::string::npos) {
                EXPECT_TRUE(move == "b1c3" || move == "g1f3") << move;
            }
            const std::string info = lastScoredInfo(lines);
            EXPECT_NE(info.find(c.lastInfoHas), std::string::npos) << info << "\n" << uci.engine.transcript;
            if (c.maxNodes) {
                EXPECT_LT(numberAfter(info, "nodes"), c.maxNodes) << info;
            }
        }
    }
    // Without a limit the search goes on until told to stop.
    uci.send("go");
    uci.send("isready");
    for (const std::string& line : uci.until("readyok")) EXPECT_FALSE(startsWith(line, "bestmove")) << line;
    uci.send("stop");
    uci.await("bestmove ");
}

TEST(Uci, ADepthLimitLeavesTheClockRunning) {
    // Thirty plies are out of reach in a second: the clock ends the search.
    UciSession uci;
    for (const char* search : {"modern", "classic"}) {
        SCOPED_TRACE(search);
        uci.send(std::string("setoption name Search value ") + search);
        uci.send("position startpos moves e2e4");
        const std::string move = uci.bestMove("go depth 30 wtime 1000 btime 1000");
        EXPECT_TRUE(uci.infoStringsOf("position startpos moves e2e4 " + move).empty()) << move;
    }
}

TEST(Uci, AGoWithoutALimitForTheSideToMoveStillAnswers) {
    struct Case {
        const char* position;
        const char* go;
    };
    const Case cases[] = {
        {"position startpos moves e2e4", "go wtime 5000"},  // Black to move
        {"position startpos", "go winc 100 binc 100"},
        {"position startpos", "go movestogo 5"},
        {"position startpos", "go depth abc"},
        {"position startpos", "go bogus 17"},
    };
    UciSession uci;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.go);
        uci.send(c.position);
        Lines lines;
        // No "stop" is sent: the answer comes by itself.
        const std::string move = uci.bestMove(c.go, &lines);
        EXPECT_TRUE(uci.isLegalIn(c.position, move)) << move;
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                [](const std::string& l) { return l.find("info string go: no limit") == 0; }),
                  1)
            << uci.engine.transcript;
    }
}

TEST(Uci, InfoLinesCarryTheSearchFigures) {
    UciSession uci;
    uci.send("position startpos moves e2e4 d7d5 e4d5");
    Lines lines;
    uci.bestMove("go depth 5", &lines);
    // Pins the order of the fields as well as their presence. A pv needs at least one move, and
    // four or five characters fit "e2e4", "b7b8q" and the drop "P@e4".
    static const std::regex info(
        R"(^info depth \d+ seldepth \d+ score (cp -?\d+|mate -?\d+) nodes \d+ nps \d+ time \d+ hashfull \d+ pv( [a-hPNBRQ@1-8qrbn]{4,5})+$)");
    int seen = 0;
    for (const std::string& line : lines) {
        if (!startsWith(line, "info depth ")) continue;
        ++seen;
        EXPECT_TRUE(std::regex_match(line, info)) << line;
    }
    // A search to depth 5 should report each depth at least once; without this count, a search
    // that printed no depth lines would pass.
    EXPECT_GE(seen, 5);
}

// The words of a line.
std::vector<std::string> wordsOf(const std::string& line) {
    std::istringstream stream(line);
    std::vector<std::string> words;
    for (std::string word; stream >> word;) words.push_back(word);
    return words;
}

// The moves after "pv" in an info line.
std::vector<std::string> pvOf(const std::string& info) {
    const size_t at = info.find(" pv ");
    return at == std::string::npos ? std::vector<std::string>{} : wordsOf(info.substr(at + 4));
}

// The interface shows the last line as the engine's plan: it begins with
// the move played, and the move after it is the ponder move. Searches cut
// short by the clock stop inside iterations, after fail-lows among them.
TEST(Uci, TheLastLineBeginsWithTheMovePlayedAndGivesThePonderMove) {
    UciSession uci;
    for (const char* search : {"modern", "classic"}) {
        uci.send(std::string("setoption name Search value ") + search);
        uci.send("ucinewgame");
        std::string moves;
        for (int ply = 0; ply < 50; ++ply) {
            uci.send("position startpos" + (moves.empty() ? "" : " moves" + moves));
            Lines lines;
            const std::string go = ply % 2 ? "go movetime 30" : "go wtime 1500 btime 1500";
            uci.bestMove(go, &lines);
            const std::vector<std::string> answer = wordsOf(lines.back());
            if (answer.size() < 2 || answer[1] == "0000") break;
            SCOPED_TRACE(std::string(search) + " after" + moves);
            const std::string info = lastScoredInfo(lines);
            const std::vector<std::string> pv = pvOf(info);
            ASSERT_FALSE(pv.empty()) << uci.engine.transcript;
            EXPECT_EQ(pv[0], answer[1]) << info << "\n" << lines.back();
            if (pv.size() >= 2) {
                ASSERT_EQ(answer.size(), 4u) << info << "\n" << lines.back();
                EXPECT_EQ(answer[3], pv[1]) << info << "\n" << lines.back();
            }
            moves += " " + answer[1];
        }
    }
}

TEST(Uci, ASingleLegalMoveComesAtOnceWithAScore) {
    // After Qh5+ only g7-g6 saves Black.
    UciSession uci;
    for (const char* search : {"modern", "classic"}) {
        for (const char* go : {"go wtime 60000 btime 60000", "go movetime 60000", "go depth 30"}) {
            SCOPED_TRACE(std::string(search) + ": " + go);
            uci.send(std::string("setoption name Search value ") + search);
            uci.send("position startpos moves e2e4 f7f6 d1h5");
            Lines lines;
            EXPECT_EQ(uci.bestMove(go, &lines), "g7g6");
            const std::string info = lastScoredInfo(lines);
            EXPECT_GE(numberAfter(info, "depth"), 1) << uci.engine.transcript;
            const std::vector<std::string> pv = pvOf(info);
            ASSERT_FALSE(pv.empty()) << info;
            EXPECT_EQ(pv[0], "g7g6");
        }
    }
}

TEST(Uci, NoLegalMoveIsAnsweredWithTheNullMove) {
    UciSession uci;
    // Fool's mate, and the same position searched without end until "stop".
    uci.send("position startpos moves f2f3 e7e5 g2g4 d8h4");
    EXPECT_EQ(uci.bestMove("go depth 3"), "0000");
    // An infinite search has to wait for "stop" even with nothing to search. The whole line is
    // compared this time, so a ponder move after the null move would fail too.
    uci.send("go infinite");
    uci.send("stop");
    EXPECT_EQ(uci.await("bestmove "), "bestmove 0000");
}

TEST(Uci, StopEndsAnInfiniteSearchAtOnce) {
    UciSession uci;
    uci.send("position startpos moves e2e4 e7e5 g1f3 b8c6");
    uci.send("go infinite");
    // While it searches, "isready" is answered and no move is sent.
    uci.send("isready");
    for (const std::string& line : uci.until("readyok")) EXPECT_FALSE(startsWith(line, "bestmove")) << line;
    // waitForPrefix is called directly below because until would allow the far longer
    // replyTimeoutMs for every line.
    uci.send("stop");
    std::string line;
    // The answer arrives (within 100 ms on a quiet machine; the bound here is generous).
    ASSERT_TRUE(uci.engine.waitForPrefix("bestmove ", line, 5000)) << uci.engine.transcript;
}

TEST(Uci, PonderingAnswersOnlyAfterPonderhitOrStop) {
    UciSession uci;
    // Both endings run in one session, so the second round also shows that pondering can start
    // again after a ponderhit.
    for (const char* end : {"ponderhit", "stop"}) {
        SCOPED_TRACE(end);
        uci.send("position startpos moves e2e4 e7e5");
        uci.send("go ponder wtime 2000 btime 2000");
        uci.send("isready");
        for (const std::string& line : uci.until("readyok")) EXPECT_FALSE(startsWith(line, "bestmove")) << line;
        // After "ponderhit" the search goes on as a normal one on the given two-second clocks and
        // ends by itself; "stop" asks for the move straight away.
        const std::string move = uci.bestMove(end);
        EXPECT_TRUE(uci.infoStringsOf("position startpos moves e2e4 e7e5 " + move).empty()) << move;
    }
}

TEST(Uci, APonderhitAfterThePlannedTimeAnswersAtOnce) {
    // The time spent pondering on the move that came is the engine's own:
    // once the ponder search has spent what the "go" allows, "ponderhit"
    // brings the answer without a further search of that length.
    struct Case {
        const char* go;
        long long ponderMs;  // past the plan: a move time, or the clock's target of about 1.4 s
    };
    const Case cases[] = {{"go ponder movetime 4000", 4500}, {"go ponder wtime 40000 btime 40000", 2500}};
    UciSession uci;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.go);
        uci.send("position startpos moves e2e4 e7e5");
        uci.send(c.go);
        // The engine's own report says how long it has pondered.
        std::string line;
        long long pondered = 0;
        while (pondered < c.ponderMs && uci.engine.readLine(line, replyTimeoutMs)) {
            ASSERT_FALSE(startsWith(line, "bestmove")) << line;
            if (startsWith(line, "info ")) pondered = std::max(pondered, numberAfter(line, "time"));
        }
        ASSERT_GE(pondered, c.ponderMs) << uci.engine.transcript;
        uci.send("ponderhit");
        // Without the credit the engine would think another 4 s (the move
        // time) or about 1.4 s and more (the clock); the bound is generous.
        ASSERT_TRUE(uci.engine.waitForPrefix("bestmove ", line, 2000)) << uci.engine.transcript;
    }
}

TEST(Uci, CommandsDuringASearchWaitForItsAnswer) {
    UciSession uci;
    uci.send("position startpos");
    uci.send("go infinite");
    uci.send("position startpos moves e2e4");
    uci.send("stop");
    // e7e5 is a Black move, legal only once the waiting position with e2e4 has been set up.
    // Getting it as the second answer proves that position and go were carried out in order.
    uci.send("go depth 1 searchmoves e7e5");
    // The first search answers, then the position and search that waited.
    const std::string first = uci.await("bestmove ");
    EXPECT_EQ(uci.await("bestmove "), "bestmove e7e5");
    // "bestmove " is nine characters long, and a move from the start position has four, as neither
    // promotions nor drops are possible there. It must be White's move: had the waiting position
    // reached the running search, Black's move would be refused here.
    EXPECT_TRUE(uci.infoStringsOf("position startpos moves " + first.substr(9, 4)).empty()) << first;
}

TEST(Uci, BadInputGetsAReasonAndNoStalePositionIsSearched) {
    UciSession uci;
    uci.send("position startpos moves e2e4");
    const char* const bad[] = {
        "position startpos moves e7e5 e2e4",  // the pawn has moved already
        "position startpos moves e7e5 e2e5",
        "position startpos moves e7e5 P@e4",  // nothing in hand
        "position startpos moves e7e5 e7e8q",
        "position startpos moves e7e5 zz",
        "position startpos e7e5",
        "position fen nonsense",
        "position fen 8/8/8/8/8/8/8/8 w - - 0 1",
        "position fen rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR[X] w KQkq - 0 1",
        "position fen rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1 extra",
        "position",
        "position sideways",
    };
    const std::string longWord(600, 'x');
    EXPECT_EQ(uci.infoStringsOf(longWord).size(), 1u) << uci.engine.transcript;
    for (const char* line : bad) {
        SCOPED_TRACE(line);
        EXPECT_EQ(uci.infoStringsOf(line).size(), 1u) << uci.engine.transcript;
        // The position before the refused one is not the one the interface
        // meant: a search of it would answer with a move for the wrong side.
        Lines lines;
        EXPECT_EQ(uci.bestMove("go depth 1", &lines), "0000");
        EXPECT_EQ(lines.size(), 2u) << uci.engine.transcript;
        EXPECT_TRUE(startsWith(lines[0], "info string go: ")) << lines[0];
    }
    // An unknown command refuses no position; a good position is searched again.
    uci.send("position startpos moves e2e4");
    EXPECT_EQ(uci.infoStringsOf("frobnicate the queen").size(), 1u);
    Lines lines;
    EXPECT_EQ(uci.bestMove("go depth 1 searchmoves e7e5 banana", &lines), "e7e5");
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return startsWith(l, "info string"); }),
              1);
}

TEST(Uci, GoBeforeAnyPositionSearchesTheStartPosition) {
    UciSession uci;
    // e7e5 is no move for White at the start, so the answer can only come from e2e4.
    EXPECT_EQ(uci.bestMove("go depth 2 searchmoves e2e4 e7e5"), "e2e4");
}

// A whole game's position line is longer than the input channel's lines,
// and the longest that fits UCI's 8191 characters is played on.
TEST(Uci, AGameLongerThanAnInputLine) {
    const char* const shuffle[] = {" g1f3", " g8f6", " f3g1", " f6g8"};
    const auto game = [&](int plies) {
        std::string line = "position startpos moves";
        for (int i = 0; i < plies; ++i) line += shuffle[i % 4];
        return line;
    };
    struct Case {
        int plies;
        const char* reply;  // legal there
    };
    // 241 plies, a 500-move game, and the most moves a line carries (8188 characters).
    const Case cases[] = {{241, "g8f6"}, {1000, "g1f3"}, {1633, "g8f6"}};
    UciSession uci;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.plies);
        const std::string line = game(c.plies);
        ASSERT_LE(line.size(), 8191u);
        EXPECT_TRUE(uci.infoStringsOf(line).empty()) << uci.engine.transcript;
        EXPECT_EQ(uci.bestMove(std::string("go depth 1 searchmoves ") + c.reply), c.reply);
        // Whole searches at the game's last ply.
        for (const char* search : {"classic", "modern"}) {
            uci.send(std::string("setoption name Search value ") + search);
            EXPECT_NE(uci.bestMove("go depth 6"), "0000") << search;
        }
    }
    // A line too long for the channel refuses its position.
    EXPECT_EQ(uci.infoStringsOf(game(2000)).size(), 1u);
    EXPECT_EQ(uci.bestMove("go depth 1"), "0000");
}

TEST(Uci, AnyOtherFirstCommandKeepsTheXboardSide) {
    // The first command picks the protocol, so a "uci" that comes second is read like any unknown
    // word and refused as a move.
    const EngineRun run = runEngine({"xboard", "uci", "quit"});
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_NE(run.out.find(" Korvalein 4b.Brisk08 "), std::string::npos);
    EXPECT_EQ(run.out.find("uciok"), std::string::npos);
    EXPECT_NE(run.out.find("Illegal move: uci"), std::string::npos) << run.out;
}
