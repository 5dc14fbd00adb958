#ifndef SENDPACING_H
#define SENDPACING_H

// How the senders of many frames (a replay, a send list) share the line.

// Bytes the serial port may hold unwritten: about two frames. More would let
// a stop, or the line's pace, lag behind by what the queue holds.
constexpr long long SendQueueBytes = 48; // bytes

// How soon a busy line is looked at again.
constexpr int BusyLineMs = 1; // milliseconds

// The longest a sender sleeps before it looks at the clock again: a clock
// that jumps (a suspended machine) is seen soon.
constexpr int LongestSleepMs = 50; // milliseconds

#endif // SENDPACING_H
