// The interpreter end to end: lines through the pipe (or the settings file,
// where the order against the main loop must be exact), replies compared
// after the start-up text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/engine_process.h"

namespace {

using Lines = std::vector<std::string>;

// The engine reads this file from its own directory at start-up, before the main loop takes lines
// from the pipe.
constexpr const char* settingsFile = "kv-4b.Brisk08.ini";
// Matched byte for byte: 16 MiB and 4 MiB written out in bytes, then a blank line. It marks the
// end of the start-up text here and is also the expected reply to several "hash" commands below.
constexpr const char* created = "Created 16777216 byte transposition table and 4194304 byte learn table.\n\n";

// Everything the engine wrote after making its tables at start-up.
std::string afterStartUp(const EngineRun& run) {
    // The first occurrence is the one from start-up. Tables made later by "hash" print the same
    // text, and that stays in the part returned.
    const size_t at = run.out.find(created);
    // The prefix matches no expected transcript, so an engine that never made its tables fails the
    // comparison with its whole output shown.
    if (at == std::string::npos) return "<no start-up>" + run.out;
    return run.out.substr(at + std::string(created).size());
}

// One engine run. The expected text is everything printed after start-up, not a part of it; cases
// that need no settings leave the last field out.
struct Transcript {
    const char* name;
    Lines input;
    std::string expected;
    std::string settings = "";
};

// Each case gets a fresh engine process, so no game, table or partner carries over. The checks are
// EXPECTs, so one failing case does not hide those after it.
void expectTranscripts(const std::vector<Transcript>& cases) {
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EngineOptions options;
        if (!c.settings.empty()) options.files.push_back({settingsFile, c.settings});
        const EngineRun run = runEngine(c.input, options);
        EXPECT_FALSE(run.timedOut);
        EXPECT_EQ(run.exitStatus, 0);
        // An exact comparison: a reply too many, missing or out of order fails, which is how
        // commands that must stay silent are tested as well.
        EXPECT_EQ(afterStartUp(run), c.expected);
    }
}

// The leading " \n" in the replies is the line a new game prints when "variant" starts it. Where
// "variant" is sent twice, the line comes twice, and "black" between the two resignations turns
// 0-1 into 1-0.
TEST(CommandTranscripts, ResultWordsAndMoves) {
    expectTranscripts({
        {"a word beginning with result ends the game",
         {"variant crazyhouse", "force", "resultx", "e2e4"},
         " \nIllegal move: e2e4\n"},
        {"Result is a move", {"variant crazyhouse", "force", "Result 1-0"}, " \nIllegal move: Result 1-0\n"},
        {"no game before a variant", {"e2e4", "new", "e2e4", "go"},
         "Illegal move (no variant set): e2e4\nIllegal move (no variant set): e2e4\nError (no variant set): go\n"},
        {"illegal moves keep the whole line",
         {"variant crazyhouse", "force", "e2e5 now", "N@f3", "xyz"},
         " \nIllegal move: e2e5 now\nIllegal move: N@f3\nIllegal move: xyz\n"},
        {"resign by the opponent",
         {"variant crazyhouse", "force", "resign", "variant crazyhouse", "force", "black", "resign", "e2e4"},
         " \n0-1 {White Resigns}\n \n1-0 {Black Resigns}\nIllegal move: e2e4\n"},
    });
}

// A person typing at the old protocol is told what is missing and what to
// type; an unknown word keeps the old answer, and a variant starts the game.
TEST(CommandTranscripts, WithoutAVariantThePersonIsToldWhatToDo) {
    for (const bool today : {false, true}) {
        SCOPED_TRACE(today ? "today's protocol" : "old protocol");
        // "protover 2" is what switches to today's protocol; "xboard" alone leaves the old one.
        Lines input = today ? Lines{"xboard", "protover 2"} : Lines{"xboard"};
        // "reset" is the line that starts a game here: the first "e2e4" comes before it and must
        // be refused, the second comes after it and must be played.
        input.insert(input.end(), {"e2e4", "go", "help", "P@e4", "xyzzy", "reset", "force", "e2e4", "e7e5", "quit"});
        const EngineRun run = runEngine(input);
        EXPECT_EQ(run.exitStatus, 0);
        const std::string out = afterStartUp(run);
        // Searched for one by one instead of comparing the whole output, so the wording of the
        // help can change without breaking this test.
        for (const char* line : {"Illegal move (no variant set): e2e4\n", "Error (no variant set): go\n",
                                 "Illegal move (no variant set): P@e4\n",
                                 today ? "Error (unknown command): xyzzy\n" : "Illegal move: xyzzy\n"})
            EXPECT_NE(out.find(line), std::string::npos) << line << " in\n" << out;
        // The help names the commands, as comments under today's protocol.
        EXPECT_NE(out.find(today ? "# Commands" : "\nCommands"), std::string::npos) << out;
        EXPECT_NE(out.find("variant crazyhouse|bughouse"), std::string::npos) << out;
        // Once the game has begun the moves are taken.
        EXPECT_EQ(out.find("Illegal move: e7e5"), std::string::npos) << out;
        // The refusal of the first "e2e4" has "(no variant set)" before the colon, so this search
        // can match only a refusal of the second one.
        EXPECT_EQ(out.find("Illegal move: e2e4"), std::string::npos) << out;
    }
}

// "remove" needs two half-moves. After e2e4 alone it fails and leaves the move, so the first
// "undo" succeeds and the second fails. After e2e4 e7e5 it goes back to the start, where "undo"
// fails and e7e5 is illegal with White to move.
TEST(CommandTranscripts, TakeBacks) {
    expectTranscripts({
        {"remove after one move, undo at the start",
         {"variant crazyhouse", "force", "e2e4", "remove", "undo", "undo"},
         " \nCannot remove last move\nCannot undo move\n"},
        {"remove takes two moves",
         {"variant crazyhouse", "force", "e2e4", "e7e5", "remove", "undo", "e7e5"},
         " \nCannot undo move\nIllegal move: e7e5\n"},
    });
}

// In the first case "go" gives the engine White, so e2e4 draws "It is not your move" but is still
// made: one "undo" works and the second finds nothing. In the last case the settings line is
// echoed with its own line feed, hence the blank line that the same move from the pipe lacks.
TEST(CommandTranscripts, MovesForTheEnginesSideAndMates) {
    // The settings file runs before the main loop, so the engine cannot
    // think between these lines.
    expectTranscripts({
        {"a move for the engine's side is played",
         {"undo", "undo"},
         " \nIt is not your move\nCannot undo move\n",
         "variant crazyhouse\ngo\ne2e4\nforce\n"},
        {"the opponent's mate prints only the result",
         {"a2a3", "go", "undo", "a2a3"},
         " \nIt is not your move\n0-1 {Black Mates}\nIllegal move: a2a3\nIllegal move: a2a3\n",
         "variant crazyhouse\nforce\nf2f3\ne7e5\ngo\ng2g4\nd8h4\n"},
        {"a settings line keeps its line feed",
         {"e2e4"},
         "Illegal move (no variant set): e2e4\n\nIllegal move (no variant set): e2e4\n",
         "e2e4\n"},
    });
}

// After e4d5 and d8d5 White has taken a pawn. Crazyhouse lets it drop on e4 and then refuses N@f3.
// Bughouse refuses P@e4, so White is still to move and drops the knight that "holding" gave. Each
// variant therefore prints exactly one refusal, and which one tells the rules in force.
TEST(CommandTranscripts, VariantsChooseTheRules) {
    // A captured pawn is in the capturer's hand only in crazyhouse, and the
    // server's holdings count only in bughouse.
    struct Case {
        // The whole command line, sent as the first input and used as the name of the case too.
        const char* variant;
        bool bughouse;
    };
    const Case cases[] = {
        {"variant bughouse", true}, {"variant crazyhouse", false}, {"variant", false},
        {"reset", false},           {"reset bughouse", true},
    };
    std::vector<Transcript> transcripts;
    for (const auto& c : cases) {
        transcripts.push_back({c.variant,
                               {c.variant, "force", "e2e4", "d7d5", "e4d5", "d8d5", "P@e4", "holding [N] []", "N@f3"},
                               c.bughouse ? " \nIllegal move: P@e4\n" : " \nIllegal move: N@f3\n"});
    }
    expectTranscripts(transcripts);
}

// e7e5 would be a legal answer to e2e4, so its refusal shows that the old game is gone. "Bughouse"
// is among the names because variant names are matched by case.
TEST(CommandTranscripts, AVariantNotPlayedIsRefused) {
    // The game in progress is left too: the interface has begun another.
    std::vector<Transcript> transcripts;
    for (const char* variant : {"xyz", "Bughouse", "normal"}) {
        transcripts.push_back({variant,
                               {"variant crazyhouse", "force", "e2e4", std::string("variant ") + variant, "e7e5", "go"},
                               std::string(" \nError (variant not played, only crazyhouse and bughouse): ") + variant +
                                   "\nIllegal move: e7e5\n"});
    }
    expectTranscripts(transcripts);
}

// The [P] in the first position is the seventeenth pawn, in White's hand. Bughouse must both
// accept the position and let that pawn drop on e4; the pong shows that nothing was printed in
// between.
TEST(CommandTranscripts, SetboardRefusesPositionsNoGameReaches) {
    // A seventeenth pawn in crazyhouse; bughouse's two sets allow it.
    const std::string fen = "setboard rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR[P] w KQkq - 0 1";
    // White's h-pawn stands on h8 in place of the rook, and Black's king-side castling right is
    // dropped to match. There are still sixteen pawns, so only the pawn's rank can be the reason
    // for refusal.
    const std::string lastRank = "setboard rnbqkbnP/pppppppp/8/8/8/8/PPPPPPP1/RNBQKBNR[] w KQq - 0 1";
    expectTranscripts({
        {"crazyhouse", {"variant crazyhouse", "force", fen, "e2e4"},
         " \ntellusererror Illegal position\nIllegal move: e2e4\n"},
        {"bughouse", {"variant bughouse", "force", fen, "P@e4", "ping 1"}, " \npong 1\n"},
        {"a pawn on the last rank", {"variant crazyhouse", "force", lastRank}, " \ntellusererror Illegal position\n"},
    });
}

TEST(CommandTranscripts, ServerCommands) {
    // A std::string, because the cases join it to string literals with +, which two plain
    // character pointers do not allow.
    const std::string tableMade = created;
    const std::string greeting =
        "tellics ptell Hi.  Thanks for being my partner.  Tell me \"help\" for the commands I understand.\n"
        "tellics set formula f4 && f1 \ntellics unseek\n";
    // "hash" counts in MiB and rounds down to a power of two: 24 gives the same 16777216 bytes as
    // 16, and 32 gives 33554432. After a refused size the expected text still ends with a table of
    // the default size, so the engine is never left without one.
    expectTranscripts({
        {"partner greets a new name once",
         {"partner bob", "partner bob", "partner", "partner alice"},
         greeting + "tellics set formula f4 && f2\n" + greeting},
        {"tellics passes the second word", {"tellics set 1", "tellics abort"}, "\ntellics set\n\ntellics abort\n"},
        {"learn", {"learn"}, "Created empty learn file.\n\nLearning is on.\n"},
        {"hash 16", {"hash 16"}, tableMade},
        {"hash 24", {"hash 24"}, tableMade},
        {"hash 32", {"hash 32"}, "Created 33554432 byte transposition table and 4194304 byte learn table.\n\n"},
        {"hash 8", {"hash 8"}, "The transposition table size must be > 16777216 bytes\n" + tableMade},
        {"hash -1", {"hash -1"}, "The transposition table size must be > 16777216 bytes\n" + tableMade},
        {"hash beyond memory", {"hash 999999999"}, "Not enough memory to make the transposition tables\n" + tableMade},
        {"hash beyond any number",
         {"hash 99999999999999999999999999"},
         "Not enough memory to make the transposition tables\n" + tableMade},
        {"greeting in xboard mode, a personality without a file refused",
         {},
         "Error (personality file not found, the personalities stay as they were): none.txt\n"
         "tellics kibitz Hello from Korvalein 4b.Brisk08 \n",
         "xboard\npersonality none.txt\nvariant crazyhouse\nforce\n"},
    });
}

// Under today's protocol a table that cannot be made is the user's to know:
// interfaces show a "tellusererror" line, and the engine goes on with a table.
// ... and a found personality is a comment there, not a line of the protocol.
TEST(CommandTranscripts, TableErrorsGoToTheUserUnderProtocolTwo) {
    // An empty file is enough, since the personality only has to be found.
    EngineOptions options;
    options.files = {{"pa.txt", ""}};
    const EngineRun run =
        runEngine({"xboard", "protover 2", "hash 8", "memory 999999999", "personality pa.txt", "ping 1"}, options);
    EXPECT_NE(run.out.find("\n# found personality\n"), std::string::npos) << run.out;
    EXPECT_EQ(run.exitStatus, 0);
    // The line feed in front pins "tellusererror" to the start of a line, where an interface looks
    // for it.
    EXPECT_NE(run.out.find("\ntellusererror The transposition table size must be > 16777216 bytes\n"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("\ntellusererror Not enough memory to make the transposition tables\n"), std::string::npos)
        << run.out;
    // The ping is sent after both failures, so its answer shows that the engine still reads and
    // serves commands.
    EXPECT_NE(run.out.find("\npong 1\n"), std::string::npos) << run.out;
}

TEST(CommandTranscripts, QuitEndsAtOnce) {
    for (const char* word : {"quit", "exit"}) {
        SCOPED_TRACE(word);
        EngineOptions options;
        // With the pipe left open the end of input cannot stop the engine; only the word itself
        // can, or the run times out.
        options.closeInput = false;
        const EngineRun run = runEngine({"variant crazyhouse", "force", word, "e2e4", "xyz"}, options);
        EXPECT_FALSE(run.timedOut);
        EXPECT_EQ(run.exitStatus, 0);
        // Had the lines after the word been read, "xyz" would have added an "Illegal move" reply
        // here.
        EXPECT_EQ(afterStartUp(run), " \n");
    }
}

// With two personalities loaded, each new game names one of them in place of the usual " \n".
// Either is accepted for each game, as the test does not fix the choice.
TEST(CommandTranscripts, PersonalityPerGame) {
    EngineOptions options;
    options.files = {{"pa.txt", "qvalue 500\n"}, {"pb.txt", "rvalue 300\n"}};
    const EngineRun run = runEngine({"personality pa.txt", "personality pb.txt", "variant crazyhouse", "force",
                                     "reset", "force", "variant bughouse", "force"},
                                    options);
    EXPECT_EQ(run.exitStatus, 0);
    const std::string text = afterStartUp(run);
    // "found personality\n" is 18 characters, twice that is 36. This must be an ASSERT: on a
    // shorter text the substr(36) below would throw.
    ASSERT_EQ(text.substr(0, 36), "found personality\nfound personality\n");
    std::string rest = text.substr(36);
    for (int game = 0; game < 3; ++game) {
        SCOPED_TRACE(game);
        const std::string a = " Personality: pa.txt \n", b = " Personality: pb.txt \n";
        // Both names have the same length, so cutting a.size() characters below removes whichever
        // line was printed.
        ASSERT_TRUE(rest.compare(0, a.size(), a) == 0 || rest.compare(0, b.size(), b) == 0) << rest;
        rest = rest.substr(a.size());
    }
    // Three commands start a game, "variant crazyhouse", "reset" and "variant bughouse", so after
    // three lines nothing may be left.
    EXPECT_EQ(rest, "");
}

TEST(CommandTranscripts, CommandLineAndLog) {
    EngineOptions options;
    // Each word with a dash starts a command and the words after it are its arguments, so this
    // runs "variant bughouse", "force" and "holding [Q] []" before the pipe is read.
    options.args = {"-variant", "bughouse", "-force", "-holding", "[Q]", "[]"};
    const EngineRun run = runEngine({"Q@e3", "quit"}, options);
    EXPECT_EQ(run.exitStatus, 0);
    // No refusal of Q@e3 means that the queen from the command line's "holding" reached White's
    // hand.
    EXPECT_EQ(afterStartUp(run), " \n");
    const std::string log = run.file("kv-4b.Brisk08.txt");
    EXPECT_NE(log.find("< Q@e3\n"), std::string::npos) << log;
}

}  // namespace
