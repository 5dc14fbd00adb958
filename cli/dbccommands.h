#ifndef DBCCOMMANDS_H
#define DBCCOMMANDS_H

// canhub-cli with a DBC file (--dbc): a frame built from signal values, for
// encode to print and send to send, and the signals of a log as CSV.

#include "cli/hubcli.h"

#include <QString>
#include <QStringList>

#include <optional>

// "MESSAGE SIGNAL=VALUE..." of the file at `dbcPath` as the frame's
// "ID#DATA"; the file's warnings and, when there is no frame, the reason go
// to standard error. MESSAGE is the message's name or its ID in hex.
std::optional<QString> dbcFrameText(const QString &dbcPath, const QStringList &args);

// The frame text on standard output.
ExitCode printFrameText(const QString &frame);

// The signals of the log at `logPath`, of any format the log readers take,
// on standard output as CSV: time,id,message,signal,value,unit,text.
ExitCode decodeLog(const QString &dbcPath, const QString &logPath);

#endif // DBCCOMMANDS_H
