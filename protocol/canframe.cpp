#include "protocol/canframe.h"

#include "protocol/payloads.h"

namespace {

quint32 bigEndian(const quint8 *bytes, int count)
{
    quint32 value = 0;
    for (int i = 0; i < count; ++i)
        value = (value << 8) | bytes[i];
    return value;
}

void appendBigEndian(QByteArray &out, quint32 value, int count)
{
    for (int shift = 8 * (count - 1); shift >= 0; shift -= 8)
        out.append(char(quint8(value >> shift)));
}

// Shifts of 32 bits and more would be undefined; the hub takes them modulo 32.
quint32 offsetBits(int offset)
{
    return quint32(offset) & 31u;
}

} // namespace

CanFrame makeCanFrame(quint32 id, bool extended, bool remote, const QByteArray &data)
{
    CanFrame frame;
    frame.id = id;
    frame.extended = extended;
    frame.remote = remote;
    frame.data = data;
    return frame;
}

QByteArray canIdText(quint32 id, bool extended)
{
    return extended ? QByteArray::number(id & ExtendedIdMask, 16).rightJustified(8, '0').toUpper()
                    : QByteArray::number(id & StandardIdMask, 16).rightJustified(3, '0').toUpper();
}

int linkIdBytes(const QByteArray &link, bool extended)
{
    const int payloadEnd = int(link.size()) - 2; // the check byte and the end byte follow
    return qBound(0, payloadEnd - CanIdPos, idByteCount(extended));
}

CanFrame decodeLinkFrame(const QByteArray &link)
{
    CanFrame frame;
    frame.link = link;
    if (link.size() <= FrameInfoPos)
        return frame;
    const quint8 *bytes = frameData(link);
    const quint8 info = bytes[FrameInfoPos];
    frame.extended = info & ExtendedIdBit;
    frame.remote = info & RemoteFrameBit;
    if (link.size() > TargetMaskPos)
        frame.channels = bytes[TargetMaskPos];
    const int idCount = linkIdBytes(link, frame.extended);
    frame.id = bigEndian(bytes + CanIdPos, idCount);
    const int dataLength = qMax(0, int(link.size()) - 2 - CanIdPos - idCount);
    if (dataLength > 0)
        frame.data = link.mid(CanIdPos + idCount, dataLength);
    return frame;
}

QByteArray encodeLinkFrame(const CanFrame &frame)
{
    QByteArray payload;
    payload.reserve(canPayloadLength(frame.extended, frame.length()));
    payload.append(char((frame.extended ? ExtendedIdBit : 0) | (frame.remote ? RemoteFrameBit : 0)));
    payload.append(char(frame.channels));
    appendBigEndian(payload, frame.id, idByteCount(frame.extended));
    payload.append(frame.data);
    return makeFrame(Command::CanFrame, payload);
}

CanFrame decodeChunk(const QByteArray &chunk, int offset, bool lowByteFirst)
{
    CanFrame frame;
    frame.carrier = CanFrame::Carrier::Transparent;
    frame.link = chunk;
    frame.extended = chunk.size() == ExtendedChunkSize;
    const int idCount = idByteCount(frame.extended);
    if (chunk.size() < idCount)
        return frame;
    const quint8 *bytes = frameData(chunk);
    const quint32 field =
        (lowByteFirst && !frame.extended) ? quint32(bytes[0]) | quint32(bytes[1]) << 8 : bigEndian(bytes, idCount);
    frame.id = field >> offsetBits(offset);
    frame.data = chunk.mid(idCount);
    return frame;
}

QByteArray encodeChunk(const CanFrame &frame, int offset, bool lowByteFirst)
{
    const quint32 field = quint32(quint64(frame.id) << offsetBits(offset));
    QByteArray chunk;
    chunk.reserve(rawChunkSize(frame.extended));
    if (lowByteFirst && !frame.extended) {
        chunk.append(char(quint8(field)));
        chunk.append(char(quint8(field >> 8)));
    } else {
        appendBigEndian(chunk, field, idByteCount(frame.extended));
    }
    chunk.append(frame.data.left(MaxCanDataBytes));
    chunk.append(QByteArray(MaxCanDataBytes - qMin(MaxCanDataBytes, int(frame.data.size())), '\0'));
    return chunk;
}
