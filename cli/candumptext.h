#ifndef CANDUMPTEXT_H
#define CANDUMPTEXT_H

// Frames as can-utils writes and reads them on a command line.

#include "protocol/canframe.h"

#include <QByteArray>
#include <QString>

#include <optional>

// cansend's syntax: a log line's frame (parseFrameText), with dots allowed
// between data bytes (12345678#11.22) and a remote frame's r in either case.
std::optional<CanFrame> parseCandumpFrame(const QString &text);

// candump's own line: "  hub  123   [4]  11 22 33 44".
QByteArray candumpLine(const CanFrame &frame, const char *interface);

#endif // CANDUMPTEXT_H
