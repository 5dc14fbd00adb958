#ifndef CANDUMP_H
#define CANDUMP_H

// candump log files, the text format of can-utils' candump -L, which
// python-can and most CAN tools read and write. One frame a line: the time
// in seconds since the epoch with six decimals, the interface, the frame as
// cansend writes it, and R or T for received or sent (candump itself
// leaves the direction out):
//
//   (1700000000.123456) can0 123#1122334455667788 T
//   (1700000000.123456) vcan0 12345678#R

#include "logformats/logformat.h"

#include <QByteArray>

#include <memory>
#include <optional>

// A frame as candump logs and cansend write it: 123#11223344 (3 hex digits,
// standard), 12345678#AABB (8 digits, extended), 123#R or 123#R4 (remote,
// asking for 4 bytes). Nothing for anything else, an ID out of range for
// its length or more than 8 data bytes.
std::optional<CanFrame> parseFrameText(const QByteArray &text);

// Nothing for a line that is no such line; an ID out of range for its
// length, more than 8 data bytes, a time of anything but digits or beyond
// what microseconds in 64 bits hold, or an interface name with a control
// character is no such line either.
std::optional<LogEntry> parseLogLine(const QByteArray &line);

// Appends the frame's line, line feed included.
void appendLogLine(QByteArray &out, const LoggedFrame &frame);
QByteArray logLine(const LoggedFrame &frame);
// The frame's lines, one per interface it was seen on (frameInterfaces).
void appendFrameLines(QByteArray &out, const CanFrame &frame);

std::unique_ptr<LogReader> candumpReader(QIODevice &device);
std::unique_ptr<LogWriter> candumpWriter();

#endif // CANDUMP_H
