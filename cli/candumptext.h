#ifndef CANDUMPTEXT_H
#define CANDUMPTEXT_H

// Frames as can-utils writes and reads them on a command line.

#include "protocol/canframe.h"

#include <QByteArray>
#include <QString>

#include <optional>

// cansend's syntax: 123#11223344 (3 hex digits, standard), 12345678#11.22
// (8 digits, extended, dots between bytes allowed), 123#R or 123#R4
// (remote, asking for 4 bytes). Nothing for anything else.
std::optional<CanFrame> parseCandumpFrame(const QString &text);

// candump's own line: "  hub  123   [4]  11 22 33 44".
QByteArray candumpLine(const CanFrame &frame, const char *interface);

#endif // CANDUMPTEXT_H
