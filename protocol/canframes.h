#ifndef CANFRAMES_H
#define CANFRAMES_H

// Raw bytes kept while the transparent frame type is "NO" and nothing cuts
// them into chunks; older bytes are dropped beyond this.
constexpr int TransRxBufferMax = 64 * 1024; // bytes

constexpr int StandardChunkSize = 10; // bytes: 2 ID bytes and 8 data bytes
constexpr int ExtendedChunkSize = 12; // bytes: 4 ID bytes and 8 data bytes

#endif // CANFRAMES_H
