#include "sim/hubwire.h"

#include "protocol/linkframe.h"

namespace {

constexpr quint32 FirstStandardId = 0x123;
constexpr quint32 FirstExtendedId = 0x12345678;

void appendId(QByteArray &out, quint32 id, int bytes)
{
    for (int shift = 8 * (bytes - 1); shift >= 0; shift -= 8)
        out.append(char(quint8(id >> shift)));
}

} // namespace

QByteArray canFrameMessage(const SimCanFrame &frame, quint8 channel)
{
    QByteArray payload;
    payload.append(char(frame.frameInfo()));
    payload.append(char(channel));
    appendId(payload, frame.id, idByteCount(frame.extended));
    payload.append(frame.data);
    return makeFrame(Command::CanFrame, payload);
}

bool parseCanFrameMessage(const QByteArray &linkFrame, SimCanFrame *frame, quint8 *targetMask)
{
    const quint8 *f = frameData(linkFrame);
    if (linkFrame.size() < FrameOverhead + CanHeaderBytes)
        return false;
    const int len = f[LengthPos];
    const bool extended = f[FrameInfoPos] & ExtendedIdBit;
    const int idBytes = idByteCount(extended);
    if (len < canPayloadLength(extended, 0) || linkFrame.size() < len + FrameOverhead)
        return false;
    frame->extended = extended;
    frame->remote = f[FrameInfoPos] & RemoteFrameBit;
    frame->id = 0;
    for (int i = 0; i < idBytes; ++i)
        frame->id = (frame->id << 8) | f[CanIdPos + i];
    frame->data = linkFrame.mid(CanIdPos + idBytes, len - canPayloadLength(extended, 0));
    *targetMask = f[TargetMaskPos];
    return true;
}

QByteArray rawChunk(const SimCanFrame &frame, bool extended, int offset)
{
    const quint64 shifted = quint64(frame.id) << (offset & 31);
    QByteArray chunk;
    if (extended) {
        appendId(chunk, quint32(shifted), ExtendedIdBytes);
    } else {
        // Towards the PC the hub puts the low-order byte of a standard ID first.
        chunk.append(char(quint8(shifted)));
        chunk.append(char(quint8(shifted >> 8)));
    }
    chunk.append(frame.data.left(MaxCanDataBytes));
    chunk.append(QByteArray(MaxCanDataBytes - qMin(MaxCanDataBytes, frame.data.size()), '\0'));
    return chunk;
}

SimCanFrame trafficFrame(quint32 n, bool extended, bool remote, int dataLength)
{
    SimCanFrame frame;
    frame.extended = extended;
    frame.remote = remote;
    frame.id = extended ? (FirstExtendedId + n) & ExtendedIdMask : (FirstStandardId + n) & StandardIdMask;
    if (!remote) {
        for (int i = 0; i < qBound(0, dataLength, MaxCanDataBytes); ++i)
            frame.data.append(char(quint8(n + quint32(i))));
    }
    return frame;
}

LinkFrameReader::Start LinkFrameReader::frameAt(int pos, int *length) const
{
    const quint8 *f = frameData(buffer) + pos;
    const int available = buffer.size() - pos;
    if (available < 1 || f[0] != StartByte)
        return Start::NotFrame;
    if (available > 1 && f[1] != AddressByte)
        return Start::NotFrame;
    if (available > CommandPos && !isKnownCommand(f[CommandPos]))
        return Start::NotFrame;
    if (available <= LengthPos)
        return Start::Partial;
    if (f[LengthPos] > MaxRequestPayload)
        return Start::NotFrame;
    const int total = frameLength(f);
    if (available < total)
        return Start::Partial;
    if (f[total - 1] != EndByte || f[total - 2] != checkByte(f, quint8(total)))
        return Start::NotFrame;
    *length = total;
    return Start::Frame;
}

QByteArray LinkFrameReader::takeFrame()
{
    for (;;) {
        const int start = buffer.indexOf(char(StartByte));
        if (start < 0) {
            buffer.clear();
            return {};
        }
        buffer.remove(0, start);
        int length = 0;
        switch (frameAt(0, &length)) {
        case Start::Frame: {
            const QByteArray frame = buffer.left(length);
            buffer.remove(0, length);
            return frame;
        }
        case Start::Partial:
            return {};
        case Start::NotFrame:
            buffer.remove(0, 1);
            break;
        }
    }
}

// A raw frame that happens to begin like a link frame waits until the frame
// it seems to start could be complete (at most MaxRequestPayload + 7 bytes),
// and is taken as raw once its end or check byte does not fit.
QByteArray LinkFrameReader::takeMixed(int chunkSize, bool *isRaw)
{
    int length = 0;
    switch (frameAt(0, &length)) {
    case Start::Frame:
        *isRaw = false;
        break;
    case Start::Partial:
        return {};
    case Start::NotFrame:
        if (buffer.size() < chunkSize)
            return {};
        *isRaw = true;
        length = chunkSize;
        break;
    }
    const QByteArray taken = buffer.left(length);
    buffer.remove(0, length);
    return taken;
}
