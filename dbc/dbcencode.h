#ifndef DBCENCODE_H
#define DBCENCODE_H

// Signal values to a frame's data bytes: the inverse of decodeSignals().

#include "dbc/dbcdatabase.h"

#include <QByteArray>
#include <QString>
#include <QVector>
#include <QtGlobal>

#include <optional>

struct DbcSignalValue
{
    QString signal; // its name in the message
    QString value;  // a physical value, or one of the signal's value texts
};

// The data of a frame, or why there is none.
struct DbcEncoding
{
    QByteArray data;
    QString error;
    bool ok() const { return error.isEmpty(); }
};

// The raw bits of `value` for `signal`: a value text of the signal's, or a
// physical value, which must lie in the file's [minimum|maximum] where it
// gives one and fit the signal's bits. Nothing, and the reason in *error,
// when it cannot be sent.
std::optional<quint64> encodeSignalValue(const DbcSignal &signal, const QString &value, QString *error);

// The bits of `signal`, as signalBits() reads them, put into `data`.
// False, leaving `data` alone, where the signal runs past `length` bytes.
bool putSignalBits(const DbcSignal &signal, quint64 bits, quint8 *data, int length);

// The frame of `message` (its length) with `values` set and every other
// signal at its initial raw value (GenSigStartValue, else 0); of a
// multiplexed message only the signals the multiplexors' values select.
DbcEncoding encodeMessage(const DbcMessage &message, const QVector<DbcSignalValue> &values);

// "Speed=88.5" as a signal's name and value; nothing without the '='.
std::optional<DbcSignalValue> parseSignalAssignment(const QString &text);

#endif // DBCENCODE_H
