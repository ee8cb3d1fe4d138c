// The data mode: self-play crazyhouse games of the modern search at a node
// limit, in worker processes, whose quiet positions, scored by the search
// and labelled with the game's result, go to one file of training records
// (testmodes/trainingdata.h).
#pragma once

// korvalein datagen -out FILE [-jobs N] [-games N] [-positions N] [-hours H]
// [-nodes N] [-seed S] [-random-plies MIN MAX] [-openings FILE]; returns
// the exit status.
int runDatagen(int argc, char** argv);
