#ifndef SLCANFRAME_H
#define SLCANFRAME_H

// The frame lines of a serial-line CAN adapter of the Lawicel (slcan) kind,
// without their carriage return: t (standard), T (extended), r and R
// (remote), then the ID in exactly 3 or 8 hex digits, the length in one
// decimal digit 0-8 and, but for a remote frame, that many bytes in hex:
//
//   t1232AABB   T1ABCDEF080102030405060708   r7FF4

#include "protocol/canframe.h"

#include <QByteArray>

#include <optional>

// The frame of one such line, a remote frame carrying as many bytes of its
// own as it asks for; nothing for anything else, however close (a space, a
// 0x, a sign, an ID out of range, a length other than the data's).
std::optional<CanFrame> parseSlcanFrame(const QByteArray &line);

// The frame's line, its hex digits in capitals.
QByteArray slcanLine(const CanFrame &frame);

#endif // SLCANFRAME_H
