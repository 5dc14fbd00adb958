#ifndef HUBWIRE_H
#define HUBWIRE_H

// What the simulated hub puts on and takes off the wire, without any I/O:
// finding request frames in a byte stream, and the CAN frames it passes on.

#include "protocol/canframe.h"
#include "protocol/payloads.h"

#include <QByteArray>
#include <QtGlobal>

// The longest request payload the hub accepts; a longer length byte marks a
// false start, so garbage cannot make the reader wait for hundreds of bytes.
constexpr int MaxRequestPayload = 32;

// The 0x41 frame that passes `frame` to the PC; byte 6 is `channel`.
QByteArray canFrameMessage(const CanFrame &frame, quint8 channel);

// The CAN frame carried by a 0x41 request (byte 5 frame info, byte 6 target
// mask, then the ID and data); false when the payload is too short for its ID.
bool parseCanFrameMessage(const QByteArray &linkFrame, CanFrame *frame, quint8 *targetMask);

// A transparent chunk to the PC: the ID shifted left by `offset`, cut to 16
// bits low-order byte first (standard) or to 32 bits most significant byte
// first (extended), then 8 data bytes (padded with zeros).
QByteArray rawChunk(const CanFrame &frame, bool extended, int offset);

// The hub's own traffic frame number n; IDs and data count up with n so that
// a receiver can tell the frames apart and see their order.
CanFrame trafficFrame(quint32 n, bool extended, bool remote, int dataLength);

// Frame n of a vehicle's traffic, as docs/demo.dbc reads it: EngineData
// (ID 123) and VehicleData (ID 124) in turn, each pair one tick of a drive
// that speeds up through the five gears and starts again; VehicleData
// carries a counter and an XOR checksum of its other bytes.
CanFrame engineTrafficFrame(quint32 n);

// Splits a byte stream into request link frames: skips bytes up to a 0x55,
// checks address, command, length, check byte and end byte, and keeps an
// incomplete frame until its rest arrives.
class LinkFrameReader
{
public:
    void append(const QByteArray &bytes) { buffer.append(bytes); }

    // The next complete frame, or an empty array when none is complete.
    QByteArray takeFrame();

    // In transparent mode the stream mixes link frames and raw frames of
    // chunkSize bytes. Returns a link frame or a raw frame; *isRaw tells which.
    QByteArray takeMixed(int chunkSize, bool *isRaw);

    QByteArray pendingBytes() const { return buffer; }
    void clear() { buffer.clear(); }

private:
    enum class Start { Frame, Partial, NotFrame };
    Start frameAt(int pos, int *length) const;

    QByteArray buffer;
};

#endif // HUBWIRE_H
