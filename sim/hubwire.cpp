/*
 * Turns CAN frames into the bytes a hub sends and cuts the bytes it receives back into frames. The
 * two traffic generators keep no state: the same arguments give the same frame on every run.
 * LinkFrameReader collects input in one buffer; frameAt() judges how it begins, and takeFrame() or
 * takeMixed() removes what was recognised. Both return an empty array when more bytes are needed,
 * so a caller can repeat the call until then.
 */
#include "sim/hubwire.h"

#include "protocol/linkframe.h"

namespace {

constexpr quint32 FirstStandardId = 0x123;
constexpr quint32 FirstExtendedId = 0x12345678;

constexpr quint32 EngineDataId = 0x123;
constexpr quint32 VehicleDataId = 0x124;
constexpr int GearCount = 5;
constexpr int TicksPerGear = 80;  // frame pairs from the shift up to the next
constexpr int ShiftRpm = 1500;    // after each shift up
constexpr int RedlineRpm = 4500;  // where the next shift comes
constexpr int ShiftTicks = 4;     // the throttle is off this long after a shift
constexpr int ThrottleOpen = 60;  // percent, between shifts
constexpr int ThrottleShift = 10; // percent, while shifting
constexpr int ColdCoolant = 40;   // degrees C at the start
constexpr int WarmCoolant = 90;   // reached after 1,000 ticks
constexpr int TicksPerCoolantDegree = 20;
// km/h at 1000 rpm in each gear (none in neutral).
constexpr double KmhPer1000Rpm[GearCount + 1] = {0, 7.5, 13, 19, 25, 31};
// The scales of docs/demo.dbc.
constexpr double RpmPerBit = 0.25;
constexpr double ThrottlePerBit = 0.4;
constexpr double KmhPerBit = 0.01;
constexpr int CounterByte = 6;
constexpr int ChecksumByte = 7;

void putLittle16(QByteArray &data, int at, int value)
{
    data[at] = char(value & 0xFF);
    data[at + 1] = char((value >> 8) & 0xFF);
}

} // namespace

QByteArray canFrameMessage(const CanFrame &frame, quint8 channel)
{
    CanFrame message = frame;
    message.channels = channel;
    return encodeLinkFrame(message);
}

bool parseCanFrameMessage(const QByteArray &linkFrame, CanFrame *frame, quint8 *targetMask)
{
    // The frame info and length bytes are read straight from memory below, so the size has to be
    // checked first.
    if (linkFrame.size() < FrameOverhead + CanHeaderBytes)
        return false;
    const quint8 *f = frameData(linkFrame);
    const bool extended = f[FrameInfoPos] & ExtendedIdBit;
    const int len = f[LengthPos];
    // The length byte must cover at least an ID of this kind and claim no more than has arrived.
    // The outputs are written only past this point.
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
        // Each byte keeps the low eight bits of n + i: frame 254 with four data bytes carries FE
        // FF 00 01.
        for (int i = 0; i < qBound(0, dataLength, MaxCanDataBytes); ++i)
            data.append(char(quint8(n + quint32(i))));
    }
    const quint32 id = extended ? (FirstExtendedId + n) & ExtendedIdMask : (FirstStandardId + n) & StandardIdMask;
    return makeCanFrame(id, extended, remote, data);
}

CanFrame engineTrafficFrame(quint32 n)
{
    // Example: n = 200 is tick 100, so gear 2, 20 ticks into it, at 1500 + 3000 * 20 / 80 = 2250
    // rpm. Frame 201 shares that tick: 2.25 * 13 = 29.25 km/h, sent as 2925. As inGear ends at 79,
    // the highest value is 4462 rpm, just short of RedlineRpm.
    const quint32 tick = n / 2;
    const int phase = int(tick % quint32(GearCount * TicksPerGear));
    const int gear = phase / TicksPerGear + 1;
    const int inGear = phase % TicksPerGear;
    const int rpm = ShiftRpm + (RedlineRpm - ShiftRpm) * inGear / TicksPerGear;
    QByteArray data(MaxCanDataBytes, '\0');
    if (n % 2 == 0) {
        const int coolant = qMin(WarmCoolant, ColdCoolant + int(tick / TicksPerCoolantDegree));
        const int throttle = inGear < ShiftTicks ? ThrottleShift : ThrottleOpen;
        putLittle16(data, 0, int(rpm / RpmPerBit));
        data[2] = char(coolant - ColdCoolant); // the file's offset is 40
        data[3] = char(gear);
        data[4] = char(int(throttle / ThrottlePerBit));
        return makeCanFrame(EngineDataId, false, false, data);
    }
    const double kmh = rpm / 1000.0 * KmhPer1000Rpm[gear];
    putLittle16(data, 0, int(kmh / KmhPerBit));
    // The counter runs from 0 to 15 and has to be in place before the checksum, which covers bytes
    // 0 to 6.
    data[CounterByte] = char(tick & 0x0F);
    quint8 check = 0;
    for (int i = 0; i < ChecksumByte; ++i)
        check ^= quint8(data[i]);
    data[ChecksumByte] = char(check);
    return makeCanFrame(VehicleDataId, false, false, data);
}

// Checks the bytes that have arrived so far, so a false start can be refused without waiting for
// its supposed end. *length is set only with Start::Frame; an empty buffer counts as NotFrame.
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
            // Only the false start byte goes, since a real frame may begin in the bytes behind it.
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
    // Nothing is skipped here, unlike in takeFrame(): what does not begin a link frame is cut off
    // as chunkSize raw bytes. *isRaw is left as it was when an empty array is returned.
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
