#ifndef CANFRAME_H
#define CANFRAME_H

// One CAN frame as it travels between the PC and the hub, and the one codec
// of the two ways it travels: inside a 0x41 link frame, or raw as a
// transparent chunk. The session, the frame log, the recorder, the simulated
// hub, the fuzzer and the benchmarks all hand frames around as this type.

#include <QByteArray>
#include <QMetaType>
#include <QString>
#include <QtGlobal>

struct CanFrame
{
    enum class Direction : quint8 { Received, Sent };
    enum class Carrier : quint8 { Link, Transparent };

    qint64 timeUs = 0; // microseconds since the epoch: when it arrived or was sent
    Direction direction = Direction::Received;
    Carrier carrier = Carrier::Link;
    // Received: the channel byte of the 0x41 frame, as the hub sends it.
    // Sent: the target mask, bit n for CANn.
    quint8 channels = 0;
    quint32 id = 0;
    bool extended = false;
    bool remote = false;
    // The data bytes carried; a remote frame may carry the length it asks for
    // as bytes of its own.
    QByteArray data;
    QByteArray link; // the bytes it came or went in: the whole 0x41 frame, or the chunk
    // The ID as the frame log shows it where that is not the digits of the
    // ID bytes in `link`: the typed text of a frame sent by hand, the first
    // chunk's ID for transparent chunks read together. Empty otherwise.
    QString shownId;

    int length() const { return int(data.size()); }
    bool isReceived() const { return direction == Direction::Received; }
    // The same frame on the bus, wherever and whenever it was seen.
    bool operator==(const CanFrame &o) const
    {
        return extended == o.extended && remote == o.remote && id == o.id && data == o.data;
    }
};

Q_DECLARE_METATYPE(CanFrame)

// A frame built from its values, as the hub's own traffic or a sender makes it.
CanFrame makeCanFrame(quint32 id, bool extended, bool remote, const QByteArray &data);

// The ID as candump and most CAN tools write it: 3 uppercase hex digits for
// a standard ID, 8 for an extended one.
QByteArray canIdText(quint32 id, bool extended);

// The frame in one 0x41 link frame of any length: a payload too short for
// its ID leaves the ID's first bytes only, and no data.
CanFrame decodeLinkFrame(const QByteArray &link);
// How many ID bytes the link frame carries (fewer than the ID needs when its
// payload is short).
int linkIdBytes(const QByteArray &link, bool extended);
// The 0x41 frame that carries `frame`, with byte 6 `frame.channels`.
QByteArray encodeLinkFrame(const CanFrame &frame);

// A transparent chunk of 10 (standard) or 12 (extended) bytes: the ID field
// shifted left by `offset` bits, then 8 data bytes. Towards the PC the hub
// puts a standard ID's low-order byte first (`lowByteFirst`); towards the hub
// the ID stands most significant byte first.
CanFrame decodeChunk(const QByteArray &chunk, int offset, bool lowByteFirst);
// Data padded with zeros or cut to 8 bytes.
QByteArray encodeChunk(const CanFrame &frame, int offset, bool lowByteFirst);

#endif // CANFRAME_H
