// The two modes that replay a game file without an interface: the test
// mode lets the engine think at every position (or at one), the speed test
// times make/unmake, eval and quiet-move generation over the game.
#pragma once

// korvalein test FILE [MOVENUMBER COLOUR]; returns the exit status.
int runTestMode(int argc, char** argv);
// korvalein speedtest FILE; returns the exit status.
int runSpeedTest(int argc, char** argv);
