#ifndef CANFRAMES_H
#define CANFRAMES_H

// Raw bytes kept while the transparent frame type is "NO" and nothing cuts
// them into chunks; older bytes are dropped beyond this.
constexpr int TransRxBufferMax = 64 * 1024; // bytes

#endif // CANFRAMES_H
