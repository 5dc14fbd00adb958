#include "sim/hubwire.h"

#include "protocol/linkframe.h"

namespace {

constexpr quint32 FirstStandardId = 0x123;
constexpr quint32 FirstExtendedId = 0x12345678;

} // namespace

QByteArray canFrameMessage(const CanFrame &frame, quint8 channel)
{
    CanFrame message = frame;
    message.channels = channel;
    return encodeLinkFrame(message);
}

bool parseCanFrameMessage(const QByteArray &linkFrame, CanFrame *frame, quint8 *targetMask)
{
    if (linkFrame.size() < FrameOverhead + CanHeaderBytes)
        return false;
    const quint8 *f = frameData(linkFrame);
    const bool extended = f[FrameInfoPos] & ExtendedIdBit;
    const int len = f[LengthPos];
    if (len < canPayloadLength(extended, 0) || linkFrame.size() < len + FrameOverhead)
        return false;
    *frame = decodeLinkFrame(linkFrame.left(len + FrameOverhead));
    *targetMask = frame->channels;
    return true;
}

QByteArray rawChunk(const CanFrame &frame, bool extended, int offset)
{
    CanFrame chunked = frame;
    chunked.extended = extended;
    return encodeChunk(chunked, offset, true);
}

CanFrame trafficFrame(quint32 n, bool extended, bool remote, int dataLength)
{
    QByteArray data;
    if (!remote) {
        for (int i = 0; i < qBound(0, dataLength, MaxCanDataBytes); ++i)
            data.append(char(quint8(n + quint32(i))));
    }
    const quint32 id = extended ? (FirstExtendedId + n) & ExtendedIdMask : (FirstStandardId + n) & StandardIdMask;
    return makeCanFrame(id, extended, remote, data);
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
