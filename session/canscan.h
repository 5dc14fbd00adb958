#ifndef CANSCAN_H
#define CANSCAN_H

// The one judgement of the 0x41 frames in received bytes: the frame log's
// search, and the search for the frames a recording and the trace keep,
// both ask it what a 0x55 starts.

#include <QtGlobal>

enum class LinkStart {
    CanFrame,   // a whole 0x41 frame
    Partial,    // a 0x41 frame, or a frame yet without command byte, whose rest is on its way
    FalseStart, // a 0x41 frame that does not end in 0xAA, or an 0xAA within its first five bytes
    Reply,      // a whole frame of a reply's kind, ending in 0xAA
    OtherKind   // any other command byte
};

// What the 0x55 at `i` of the `n` bytes starts. `end` is the first 0xAA at
// or after it, or n when there is none; `length` is set to the frame's
// length as its length byte gives it (7 before that byte arrived).
LinkStart judgeLinkStart(const quint8 *bytes, int n, int i, int end, int &length);

// Whether a whole 0x41 frame carries a CAN frame as the hub sent it: its
// check byte right, its ID whole, at most 8 data bytes. Any other was
// damaged on the line.
bool isIntactCanFrame(const quint8 *frame, int length);

#endif // CANSCAN_H
