/*
 * Judges a 0x55 by its command byte, its length byte and the nearest 0xAA, and tests whole 0x41
 * frames for damage, keeping no state between calls.
 */
#include "session/canscan.h"

#include "protocol/payloads.h"

LinkStart judgeLinkStart(const quint8 *bytes, int n, int i, int end, int &length)
{
    length = i + LengthPos < n ? bytes[i + LengthPos] + FrameOverhead : FrameOverhead;
    const bool commandArrived = i + CommandPos < n;
    const bool canFrame = commandArrived && bytes[i + CommandPos] == Command::CanFrame;
    const bool whole = i + LengthPos < n && i + length <= n;
    if (end == n) {
        if (commandArrived && !canFrame)
            return LinkStart::OtherKind;
        // With no 0xAA from i on, a CAN frame that has arrived in full cannot end rightly, while a
        // shorter one may still get its end byte.
        return canFrame && whole ? LinkStart::FalseStart : LinkStart::Partial;
    }
    // No frame has its end byte among address, command, flag and length.
    if (end - i <= LengthPos)
        return LinkStart::FalseStart;
    if (!canFrame) {
        const bool reply = isKnownCommand(bytes[i + CommandPos]) && isWholeFrame(bytes + i, n - i);
        return reply ? LinkStart::Reply : LinkStart::OtherKind;
    }
    if (!whole)
        return LinkStart::Partial;
    // `end` may be an 0xAA among the data bytes, so the byte the length points to decides.
    return bytes[i + length - 1] == EndByte ? LinkStart::CanFrame : LinkStart::FalseStart;
}

bool isIntactCanFrame(const quint8 *frame, int length)
{
    const bool checked = frame[length - 2] == checkByte(frame, quint8(length));
    const bool extended = frame[FrameInfoPos] & ExtendedIdBit;
    const int dataLength = frame[LengthPos] - canPayloadLength(extended, 0);
    return checked && dataLength >= 0 && dataLength <= MaxCanDataBytes;
}
