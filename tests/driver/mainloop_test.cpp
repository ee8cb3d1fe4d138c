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
        xboardMode = gameInProgress = forceMode = analyzeMode = havePartner = gameEndSent = 0;
        askedPartnerToSit = partnerSitting = 0;
        crazyhouseMode = 1;
        ponderOn = 0;
        timeLimit = 0;
    }
    void TearDown() override { SetUp(); }
};

static const char* const gameEnd =
    "> tellics gameend1\n> tellics gameend2\n> tellics gameend3\n> tellics gameend4\n";

TEST_F(MainLoop, SendsTheGameEndLinesOncePerGame) {
    LogCapture log;
    xboardMode = 1;
    mainLoopDuties();
    mainLoopDuties();
    EXPECT_EQ(log.text(), gameEnd);
    EXPECT_EQ(gameEndSent, 1);
    // A new game clears the mark; its end sends the lines once more.
    gameEndSent = 0;
    gameInProgress = 1;
    forceMode = 1;
    mainLoopDuties();
    gameInProgress = 0;
    mainLoopDuties();
    EXPECT_EQ(log.text(), std::string(gameEnd) + gameEnd);
}

TEST_F(MainLoop, NoGameEndLinesWhenSomethingSuppressesThem) {
    int* const suppressors[] = {&gameInProgress, &havePartner, &analyzeMode};
    for (int* flag : suppressors) {
        LogCapture log;
        SetUp();
        xboardMode = 1;
        *flag = 1;
        forceMode = 1;
        mainLoopDuties();
        EXPECT_EQ(log.text(), "");
        EXPECT_EQ(gameEndSent, 0);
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
        gameInProgress = 1;
        crazyhouseMode = 0;
        gameBoard.sideToMove = black;
        gameBoard.engineColor = white;
    }
    static void waited(double ms) { gameBoard.turnStartMs = double(nowMs()) - ms; }
};

static const char* const sitTell = "> tellics ptell sit (my opponent is waiting for something)\n";

TEST_F(Stalling, AsksThePartnerToSitOnceAfterTenSeconds) {
    LogCapture log;
    waited(5000);
    mainLoopDuties();
    EXPECT_EQ(log.text(), "");
    EXPECT_EQ(timeLimit, 100000000.0);
    waited(10000);
    mainLoopDuties();
    mainLoopDuties();
    EXPECT_EQ(log.text(), sitTell);
    EXPECT_EQ(askedPartnerToSit, 1);
    EXPECT_EQ(timeLimit, 100000000.0);
    askedPartnerToSit = 0;
    mainLoopDuties();
    EXPECT_EQ(log.text(), std::string(sitTell) + sitTell);
}

TEST_F(Stalling, NoTellWhenItIsNotDue) {
    struct Case {
        const char* name;
        void (*arrange)();
    };
    const Case cases[] = {
        {"partner sits already", [] { partnerSitting = 1; }},
        {"crazyhouse", [] { crazyhouseMode = 1; }},
        {"force mode", [] { forceMode = 1; }},
        {"no game", [] { gameInProgress = 0; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        SetUp();
        waited(60000);
        c.arrange();
        mainLoopDuties();
        EXPECT_EQ(log.text(), "");
        EXPECT_EQ(askedPartnerToSit, 0);
    }
}
