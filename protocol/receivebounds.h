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

#endif // RECEIVEBOUNDS_H
