#ifndef SERIALPORT_CONSTANTS_H
#define SERIALPORT_CONSTANTS_H

// Quiet time after the last received byte before the bytes are handled.
constexpr int RxQuietMs = 10; // milliseconds

// Scrollback of the receive window, like a terminal's: a hub monitored for a
// day adds millions of lines.
constexpr int ReceiveWindowMaxLines = 100000;

#endif // SERIALPORT_CONSTANTS_H
