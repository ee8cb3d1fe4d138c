// Today's protocol end to end: feature negotiation, ping and pong around
// the engine's own moves, set-up positions, and analysis that the
// interface enters and leaves.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/log_lines.h"
#include "eval/nnue.h"
#include "support/engine_process.h"

namespace {

using Lines = std::vector<std::string>;

// Marks the end of the start-up text. The two line feeds at its end belong to the match, so what
// follows starts on a fresh line. If the table sizes in the engine change, this text must change
// with them.
constexpr const char* created = "Created 16777216 byte transposition table and 4194304 byte learn table.\n\n";
constexpr int replyTimeoutMs = 20000;

// Cuts the output just behind the start-up text. When that text is missing, a marker and the full
// output come back instead, so a comparison in the caller fails and shows what the engine did
// print.
std::string afterStartUp(const EngineRun& run) {
    const size_t at = run.out.find(created);
    if (at == std::string::npos) return "<no start-up>" + run.out;
    return run.out.substr(at + std::string(created).size());
}

// Splits at line feeds only: "a\n\nb\n" gives "a", "" and "b", with no empty line for the last
// line feed. Carriage returns stay inside their line.
Lines linesOf(const std::string& text) {
    Lines lines;
    std::stringstream stream(text);
    for (std::string line; std::getline(stream, line);) lines.push_back(line);
    return lines;
}

// The next piece of output: a line, or the part of one that a carriage
// return ends (the old protocol's analysis rewrites its line in place).
bool readPiece(EngineSession& engine, std::string& piece, std::string& rest) {
    // A new line is read only when the rest of the last one is used up, so the caller has to keep
    // `rest` unchanged between calls.
    if (rest.empty() && !engine.readLine(rest, replyTimeoutMs)) return false;
    // "a\rb" gives the piece "a" and leaves "b" for the next call. Without a carriage return the
    // end is npos, and substr then takes the whole line.
    const size_t end = rest.find('\r');
    piece = rest.substr(0, end);
    rest = end == std::string::npos ? "" : rest.substr(end + 1);
    return true;
}

// Reads until a piece starts with the prefix; says whether a piece
// starting with `before` came first.
bool seenBefore(EngineSession& engine, const std::string& before, const std::string& prefix,
                std::string* found = nullptr) {
    bool seen = false;
    // The rest lives for one call only. Whatever follows the found piece on the same line is
    // dropped, and the next call starts with a new line.
    std::string rest;
    for (std::string piece; readPiece(engine, piece, rest);) {
        // The prefix is tested first, so the piece that ends the wait never counts as one that
        // came before it. An empty `before` matches any piece; callers that pass one just want to
        // read up to the prefix.
        if (piece.rfind(prefix, 0) == 0) {
            if (found) *found = piece;
            return seen;
        }
        if (piece.rfind(before, 0) == 0) seen = true;
    }
    // Running out of output also returns false, which a caller's EXPECT_FALSE would accept. The
    // failure recorded here is what makes such a test fail.
    ADD_FAILURE() << "nothing starting with " << prefix << " in\n" << engine.transcript;
    return false;
}

// Used to make sure that a search is under way before the next command goes out. Without a
// thinking line it records a failure but lets the test go on.
void waitForThinking(EngineSession& engine) {
    std::string rest;
    for (std::string piece; readPiece(engine, piece, rest);)
        if (isThinkingLine(piece)) return;
    ADD_FAILURE() << "no thinking line in\n" << engine.transcript;
}

const Lines protocolTwo = {"xboard", "protover 2", "accepted myname", "rejected reuse", "new", "variant crazyhouse"};

TEST(TodaysProtocol, FeaturesComeInOneBlockEndingWithDone) {
    const EngineRun run = runEngine({"xboard", "protover 2", "accepted myname", "accepted done", "rejected san"});
    EXPECT_EQ(run.exitStatus, 0);
    const Lines lines = linesOf(afterStartUp(run));
    size_t first = 0;
    while (first < lines.size() && lines[first].rfind("feature ", 0) != 0) ++first;
    // The block must be unbroken: a line of another kind stops the scan early and fails the check
    // for "feature done=1". If there is no feature at all, both indexes end at the size, and the
    // ASSERT_LT stops the test before lines[done] is read.
    size_t done = first;
    while (done < lines.size() && lines[done].rfind("feature ", 0) == 0 && lines[done] != "feature done=1") ++done;
    ASSERT_LT(done, lines.size()) << run.out;
    EXPECT_EQ(lines[done], "feature done=1");
    // Nothing else is said but the chess server's game-end lines.
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i < first || i > done) {
            EXPECT_EQ(lines[i].rfind("tellics gameend", 0), 0u) << lines[i];
        }
    }

    std::string features;
    for (size_t i = first; i <= done; ++i) features += lines[i] + "\n";
    // Looked for as substrings, since one line may carry several features: 20 entries are wanted
    // here, while the block has 18 lines, the closing "feature done=1" among them. The defaults
    // expected for Eval and EvalFile depend on whether a net is built in.
    for (const char* wanted :
         {"myname=\"Korvalein 4b.Brisk08\"", "variants=\"crazyhouse,bughouse\"", "setboard=1", "ping=1",
          "usermove=1", "sigint=0", "sigterm=0", "san=0", "colors=1", "analyze=1", "memory=1", "reuse=1",
          "option=\"sd -spin 0 0 32\"", "option=\"nullreduct -spin 2 0 4\"", "option=\"qvalue -spin 390 0 2000\"",
          "option=\"defactor -spin 3 0 20\"", "option=\"learn -check 0\"",
          "option=\"Search -combo *modern /// classic\"",
          nnue::hasBuiltinNet() ? "option=\"Eval -combo linear /// *nnue\"" : "option=\"Eval -combo *linear /// nnue\"",
          nnue::hasBuiltinNet() ? "option=\"EvalFile -file <builtin>\"" : "option=\"EvalFile -file \""})
        EXPECT_NE(features.find(wanted), std::string::npos) << wanted << "\n" << features;
    EXPECT_EQ(std::count(features.begin(), features.end(), '\n'), 18) << features;

    // The old protocol hears no features.
    const EngineRun old = runEngine({"xboard", "protover 1", "variant crazyhouse"});
    EXPECT_EQ(old.out.find("feature"), std::string::npos);
}

TEST(TodaysProtocol, PongFollowsTheEnginesOwnMove) {
    EngineSession engine;
    for (const auto& line : protocolTwo) engine.send(line);
    // Two seconds a move leave time for the ping to arrive while the search is still running.
    engine.send("st 2");
    engine.send("go");
    waitForThinking(engine);
    engine.send("ping 7");
    EXPECT_TRUE(seenBefore(engine, "move ", "pong 7"));
    // Pondering answers at once and goes on.
    engine.send("ping 8");
    EXPECT_FALSE(seenBefore(engine, "move ", "pong 8"));
    // "?" then ping: the move, then the pong.
    engine.send("usermove e7e5");
    // Black's e7e5 is legal after any first move by White, so the test need not know what the
    // engine played.
    waitForThinking(engine);
    engine.send("?");
    engine.send("ping 9");
    EXPECT_TRUE(seenBefore(engine, "move ", "pong 9"));
    // A ping sent with "go" waits for the move too.
    engine.send("force");
    engine.send("go");
    // Sent with no wait for a thinking line, so the ping may arrive before the search has printed
    // anything.
    engine.send("ping 10");
    EXPECT_TRUE(seenBefore(engine, "move ", "pong 10"));
    engine.send("quit");
    EXPECT_EQ(engine.finish(), 0);
}

TEST(TodaysProtocol, APositionSetUpWhileThinkingIsNotAnsweredWithTheOldMove) {
    EngineSession engine;
    for (const auto& line : protocolTwo) engine.send(line);
    // Long enough for the search to be still running when the new position arrives.
    engine.send("st 5");
    engine.send("go");
    waitForThinking(engine);
    // White to move: the engine now plays Black and waits.
    engine.send("setboard rnbqkb1r/pppppppp/8/8/8/8/PPPPPPPP/RNBQKB1R[Nn] w KQkq - 0 1");
    engine.send("ping 1");
    EXPECT_FALSE(seenBefore(engine, "move ", "pong 1"));
    // The search has ended by now.
    engine.send("ping 2");
    // Reads on from "pong 1", so a move of the old search that came out late, between the two
    // pongs, is caught here.
    EXPECT_FALSE(seenBefore(engine, "move ", "pong 2"));
    engine.send("quit");
    EXPECT_EQ(engine.finish(), 0);
}

// One position reached in two ways. Both runs are held to the same replies, so pockets, promoted
// pieces, castling and en passant rights in the FEN must agree with what the moves leave behind.
struct SetUpCase {
    const char* variant;
    Lines reachingIt;      // moves (and holdings) from the start
    const char* fen;
    Lines probes;          // moves tried in the position, legal or not
    const char* replies;   // what both ways of reaching it answer
};

TEST(TodaysProtocol, SetUpPositionsPlayLikeThePositionsTheMovesReach) {
    // In the first case White takes two pawns, a bishop and a rook, and Black takes the queen
    // promoted on a8, which goes into the pocket as a pawn: [RBPPp]. So Q@e4 is refused and R@e4
    // played for White, then Q@e5 refused and P@e5 played for Black, and the two undos take both
    // drops back. Accepted moves print nothing, so the replies list refusals only. In the second
    // case "Q~" tells the engine that the queen on a8 is a promoted pawn.
    const SetUpCase cases[] = {
        {"variant crazyhouse",
         {"a2a4", "b7b5", "a4b5", "a7a6", "b5a6", "c8b7", "a6b7", "b8c6", "b7a8q", "d8a8"},
         "q3kbnr/2pppppp/2n5/8/8/8/1PPPPPPP/RNBQKBNR[RBPPp] w KQk - 0 6",
         {"Q@e4", "R@e4", "Q@e5", "P@e5", "undo", "undo"},
         "Illegal move: Q@e4\nIllegal move: Q@e5\n"},
        {"variant crazyhouse",
         {"a2a4", "b7b5", "a4b5", "a7a6", "b5a6", "c8b7", "a6b7", "b8c6", "b7a8q"},
         "Q~2qkbnr/2pppppp/2n5/8/8/8/1PPPPPPP/RNBQKBNR[RBPP] b KQk - 0 5",
         {"d8a8", "Q@d4", "B@d4", "Q@d5", "P@d5"},
         "Illegal move: Q@d4\nIllegal move: Q@d5\n"},
        {"variant crazyhouse",
         {"e2e4", "a7a6", "e4e5", "d7d5"},
         "rnbqkbnr/1pp1pppp/p7/3pP3/8/8/PPPP1PPP/RNBQKBNR[] w KQkq d6 0 3",
         {"e5d6", "P@e3", "c7d6", "P@c7"},
         "Illegal move: P@e3\n"},
        {"variant crazyhouse",
         {"e2e4", "e7e5", "g1f3", "b8c6", "f1c4", "g8f6", "e1g1", "f6e4", "d2d3", "e4f2", "f1f2", "P@e4", "N@g5"},
         "r1bqkb1r/pppp1ppp/2n5/4p1N1/2B1p3/3P1N2/PPP2RPP/RNBQ2K1/p b kq - 1 7",
         {"N@d4", "P@d4", "N@e6", "g5f7"},
         "Illegal move: N@d4\nIllegal move: N@e6\n"},
        {"variant bughouse",
         {"e2e4", "d7d5", "e4d5", "holding [PN] [q]"},
         "rnbqkbnr/ppp1pppp/8/3P4/8/8/PPPP1PPP/RNBQKBNR[PNq] b KQkq - 0 2",
         {"R@e5", "Q@e5", "N@f3", "N@e3"},
         "Illegal move: R@e5\nIllegal move: N@f3\n"},  // the queen gives check
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fen);
        // "force" keeps the engine from answering, so the moves and probes are played for both
        // sides.
        Lines byMoves = {c.variant, "force"}, bySetUp = {c.variant, "force", std::string("setboard ") + c.fen};
        byMoves.insert(byMoves.end(), c.reachingIt.begin(), c.reachingIt.end());
        // The set-up position is where its game record begins.
        bySetUp.push_back("undo");
        for (const Lines* lines : {&byMoves, &bySetUp}) {
            Lines input = *lines;
            input.insert(input.end(), c.probes.begin(), c.probes.end());
            const EngineRun run = runEngine(input);
            EXPECT_EQ(run.exitStatus, 0);
            const bool setUp = lines == &bySetUp;
            // The two runs may differ in one line only: the extra "undo" after "setboard" is
            // refused, as no move has been played since.
            const std::string expected = std::string(" \n") + (setUp ? "Cannot undo move\n" : "") + c.replies;
            EXPECT_EQ(afterStartUp(run), expected) << (setUp ? "set up" : "by moves");
        }
    }
}

TEST(TodaysProtocol, ARefusedPositionRefusesMovesUntilANewGame) {
    // Both queens are in the pockets, so Q@e4 is legal once this position stands. It is sent
    // twice: the first time a FEN ending in "x" has just been refused and the drop is refused too;
    // the second time this position has been set up again and the drop passes silently.
    const std::string start = "setboard rnb1kbnr/pppppppp/8/8/8/8/PPPPPPPP/RNB1KBNR[Qq] w KQkq - 0 1";
    const EngineRun run = runEngine({"xboard", "protover 2", "new", "variant crazyhouse", "force", start,
                                     "setboard rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR[Qq] w KQkq - 0 x",
                                     "e2e4", "Q@e4", "go", "ping 1", start, "Q@e4", "ping 2",
                                     "setboard 8/8/8/8/8/8/8/8 w - - 0 1", "usermove e7e5", "new", "force", "e2e4",
                                     "ping 3"});
    EXPECT_EQ(run.exitStatus, 0);
    const std::string text = afterStartUp(run);
    const size_t done = text.find("feature done=1\n");
    ASSERT_NE(done, std::string::npos) << text;
    std::string replies;
    // 15 is the length of "feature done=1" with its line feed. The chess server's lines and those
    // holding a single space are left out, so the rest can be compared as one text.
    for (const auto& line : linesOf(text.substr(done + 15)))
        if (line.rfind("tellics", 0) != 0 && line != " ") replies += line + "\n";
    // An exact match also shows what must be absent: the "go" sent after the refused position
    // brings no move before "pong 1".
    EXPECT_EQ(replies,
              "tellusererror Illegal position\nIllegal move: e2e4\nIllegal move: Q@e4\npong 1\npong 2\n"
              "tellusererror Illegal position\nIllegal move: e7e5\npong 3\n");
}

TEST(TodaysProtocol, AnalysisIsEnteredAndLeftWhileTheEngineRuns) {
    for (const bool today : {true, false}) {
        SCOPED_TRACE(today ? "protocol 2" : "old protocol");
        EngineSession engine;
        engine.send("xboard");
        if (today) engine.send("protover 2");
        for (const char* line : {"new", "variant crazyhouse", "force", "post", "analyze"}) engine.send(line);
        waitForThinking(engine);
        engine.send(".");
        std::string status;
        seenBefore(engine, "", "stat01: ", &status);
        // The fifth number counts the legal moves, 20 for White in the start position. The word
        // after it may be missing.
        EXPECT_TRUE(std::regex_match(status, std::regex(R"(stat01: \d+ \d+ \d+ \d+ 20( \S+)?)"))) << status;
        // A move changes the position analysed.
        engine.send("e2e4");
        engine.send("ping 1");
        // Reading up to the pong discards thinking lines about the old position, so the wait that
        // follows is met only by output that came later.
        seenBefore(engine, "", "pong 1");
        waitForThinking(engine);
        engine.send("exit");
        engine.send("ping 2");
        seenBefore(engine, "", "pong 2");
        // Out of analysis nothing more is thought: the next reply is the pong.
        engine.send("ping 3");
        std::string line;
        // Takes the very next line rather than waiting for a prefix, because a line in between is
        // just what must not happen.
        ASSERT_TRUE(engine.readLine(line, replyTimeoutMs));
        EXPECT_EQ(line, "pong 3");
        engine.send("quit");
        EXPECT_EQ(engine.finish(), 0);
    }
}

TEST(TodaysProtocol, ThinkingLinesFollowPostAndNopost) {
    for (const bool post : {true, false}) {
        SCOPED_TRACE(post ? "post" : "nopost");
        EngineSession engine;
        for (const auto& line : protocolTwo) engine.send(line);
        for (const char* line : {post ? "post" : "nopost", "st 1", "go"}) engine.send(line);
        std::string line;
        ASSERT_TRUE(engine.waitForPrefix("move ", line, replyTimeoutMs));
        // With "post" one thinking line up to the move is enough; with "nopost" a single one fails
        // the test.
        bool thinking = false;
        for (const auto& l : linesOf(engine.transcript)) thinking |= isThinkingLine(l);
        EXPECT_EQ(thinking, post) << engine.transcript;
        engine.send("quit");
        EXPECT_EQ(engine.finish(), 0);
    }
}

TEST(TodaysProtocol, FixedTimePerMoveSetsTheTurnsLimit) {
    EngineSession engine;
    for (const auto& line : protocolTwo) engine.send(line);
    engine.send("st 1");
    engine.send("go");
    std::string line;
    // The report is a comment to today's interfaces.
    ASSERT_TRUE(engine.waitForPrefix("# Time      : Time Alloc: ", line, replyTimeoutMs)) << engine.transcript;
    // The space after 900 closes the number, so 9000 would not pass.
    EXPECT_EQ(line.rfind("# Time      : Time Alloc: 900 ", 0), 0u) << line;
    engine.send("quit");
    EXPECT_EQ(engine.finish(), 0);
}

}  // namespace
