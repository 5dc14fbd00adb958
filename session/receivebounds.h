#ifndef RECEIVEBOUNDS_H
#define RECEIVEBOUNDS_H

// How many received bytes the receive path holds back at most.

// Bytes kept without both frame markers while the hub is not in transparent
// mode; more than this cannot be the head of any reply the hub sends.
constexpr int IncompleteBufferMax = 39; // bytes

// Bytes held back on the raw path or while CAN frames wait for the display
// to be switched on; older bytes are dropped beyond this.
constexpr int RxBufferMax = 64 * 1024; // bytes

// Raw bytes kept while the transparent frame type is "NO" and nothing cuts
// them into chunks; older bytes are dropped beyond this.
constexpr int TransRxBufferMax = 64 * 1024; // bytes

// Bytes dropped by the receive bounds are reported once the receive path has
// gone this long without dropping more, so that a flood gives one line.
constexpr int RxDropReportMs = 500; // milliseconds

// The serial port's own read buffer. Once it holds this many bytes the port
// stops reading the device until the window has taken some: later bytes wait
// in the operating system's driver, which drops them when it is full too.
constexpr int RxPortBufferBytes = 64 * 1024; // bytes

#endif // RECEIVEBOUNDS_H
