#ifndef CANDUMPLOG_H
#define CANDUMPLOG_H

// Reading candump log files, as the recorder writes them and as can-utils'
// candump -L writes them:
//
//   (1700000000.123456) can0 123#1122334455667788 T
//   (1700000000.123456) vcan0 12345678#R

#include "protocol/canframe.h"

#include <QByteArray>
#include <QString>

#include <optional>

// One line of a log: its frame (time in microseconds since the epoch, the
// direction when the line says it) and the interface it names.
struct LogEntry
{
    CanFrame frame;
    QByteArray interface;
};

// A frame as candump logs and cansend write it: 123#11223344 (3 hex digits,
// standard), 12345678#AABB (8 digits, extended), 123#R or 123#R4 (remote,
// asking for 4 bytes). Nothing for anything else, an ID out of range for
// its length or more than 8 data bytes.
std::optional<CanFrame> parseFrameText(const QByteArray &text);

// Nothing for a line that is no such line; an ID out of range for its
// length or more than 8 data bytes is no such line either.
std::optional<LogEntry> parseLogLine(const QByteArray &line);

#endif // CANDUMPLOG_H
