/*
 * Calls mainLoopDuties directly and checks the lines it logs and the flags it sets. Two duties are
 * covered: the game end lines in xboard mode, and asking a bughouse partner to sit while the
 * opponent lets time pass. Both work from global state, so each test arranges the flags first and
 * then calls. A mark in partnership keeps each message from being repeated on the next call, and
 * clearing the mark allows it again.
 */
#include <gtest/gtest.h>

#include <string>

#include "board/board.h"
#include "driver/driver.h"
#include "common/flags.h"
#include "io/io.h"
#include "io/log_capture.h"

// Every flag the loop reads, cleared; each test sets what it needs.
class MainLoop : public ::testing::Test {
protected:
    void SetUp() override {
        gameControl.xboardMode = gameControl.gameInProgress = gameControl.forceMode = gameControl.analyzeMode =
            partnership.havePartner = partnership.gameEndSent = 0;
        partnership.askedPartnerToSit = partnership.partnerSitting = 0;
        gameControl.crazyhouseMode = 1;
        gameControl.ponderOn = 0;
        searchControl.timeLimit = 0;
    }
    // SetUp is virtual, so after a Stalling test this arranges the stalled game again, not the
    // cleared state; the next test's own SetUp decides what it starts with.
    void TearDown() override { SetUp(); }
};

static const char* const gameEnd =
    "> tellics gameend1\n> tellics gameend2\n> tellics gameend3\n> tellics gameend4\n";

TEST_F(MainLoop, SendsTheGameEndLinesOncePerGame) {
    LogCapture log;
    gameControl.xboardMode = 1;
    mainLoopDuties();
    mainLoopDuties();
    EXPECT_EQ(log.text(), gameEnd);
    EXPECT_EQ(partnership.gameEndSent, 1);
    // A new game clears the mark; its end sends the lines once more.
    partnership.gameEndSent = 0;
    gameControl.gameInProgress = 1;
    gameControl.forceMode = 1;
    // This call must add nothing while a game is in progress: the log at the end holds exactly two
    // sets of lines.
    mainLoopDuties();
    gameControl.gameInProgress = 0;
    mainLoopDuties();
    EXPECT_EQ(log.text(), std::string(gameEnd) + gameEnd);
}

TEST_F(MainLoop, NoGameEndLinesWhenSomethingSuppressesThem) {
    int* const suppressors[] = {&gameControl.gameInProgress, &partnership.havePartner, &gameControl.analyzeMode};
    for (int* flag : suppressors) {
        LogCapture log;
        // Clears the suppressor of the round before, so each flag has to stop the lines on its
        // own. xboardMode is then turned on, because without it the silence would prove nothing.
        SetUp();
        gameControl.xboardMode = 1;
        *flag = 1;
        gameControl.forceMode = 1;
        mainLoopDuties();
        EXPECT_EQ(log.text(), "");
        EXPECT_EQ(partnership.gameEndSent, 0);
    }
    LogCapture log;
    SetUp();
    mainLoopDuties();  // not in xboard mode
    EXPECT_EQ(log.text(), "");
}

// A bughouse game on the opponent's move.
class Stalling : public MainLoop {
protected:
    void SetUp() override {
        MainLoop::SetUp();
        gameControl.gameInProgress = 1;
        gameControl.crazyhouseMode = 0;
        gameBoard.sideToMove = black;
        gameBoard.engineColor = white;
    }
    // Moves the start of the turn back by ms instead of sleeping, so a wait of ten seconds costs
    // the test no time.
    static void waited(double ms) { gameBoard.turnStartMs = double(nowMs()) - ms; }
};

static const char* const sitTell = "> tellics ptell sit (my opponent is waiting for something)\n";

TEST_F(Stalling, AsksThePartnerToSitOnceAfterTenSeconds) {
    LogCapture log;
    waited(5000);
    mainLoopDuties();
    EXPECT_EQ(log.text(), "");
    // SetUp left timeLimit at 0, so the duties have raised it on the opponent's move, even though
    // no tell was due yet.
    EXPECT_EQ(searchControl.timeLimit, 100000000.0);
    waited(10000);
    // The first call sends the tell, since at least 10000 ms have passed by then; the second finds
    // askedPartnerToSit set and stays silent.
    mainLoopDuties();
    mainLoopDuties();
    EXPECT_EQ(log.text(), sitTell);
    EXPECT_EQ(partnership.askedPartnerToSit, 1);
    EXPECT_EQ(searchControl.timeLimit, 100000000.0);
    partnership.askedPartnerToSit = 0;
    mainLoopDuties();
    EXPECT_EQ(log.text(), std::string(sitTell) + sitTell);
}

TEST_F(Stalling, NoTellWhenItIsNotDue) {
    struct Case {
        const char* name;
        void (*arrange)();
    };
    const Case cases[] = {
        {"partner sits already", [] { partnership.partnerSitting = 1; }},
        {"crazyhouse", [] { gameControl.crazyhouseMode = 1; }},
        {"force mode", [] { gameControl.forceMode = 1; }},
        {"no game", [] { gameControl.gameInProgress = 0; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        SetUp();
        // A minute is far beyond the ten seconds, so only the arranged flag can hold the tell
        // back. arrange has to run after SetUp, which would undo it.
        waited(60000);
        c.arrange();
        mainLoopDuties();
        EXPECT_EQ(log.text(), "");
        EXPECT_EQ(partnership.askedPartnerToSit, 0);
    }
}
