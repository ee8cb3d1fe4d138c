#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "board/bittables.h"
#include "board/board.h"
#include "board/values.h"
#include "commands/commands.h"
#include "commands/reports.h"
#include "common/flags.h"
#include "driver/driver.h"
#include "eval/nnue.h"
#include "game/game.h"
#include "io/io.h"
#include "search/engine.h"
#include "search/search.h"
#include "tables/tt.h"

// A knight leaves the hand and lands on the board: the engine's game in
// one picture.
static const char* const picture[8] = {
    "      ,^.__",
    "     /  o  \\__",
    "    /   ___  _)   +---+---+---+",
    "   /   /   ''     |   |###|   |",
    "  (   (     -->   +---+---+---+",
    "   \\___\\          |###| N |###|",
    "   |_____|        +---+---+---+",
    "  (_______)       |   |###|   |",
};

// One output per line, so that every banner line is marked in the log.
static void printBanner() {
    output("\n");
    output("\n");
    for (const char* line : picture) outputf("%s\n", line);
    output("\n");
    outputf(" Korvalein %s \n", versionLabel);
    output(" by the Korvalein developers, with thanks to every tester and sparring partner\n");
    if (webPageAddress[0]) outputf(" Web page: %s\n", webPageAddress);
    output("\n");
}

// A standard stream closed at the start gets a stand-in that behaves as
// closed (reading finds the end, writing fails), so that no file the engine
// opens later takes its descriptor and receives its text.
static void standInForClosedStreams() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        int ends[2];
        if (pipe(ends) != 0) continue;
        const int kept = fd == 0 ? ends[0] : ends[1];
        if (kept != fd) dup2(kept, fd);
        for (int end : ends)
            if (end != fd) close(end);
    }
}

void startUp(StartFor use) {
    standInForClosedStreams();
    // A closed standard output must end the engine through output's own
    // error report, not through the signal, from the banner's first line on.
    signal(SIGPIPE, SIG_IGN);
    const bool engine = use == StartFor::engine;
    holdLog(engine ? defaultLogName() : "");
    // A mode's banner and table sizes go to its log alone, if it keeps one;
    // the settings file's replies are still shown.
    if (!engine) setStandardOutput(StandardOutput::LogOnly);
    printBanner();
    // Interfaces send the interrupt to the engine; a mode at the command
    // line ends on it from the first moment, start-up included.
    if (engine) signal(SIGINT, SIG_IGN);
    analysisStatus = [] { xboardObserver.statusLine(engineSearch.main); };
    lineHandler = parseCommand;
    resetParameters();
    initBitTables();
    buildPieceSquareTables();
    nnue::loadBuiltinNet();
    // The net is the modern search's evaluation whenever one is built in.
    if (engineSettings.eval.netLoaded) engineSettings.eval.kind = EvalKind::nnue;
    gameControl.gameInProgress = 0;
    partnership.havePartner = 0;
    gameControl.ponderOn = 1;
    startNewGame(gameBoard);
    setGameVariant(Variant::crazyhouse);
    if (allocateTables(defaultTableBytes) != 0) {
        fputs("Not enough memory!\n", stderr);
        exit(1);
    }
    if (!engine) setStandardOutput(StandardOutput::Direct);
    char name[pathBufferSize];
    snprintf(name, sizeof name, "kv-%s.ini", versionLabel);
    readCommandFile(name);
}
