// The neural evaluation's settings end to end: "eval" and "nnue" as
// commands, on the command line and as xboard and UCI options; a net file
// that cannot be used gets one error line and changes nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "eval/nnue.h"
#include "support/engine_process.h"
#include "support/nets.h"

namespace {

using Lines = std::vector<std::string>;

// Limit in milliseconds for each single wait for a line, not for a whole exchange: a reply of many
// lines gets it anew for every line.
constexpr int replyTimeoutMs = 20000;

// A good net and the damaged files made from it, in the engine's directory.
EngineOptions withNetFiles() {
    // The damaged files start from this net, so each differs from a loadable file in one way: half
    // its length, an architecture number one higher, or one flipped bit. "missing.nnue" is
    // deliberately not among the files written.
    const std::string good = netFileBytes(randomTestNet(3));
    std::string badSum = good;
    // Flips one bit and leaves the length as it was, so the file still reads to its end and the
    // checksum has to catch it. The net must be longer than 100000 bytes for this index to be
    // valid.
    badSum[100000] ^= 0x10;
    EngineOptions options;
    options.closeInput = false;
    options.files = {{"good.nnue", good},
                     {"short.nnue", good.substr(0, good.size() / 2)},
                     {"other.nnue", netFileBytes(randomTestNet(3), nnue::architecture + 1)},
                     {"sum.nnue", badSum}};
    return options;
}

// The lines the engine says until the pong of a ping sent after the line,
// its comments ("#") aside.
Lines replyTo(EngineSession& engine, const std::string& line) {
    // Static, so the numbers go on rising across the tests of one process: the first call waits
    // for "pong 1", the next for "pong 2", and a late pong cannot end a later exchange.
    static int pings = 0;
    const std::string pong = "pong " + std::to_string(++pings);
    engine.send(line);
    engine.send("ping " + std::to_string(pings));
    Lines lines;
    // Ends at the matching pong, or when readLine gives up, and then returns what came so far. An
    // empty line is kept as a reply, since its first character reads as the null character.
    for (std::string reply; engine.readLine(reply, replyTimeoutMs) && reply != pong;)
        if (reply[0] != '#') lines.push_back(reply);
    return lines;
}

// The engine still plays: a short search of the start position ends in a
// move, and it waits without pondering.
void expectAMove(EngineSession& engine) {
    engine.send("new");
    engine.send("easy");
    engine.send("sd 3");
    engine.send("go");
    std::string line;
    EXPECT_TRUE(engine.waitForPrefix("move ", line, replyTimeoutMs)) << engine.transcript;
    // Sent only after the move has arrived, so it cannot cut the search short; from then on the
    // engine does not answer moves by itself.
    engine.send("force");
}

}  // namespace

TEST(NeuralEvaluation, DamagedFilesGetOneErrorLineEachAndTheEngineKeepsItsEvaluation) {
    EngineSession engine(withNetFiles());
    // The replies to these two lines are dropped here; otherwise the feature lines would count as
    // replies to the first command compared below.
    replyTo(engine, "xboard");
    replyTo(engine, "protover 2");
    // With a net built in, "eval nnue" succeeds, so the refusal can be expected only without one.
    if (!nnue::hasBuiltinNet()) {
        EXPECT_EQ(replyTo(engine, "eval nnue"), Lines{"Error (no net is loaded; nnue FILE loads one): nnue"});
    }
    struct Case {
        const char* line;
        const char* error;
    };
    // Run twice, before and after a good net is loaded. The option form gives the same reason as
    // the command but quotes the whole line instead of the file name.
    const Case damaged[] = {
        {"nnue missing.nnue", "Error (nnue: cannot open the file): missing.nnue"},
        {"nnue short.nnue", "Error (nnue: the file is cut short): short.nnue"},
        {"nnue other.nnue", "Error (nnue: a net of another architecture): other.nnue"},
        {"nnue sum.nnue", "Error (nnue: bad checksum): sum.nnue"},
        {"nnue", "Error (nnue needs a FILE)"},
        {"option EvalFile=sum.nnue", "Error (bad checksum): option EvalFile=sum.nnue"},
        {"eval quick", "Error (eval is linear or nnue): quick"},
    };
    // Comparing the whole list demands exactly one line besides comments, so a second message
    // fails as well.
    for (const Case& c : damaged) EXPECT_EQ(replyTo(engine, c.line), Lines{c.error}) << c.line;
    expectAMove(engine);

    // A good net loads silently and can be chosen; a damaged one after it leaves it in use.
    EXPECT_EQ(replyTo(engine, "nnue good.nnue"), Lines{});
    EXPECT_EQ(replyTo(engine, "eval nnue"), Lines{});
    for (const Case& c : damaged) EXPECT_EQ(replyTo(engine, c.line), Lines{c.error}) << c.line;
    // Going to linear and back shows that the good net is still loaded after the refusals:
    // choosing nnue again has to stay silent.
    EXPECT_EQ(replyTo(engine, "option Eval=linear"), Lines{});
    EXPECT_EQ(replyTo(engine, "option Eval=nnue"), Lines{});
    expectAMove(engine);
    engine.send("quit");
    EXPECT_EQ(engine.finish(), 0);
}

TEST(NeuralEvaluation, TheCommandLineLoadsAndChoosesTheNet) {
    EngineOptions options = withNetFiles();
    // The bad file comes first, so the test also shows that a refusal does not keep the later
    // arguments from taking effect.
    options.args = {"-nnue", "sum.nnue", "-nnue", "good.nnue", "-eval", "nnue"};
    EngineSession engine(options);
    replyTo(engine, "xboard");
    const Lines features = replyTo(engine, "protover 2");
    // The star marks the current choice, so this line shows that "-eval nnue" took effect.
    EXPECT_NE(std::find(features.begin(), features.end(), "feature option=\"Eval -combo linear /// *nnue\""),
              features.end())
        << engine.transcript;
    EXPECT_NE(std::find(features.begin(), features.end(), "feature option=\"EvalFile -file good.nnue\""),
              features.end())
        << engine.transcript;
    expectAMove(engine);
    engine.send("quit");
    EXPECT_EQ(engine.finish(), 0);
    // The refused file was said once.
    const std::string error = "Error (nnue: bad checksum): sum.nnue\n";
    const size_t at = engine.transcript.find(error);
    EXPECT_NE(at, std::string::npos) << engine.transcript;
    // Searches again from just behind the first hit. If there was none, at + 1 wraps round to 0
    // and the search simply covers the whole transcript.
    EXPECT_EQ(engine.transcript.find(error, at + 1), std::string::npos) << engine.transcript;
}

TEST(NeuralEvaluation, UciOptionsLoadAndChooseTheNet) {
    EngineSession engine(withNetFiles());
    engine.send("uci");
    Lines handshake;
    for (std::string line; engine.readLine(line, replyTimeoutMs) && line != "uciok";) handshake.push_back(line);
    // With a net built in it is the default.
    for (const char* option : {nnue::hasBuiltinNet() ? "option name Eval type combo default nnue var linear var nnue"
                                                     : "option name Eval type combo default linear var linear var nnue",
                               nnue::hasBuiltinNet() ? "option name EvalFile type string default <builtin>"
                                                     : "option name EvalFile type string default <empty>"})
        EXPECT_NE(std::find(handshake.begin(), handshake.end(), option), handshake.end()) << option;

    struct Case {
        const char* line;
        const char* reply;  // "": none
    };
    const bool builtin = nnue::hasBuiltinNet();
    // One session runs these in order, and each builds on the state before it: nnue is chosen for
    // good only after good.nnue has loaded, and the refused sum.nnue at the end must leave both
    // settings alone.
    const Case cases[] = {
        {"setoption name Eval value nnue",
         builtin ? "" : "info string setoption Eval: no net is loaded; EvalFile loads one"},
        {"setoption name Eval value linear", ""},
        {"setoption name EvalFile value missing.nnue",
         "info string setoption EvalFile: cannot open the file: missing.nnue"},
        {"setoption name EvalFile value other.nnue",
         "info string setoption EvalFile: a net of another architecture: other.nnue"},
        {"setoption name Eval value fast", "info string setoption Eval: linear or nnue, not \"fast\""},
        {"setoption name EvalFile value good.nnue", ""},
        {"setoption name Eval value nnue", ""},
        {"setoption name EvalFile value sum.nnue", "info string setoption EvalFile: bad checksum: sum.nnue"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        engine.send(c.line);
        // "readyok" marks the end of the replies here, as the pong does in replyTo.
        engine.send("isready");
        Lines replies;
        for (std::string line; engine.readLine(line, replyTimeoutMs) && line != "readyok";) replies.push_back(line);
        EXPECT_EQ(replies, c.reply[0] ? Lines{c.reply} : Lines{}) << engine.transcript;
    }
    engine.send("position startpos");
    engine.send("go depth 4");
    std::string line;
    EXPECT_TRUE(engine.waitForPrefix("bestmove ", line, replyTimeoutMs)) << engine.transcript;
    // A second "uci" lists the present values as defaults, which shows what the cases above left
    // behind.
    engine.send("uci");
    // The blank at the end of the prefix keeps it from matching the EvalFile line.
    EXPECT_TRUE(engine.waitForPrefix("option name Eval ", line, replyTimeoutMs));
    EXPECT_EQ(line, "option name Eval type combo default nnue var linear var nnue");
    EXPECT_TRUE(engine.waitForPrefix("option name EvalFile ", line, replyTimeoutMs));
    EXPECT_EQ(line, "option name EvalFile type string default good.nnue");
    engine.send("quit");
    EXPECT_EQ(engine.finish(), 0);
}
