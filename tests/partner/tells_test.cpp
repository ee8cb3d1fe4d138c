/*
 * Checks how the engine hears its bughouse partner: which flags a tell sets, what is printed back,
 * and when nothing is. Tests call partnerTell and partnerHelp directly or send a whole "ptell"
 * line through parseCommand, then compare captured standard output and the shared partnership and
 * searchControl globals. Some tables are conversations whose rows build on the rows before, so
 * their order matters. The last fixture goes through the input ring and pollInput instead, to see
 * how sitting and the clock act on the stop flag.
 */
#include <gtest/gtest.h>

#include <string>

#include "board/board.h"
#include "commands/commands.h"
#include "game/game.h"
#include "notation/notation.h"
#include "common/flags.h"
#include "io/input_fixture.h"
#include "partner/partner.h"
#include "support/board_check.h"
#include "support/positions.h"

namespace {

// Replies are compared byte for byte, so spelling, double spaces and a space before a line feed
// are part of the expected text.
constexpr const char* listHelp =
    "tellics ptell I understand the following commands:  sitting/frozen, sit, go/move, flag and abort. Also If you "
    "tell me a move then I'll play it. Tell me help <the command> for help on that command.\n"
    "tellics ptell I also understand need/no, trade/don't trade, fast/slow and dead/x.\n";
constexpr const char* flagHelp =
    "tellics ptell Use flag to tell me to flag my opponent (I usally have autoflag on, but sometimes I forget).\n";
constexpr const char* sitHelp = "tellics ptell sit means to sit, go means to stop sitting. \n";

// Gives the tests a blank partnership and search control. Here partnerSitting becomes 0, while
// startNewGame leaves it at 1, so a test can see a tell raise it.
void clearPartnerFlags() {
    partnership.partnerSitting = partnership.partnerSaidGo = partnership.engineSitting = partnership.sittingTellSent =
        partnership.askedPartnerToSit = 0;
    searchControl.stopSearch = searchControl.moveNow = searchControl.keepWaiting = searchControl.pondering =
        partnership.havePartner = 0;
    partnership.partnerMove = int(noMove);
    partnership.partnerNeeds = partnership.partnerRefuses = partnership.partnerAskedFast = 0;
    // Replies depend on which greetings and words were already answered, so that memory has to go
    // too.
    forgetPartnerTalk();
}

// Runs one whole command line and returns all it printed to standard output, or "" when the engine
// stayed silent. GoogleTest allows one stdout capture at a time, so this must not be called while
// another is open.
std::string replyTo(const char* line) {
    ::testing::internal::CaptureStdout();
    parseCommand(line);
    return ::testing::internal::GetCapturedStdout();
}

// A bughouse game in progress on the game board, the partnership neutral.
class PartnerTells : public ::testing::Test {
protected:
    // The flags are cleared last, so nothing startGame does to them reaches the test. The game
    // must be bughouse: with a crazyhouse game in progress, tells other than help are ignored.
    void SetUp() override {
        startGame(gameBoard, true);
        gameControl.gameInProgress = 1;
        clearPartnerFlags();
    }
    void TearDown() override {
        startGame(gameBoard, false);
        gameControl.gameInProgress = 0;
        clearPartnerFlags();
    }
};

TEST_F(PartnerTells, WordsSetTheFlagsInAnyLetterCase) {
    // One conversation: each tell acts on what the ones before left. Before
    // every tell a sitting tell has gone out and a real search is running.
    struct Step {
        const char* word;
        // 0 for a word acted on, 1 for a greeting, -1 for a word not understood.
        int result;
        const char* reply;
        int partnerSitting, engineSitting, sittingTellSent, partnerSaidGo, stopSearch;
    };
    // The sitting flags and partnerSaidGo carry over from row to row. "sit" makes the engine sit,
    // and "SITTING" ends that as it sets partnerSitting; "cancel" clears both. "Go" sets
    // partnerSaidGo, and no later row clears it.
    const Step steps[] = {
        {"sit", 0, "tellics ptell sitting\n", 0, 1, 1, 0, 0},
        {"SITTING", 0, "", 1, 0, 0, 0, 0},
        {"Sit", 0, "tellics ptell sitting\n", 1, 1, 1, 0, 0},
        {"cancel", 0, "", 0, 0, 0, 0, 0},
        {"SIT", 0, "tellics ptell sitting\n", 0, 1, 1, 0, 0},
        {"Go", 0, "", 0, 0, 0, 1, 1},
        {"Frozen", 0, "", 1, 0, 0, 1, 0},
        {"FLAG", 0, "tellics flag\n", 1, 0, 1, 1, 0},
        {"Abort", 0, "tellics abort\n", 1, 0, 1, 1, 0},
        {"HiYa", 1, "tellics ptell hi!\n", 1, 0, 1, 1, 0},
        {"thanks", -1, "", 1, 0, 1, 1, 0},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.word);
        // Set before each tell, so a 0 afterwards shows that this word cleared it; after "FLAG"
        // the 1 remains. In the same way a stopSearch of 1 must come from this word.
        partnership.sittingTellSent = 1;
        searchControl.stopSearch = 0;
        ::testing::internal::CaptureStdout();
        EXPECT_EQ(partnerTell(s.word, ""), s.result);
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), s.reply);
        EXPECT_EQ(partnership.partnerSitting, s.partnerSitting);
        EXPECT_EQ(partnership.engineSitting, s.engineSitting);
        EXPECT_EQ(partnership.sittingTellSent, s.sittingTellSent);
        EXPECT_EQ(partnership.partnerSaidGo, s.partnerSaidGo);
        EXPECT_EQ(searchControl.stopSearch, s.stopSearch);
    }
}

TEST_F(PartnerTells, NeedAndNoKeepWhichPiecesThePartnerWants) {
    // One conversation: each tell acts on what the ones before left.
    struct Step {
        const char* word;
        const char* second;
        const char* third;
        int result, needs, refuses;
    };
    // One bit per piece type, so a set of pieces is an OR of these. The king has none here: "need
    // a king" is refused and changes nothing.
    constexpr int n = 1 << knight, q = 1 << queen, r = 1 << rook, p = 1 << pawn, b = 1 << bishop;
    // A piece stands in at most one of the two sets. "no knights" takes n out of needs, leaving r,
    // and adds it to refuses, giving q and n; "need queen" moves q the other way. "trade" and
    // "don't trade" overwrite both sets with all five or none, and a later "need n" moves just n
    // across. Rows with -1 leave both as they were.
    const Step steps[] = {
        {"need", "n", "", 0, n, 0},
        {"NEED", "a", "Rook", 0, n | r, 0},
        {"no", "q", "", 0, n | r, q},
        {"no", "knights", "", 0, r, q | n},
        {"need", "queen", "", 0, r | q, n},
        {"need", "pawns", "", 0, r | q | p, n},
        {"need", "", "", -1, r | q | p, n},
        {"need", "a", "king", -1, r | q | p, n},
        {"no", "problem", "", -1, r | q | p, n},
        {"trade", "", "", 0, p | n | b | r | q, 0},
        {"don't", "trade", "", 0, 0, p | n | b | r | q},
        {"need", "n", "", 0, n, p | b | r | q},
        {"trade", "", "", 0, p | n | b | r | q, 0},
        {"no", "trades", "", 0, 0, p | n | b | r | q},
        {"cancel", "", "", 0, 0, 0},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(std::string(s.word) + " " + s.second + " " + s.third);
        ::testing::internal::CaptureStdout();
        EXPECT_EQ(partnerTell(s.word, s.second, s.third), s.result);
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
        EXPECT_EQ(partnership.partnerNeeds, s.needs);
        EXPECT_EQ(partnership.partnerRefuses, s.refuses);
    }
    // A capture of a needed piece meets the need; a new game forgets every wish.
    ASSERT_TRUE(setFen(gameBoard, "4k3/8/8/3n4/4P3/8/8/4K3[] w - - 0 1", true));
    partnership.partnerNeeds = n | p;
    partnership.partnerRefuses = q;
    // A king step captures nothing, so both needs remain; the pawn's capture on d5 takes a knight
    // and clears that bit. The moves are not played: notePieceSent is called while the captured
    // piece still stands on its square.
    notePieceSent(gameBoard, textToMove(gameBoard, "e1e2"));
    EXPECT_EQ(partnership.partnerNeeds, n | p);
    notePieceSent(gameBoard, textToMove(gameBoard, "e4d5"));
    EXPECT_EQ(partnership.partnerNeeds, p);
    startNewGame(gameBoard);
    EXPECT_EQ(partnership.partnerNeeds, 0);
    EXPECT_EQ(partnership.partnerRefuses, 0);
}

TEST_F(PartnerTells, OtherProgramsWordsForSpeedAndMoves) {
    // One conversation, as a partner program speaks: "dead" while it has no
    // move, "x" once it has, "fast" and "slow", "move" alone or with a move.
    struct Step {
        const char* word;
        const char* second;
        int askedFast, partnerSitting, partnerSaidGo, moveNow;
        const char* partnerMove;  // "" for none
        int engineSitting;        // the engine's own wait goes on
    };
    // "dead" and "Fast" set partnerAskedFast, "X" and "slow" clear it, but "X" leaves
    // partnerSitting at 1. A bare "move" sets partnerSaidGo; with a readable move it stores that
    // move and sets moveNow. "now" is no move, so the last row keeps e2e4 from the row before, and
    // moveNow, which the loop does not clear, stays 1.
    const Step steps[] = {
        {"dead", "", 1, 1, 0, 0, "", 0},
        {"X", "", 0, 1, 0, 0, "", 1},
        {"Fast", "", 1, 1, 0, 0, "", 1},
        {"move", "", 1, 1, 1, 0, "", 0},
        {"slow", "", 0, 1, 1, 0, "", 1},
        {"move", "e2e4", 0, 1, 1, 1, "e2e4", 0},
        {"MOVE", "now", 0, 1, 1, 1, "e2e4", 0},
    };
    partnership.partnerSitting = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(std::string(s.word) + " " + s.second);
        // Set again for each row: a 0 afterwards means that this word ended the engine's wait, as
        // "dead" and "move" do.
        partnership.engineSitting = partnership.sittingTellSent = 1;
        ::testing::internal::CaptureStdout();
        EXPECT_EQ(partnerTell(s.word, s.second), tellHandled);
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
        EXPECT_EQ(partnership.partnerAskedFast, s.askedFast);
        EXPECT_EQ(partnership.partnerSitting, s.partnerSitting);
        EXPECT_EQ(partnership.partnerSaidGo, s.partnerSaidGo);
        EXPECT_EQ(searchControl.moveNow, s.moveNow);
        EXPECT_EQ(partnership.engineSitting, s.engineSitting);
        EXPECT_EQ(partnership.partnerMove, *s.partnerMove ? int(textToMove(gameBoard, s.partnerMove)) : int(noMove));
    }
    // The speed asked for is the game's: a new one forgets it.
    partnership.partnerAskedFast = 1;
    startNewGame(gameBoard);
    EXPECT_EQ(partnership.partnerAskedFast, 0);
}

TEST_F(PartnerTells, PtellAnswersWhatItUnderstandsAndApologisesForTheRest) {
    struct Case {
        const char* line;
        const char* reply;
    };
    // An apology repeats at most two words, joined by a space: "thanks a lot" comes back as
    // "thanks a", and "thanks" alone keeps the space before the line feed.
    const Case cases[] = {
        {"ptell help flag", flagHelp},
        {"ptell HELP", listHelp},
        {"ptell help xyz", "tellics ptell Sorry I don't have help on xyz\n"},
        {"ptell hello", "tellics ptell hi!\n"},
        {"ptell Hello partner", "tellics ptell hi!\n"},
        {"ptell hi!", "tellics ptell hi!\n"},
        {"ptell thanks", "tellics ptell Sorry, I didn't understand thanks \n"},
        {"ptell thanks a lot", "tellics ptell Sorry, I didn't understand thanks a\n"},
        {"ptell", ""},
        // Other programs' apologies and acknowledgements are never answered.
        {"ptell Sorry", ""},
        {"ptell Sorry , I didn't understand thanks", ""},
        {"ptell (Sorry)", ""},
        {"ptell OK, sitting", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        partnership.havePartner = 0;
        forgetPartnerTalk();
        EXPECT_EQ(replyTo(c.line), c.reply);
        EXPECT_EQ(partnership.havePartner, 1);
    }
}

// The last row guards the silent ones: unknown words still get an apology here, so the silence
// after lines such as "+++n" is not a general one.
TEST_F(PartnerTells, GreetingsAndOtherProgramsLinesGetNoApology) {
    struct Case {
        const char* line;
        const char* reply;
    };
    // Each line as the first of a game's talk.
    const Case cases[] = {
        {"ptell Hi.  Thanks for being my partner.  Tell me \"help\" for the commands", "tellics ptell hi!\n"},
        {"ptell Hello! I am Sjeng and hope you enjoy playing with me.", "tellics ptell hi!\n"},
        {"ptell Greetings.", "tellics ptell hi!\n"},
        {"ptell HEY", "tellics ptell hi!\n"},
        {"ptell ---trades", ""},
        {"ptell +++n", ""},
        {"ptell Ok, I sit next move. Tell me when to go.", ""},
        {"ptell Commands that I understand are : sit, go, fast, slow", ""},
        {"ptell Flagging...", ""},
        {"ptell p doesn't mate me anymore", ""},
        {"ptell what now", "tellics ptell Sorry, I didn't understand what now\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        forgetPartnerTalk();
        EXPECT_EQ(replyTo(c.line), c.reply);
    }
}

TEST_F(PartnerTells, TwoProgramsAnsweringEachOtherFallSilent) {
    // Whatever comes back, the engine answers each greeting and each word once
    // a game, so a partner that answers every line gets a finite conversation.
    EXPECT_EQ(replyTo("ptell hi!"), "tellics ptell hi!\n");
    // Greetings share one answer whatever their wording, so "Hello" after "hi!" is silent;
    // apologies are remembered by word, without regard to letter case, so "HUH" matches "huh".
    EXPECT_EQ(replyTo("ptell hi!"), "");
    EXPECT_EQ(replyTo("ptell Hello"), "");
    EXPECT_EQ(replyTo("ptell huh"), "tellics ptell Sorry, I didn't understand huh \n");
    EXPECT_EQ(replyTo("ptell huh"), "");
    EXPECT_EQ(replyTo("ptell HUH"), "");
    // A hundred different words would get past a check for repeats alone, so this also asks for a
    // cap on apologies. The bound of 20 is loose and does not fix the exact number.
    int apologies = 0;
    for (int i = 0; i < 100; ++i) {
        const std::string line = "ptell word" + std::to_string(i);
        if (!replyTo(line.c_str()).empty()) ++apologies;
    }
    EXPECT_LT(apologies, 20);
    // A new game starts the talk afresh.
    forgetPartnerTalk();
    EXPECT_EQ(replyTo("ptell hi!"), "tellics ptell hi!\n");
}

TEST_F(PartnerTells, HelpTopicsInAnyLetterCase) {
    struct Case {
        const char* topic;
        const char* reply;
    };
    const Case cases[] = {
        {"intro",
         "tellics ptell Hi.  Thanks for being my partner.  Tell me \"help\" for the commands I understand.\n"},
        {"SITTING",
         "tellics ptell if you tell me that you are sitting I know that no stuff comes for me or my opponent. \n"},
        {"frozen",
         "tellics ptell if you tell me that you are sitting I know that no stuff comes for me or my opponent. \n"},
        {"sit", sitHelp},
        {"Go", sitHelp},
        {"flag", flagHelp},
        {"ABORT", "tellics ptell Use abort to make me offer or accept an abort request\n"},
        {"", listHelp},
        {"move", "tellics ptell Sorry I don't have help on move\n"},
        // Each word the list's second line names has a topic.
        {"Trade", "tellics ptell trade makes me welcome every capture for you; don't trade (or no trades) makes me "
                  "keep every piece from your opponent.\n"},
        {"DEAD", "tellics ptell fast makes me move quickly, slow as usual again; dead tells me you have no move until "
                 "a piece comes, so I move quickly until you tell me x.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.topic);
        ::testing::internal::CaptureStdout();
        partnerHelp(c.topic);
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), c.reply);
    }
}

TEST_F(PartnerTells, ACrazyhouseGameAnswersOnlyHelp) {
    startGame(gameBoard, false);
    clearPartnerFlags();
    // Nothing is cleared between these lines, so a flag raised by one of them would still show in
    // the checks after it. The flags hold 0 or 1, so a sum of 0 means that all are clear.
    for (const char* line : {"ptell sit", "ptell sitting", "ptell go", "ptell N@f7", "ptell thanks", "ptell hello"}) {
        SCOPED_TRACE(line);
        EXPECT_EQ(replyTo(line), "");
        EXPECT_EQ(partnership.engineSitting + partnership.partnerSitting + partnership.partnerSaidGo +
                      searchControl.moveNow + searchControl.stopSearch,
                  0);
        EXPECT_EQ(partnership.partnerMove, int(noMove));
    }
    EXPECT_EQ(replyTo("ptell help sit"), sitHelp);

    // Between games the tells are heard again.
    gameControl.gameInProgress = 0;
    // The variant is still crazyhouse; gameInProgress at 0 is what lets through the same "ptell
    // sit" that got no answer above.
    EXPECT_EQ(replyTo("ptell sit"), "tellics ptell sitting\n");
    EXPECT_EQ(partnership.engineSitting, 1);
}

TEST_F(PartnerTells, AMoveIsStoredEvenWhenItIsNotLegalNow) {
    struct Case {
        const char* text;
        Move move;
    };
    const Case cases[] = {
        {"N@f7", makeDrop(knight, squareNamed("f7"))},  // no knight in hand, and f7 is taken
        {"e2e5", makeMoveWord(squareNamed("e2"), squareNamed("e5"), pawn)},
        {"Nf3", makeMoveWord(squareNamed("g1"), squareNamed("f3"), knight)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The move ends even a sitting engine's real search.
        partnership.engineSitting = partnership.sittingTellSent = 1;
        searchControl.moveNow = searchControl.stopSearch = 0;
        partnership.partnerMove = int(noMove);
        EXPECT_EQ(replyTo((std::string("ptell ") + c.text).c_str()), "");
        EXPECT_EQ(partnership.partnerMove, int(c.move));
        EXPECT_EQ(searchControl.moveNow + searchControl.stopSearch, 2);
        EXPECT_EQ(partnership.engineSitting + partnership.sittingTellSent, 0);
    }
}

// The polls hand their lines to the interpreter, as in the engine.
class SittingSearch : public InputTest {
protected:
    // The base SetUp goes first: it points lineHandler at recordLine and drains old input, so
    // leftovers are recorded and dropped, not run. Setting parseCommand before it would be undone.
    void SetUp() override {
        InputTest::SetUp();
        startGame(gameBoard, true);
        gameControl.gameInProgress = 1;
        clearPartnerFlags();
        savedLimit = searchControl.timeLimit;
        lineHandler = parseCommand;
    }
    // The base TearDown drains while lineHandler is still parseCommand, so the line feed it
    // stores, and anything left before it, runs as a command. The board and flags are reset
    // afterwards for that reason.
    void TearDown() override {
        searchControl.timeLimit = savedLimit;
        InputTest::TearDown();
        startGame(gameBoard, false);
        gameControl.gameInProgress = 0;
        clearPartnerFlags();
    }
    double savedLimit = 0;
};

TEST_F(SittingSearch, TimeRunsOutWithoutStoppingARealSearchButAPonderSearchStops) {
    struct Case {
        int pondering;
        int stops;
    };
    const Case cases[] = {{0, 0}, {1, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "pondering " << c.pondering);
        searchControl.timeLimit = 1000;
        // The turn began 2000 ms ago with a limit of 1000, so the time is used up in both rows;
        // pondering alone decides whether the poll stops the search.
        gameBoard.turnStartMs = double(nowMs()) - 2000;
        partnership.engineSitting = 1;
        searchControl.pondering = c.pondering;
        searchControl.stopSearch = 0;
        pollInput();
        EXPECT_EQ(searchControl.stopSearch, c.stops);
    }

    // "go" ends the sitting, and with it the real search.
    searchControl.pondering = searchControl.stopSearch = 0;
    // A fresh start puts the clock far inside the limit, so the stop seen below has to come from
    // "go" and not from the time.
    gameBoard.turnStartMs = double(nowMs());
    ::testing::internal::CaptureStdout();
    storeText("ptell go\n");
    pollInput();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(searchControl.stopSearch + partnership.partnerSaidGo, 2);
    EXPECT_EQ(partnership.engineSitting, 0);
}

}  // namespace
