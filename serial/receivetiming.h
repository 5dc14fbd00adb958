#ifndef RECEIVETIMING_H
#define RECEIVETIMING_H

// Quiet time after the last received byte before the bytes are handled.
constexpr int RxQuietMs = 10; // milliseconds

// Longest wait from the first byte of a read to its handling, for a stream
// that never goes quiet; at 1200 baud 30 bytes, more than any frame.
constexpr int RxMaxWaitMs = 250; // milliseconds

#endif // RECEIVETIMING_H
