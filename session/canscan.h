#ifndef CANSCAN_H
#define CANSCAN_H

// The one judgement of the 0x41 frames in received bytes: the frame log's
// search, and the search for the frames a recording and the trace keep,
// both ask it what a 0x55 starts.

#include "protocol/payloads.h"

#include <QtGlobal>

enum class LinkStart {
    CanFrame,   // a whole 0x41 frame
    Partial,    // a 0x41 frame, or a frame yet without command byte, whose rest is on its way
    FalseStart, // a 0x41 frame that does not end in 0xAA, or an 0xAA within its first five bytes
    Reply,      // a whole frame of a reply's kind, ending in 0xAA
    OtherKind   // any other command byte
};

// Both searches ask for every 0x55 of a stream: inline, in their loops.

// What the 0x55 at `i` of the `n` bytes starts. `end` is the first 0xAA at
// or after it, or n when there is none; `length` is set to the frame's
// length as its length byte gives it (7 before that byte arrived).
inline LinkStart judgeLinkStart(const quint8 *bytes, int n, int i, int end, int &length)
{
    length = i + LengthPos < n ? bytes[i + LengthPos] + FrameOverhead : FrameOverhead;
    const bool commandArrived = i + CommandPos < n;
    const bool canFrame = commandArrived && bytes[i + CommandPos] == Command::CanFrame;
    const bool whole = i + LengthPos < n && i + length <= n;
    if (end == n) {
        if (commandArrived && !canFrame)
            return LinkStart::OtherKind;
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
    return bytes[i + length - 1] == EndByte ? LinkStart::CanFrame : LinkStart::FalseStart;
}

// Whether a whole 0x41 frame carries a CAN frame as the hub sent it: its
// check byte right, its ID whole, at most 8 data bytes. Any other was
// damaged on the line.
inline bool isIntactCanFrame(const quint8 *frame, int length)
{
    const bool checked = frame[length - 2] == checkByte(frame, quint8(length));
    const bool extended = frame[FrameInfoPos] & ExtendedIdBit;
    const int dataLength = frame[LengthPos] - canPayloadLength(extended, 0);
    return checked && dataLength >= 0 && dataLength <= MaxCanDataBytes;
}

#endif // CANSCAN_H
