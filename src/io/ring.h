// Inside the input channel: what the polls share with the input thread.
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>

// The one lock: held for one byte's store or one line's copy, never while a
// command runs or anything is printed.
extern std::mutex inputMutex;
// Signalled when a line is complete or input has ended, and when the thread ends.
extern std::condition_variable& inputSignal;
// Standard input has ended for good; every byte read before is in the ring.
extern std::atomic<int> inputEnded;

// Starts the input thread unless it runs already.
void startInputThread();

// What takeInputLine found.
enum class RingLine { none, whole, tooLong };
// Copies the oldest complete line into line (lineBufferSize bytes) and
// removes it from the ring. Of a line that was too long only its first
// echoLength characters are kept.
RingLine takeInputLine(char* line);
