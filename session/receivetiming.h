#ifndef RECEIVETIMING_H
#define RECEIVETIMING_H

// Quiet time after the last received byte before the bytes are handled.
constexpr int RxQuietMs = 10; // milliseconds

// Longest wait from the first byte of a read to its showing, for a stream
// that never goes quiet; at 1200 baud 30 bytes, more than any frame.
constexpr int RxMaxWaitMs = 250; // milliseconds

// Handling a read of a busy line, and the repaint that shows it, take up to
// some 20 milliseconds (a 4 KiB slice at ten times the line rate); the read
// is taken this long before RxMaxWaitMs is up, so that its first byte is on
// screen in time.
constexpr int RxShowMs = 30;                         // milliseconds
constexpr int RxDeadlineMs = RxMaxWaitMs - RxShowMs; // milliseconds

// Most bytes handled in one turn of the event loop: a flood drains a slice
// at a time, and the window repaints and answers between slices.
constexpr int RxSliceBytes = 4 * 1024; // bytes

// Closing the port reads what has arrived in at most this many takes from
// the driver, each as much as the port's buffer holds: a stream that never
// stops cannot keep the close waiting.
constexpr int CloseReadPasses = 8;

#endif // RECEIVETIMING_H
