// "help": the commands a person at the keyboard is most likely to want.
// Under today's protocol the list comes as comments, which interfaces
// leave alone.
#include "commands/words.h"
#include "io/io.h"

namespace {

constexpr const char* helpText =
    "Commands (one a line):\n"
    "  variant crazyhouse|bughouse   start a game; the old protocol needs it (or reset) before moves\n"
    "  new                           a new game under today's protocol\n"
    "  e2e4, P@e4, e7e8Q             a move; usermove MOVE under today's protocol\n"
    "  go, force, ?, undo, remove    play the side to move, only take moves, move now, take back\n"
    "  level M B I, st S, sd D       time control, seconds a move, depth limit\n"
    "  time N, otim N                the clocks, in centiseconds\n"
    "  post, nopost, analyze, exit   thinking lines on and off, analysis\n"
    "  setboard FEN, edit            set up a position\n"
    "  hash MB, cores N, search modern|classic, learn on|off, log on|off|FILE\n"
    "  quit                          end the engine\n";

}  // namespace

void helpCommand(const CommandWords&, const char*) { comment(helpText); }
