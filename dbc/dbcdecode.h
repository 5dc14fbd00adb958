#ifndef DBCDECODE_H
#define DBCDECODE_H

// A frame's data bytes read as the signals of its DBC message.

#include "dbc/dbcdatabase.h"

#include <QString>
#include <QVector>
#include <QtGlobal>

#include <optional>

struct DecodedSignal
{
    const DbcSignal *signal = nullptr; // into the database the message came from
    // The signal runs past the frame's data: no value, the rest is 0.
    bool missing = false;
    quint64 rawBits = 0; // the signal's bits, least significant bit at bit 0
    // The raw value: two's complement for a signed signal, the bits for an
    // unsigned one (negative only for 64-bit values from 2^63: show rawBits).
    qint64 raw = 0;
    double physical = 0; // raw * factor + offset
    QString valueText;   // the VAL_ text for the raw value; empty when none
    // Outside [minimum, maximum], where the file gives a range.
    bool outOfRange = false;
};

// The bits of one signal in `data`; nothing when they run past `length` bytes.
std::optional<quint64> signalBits(const DbcSignal &signal, const quint8 *data, int length);

// One signal of a frame's data, multiplexing left to the caller.
DecodedSignal decodeSignal(const DbcSignal &signal, const quint8 *data, int length);

// Every signal of `message` in a frame's data of `length` bytes (any length),
// in the file's order. Of a multiplexed message, only the multiplexor and the
// signals whose N is the multiplexor's raw value are listed, and only the
// multiplexor (as missing) when the multiplexor itself is missing.
QVector<DecodedSignal> decodeSignals(const DbcMessage &message, const quint8 *data, int length);

// The physical value as the user reads it: "872.125 rpm", with as many
// decimals as the factor and offset give, or 9 significant digits where they
// would need more than 9 decimals; without the unit when `withUnit` is
// false. Empty for a missing signal.
QString formatSignalValue(const DecodedSignal &decoded, bool withUnit = true);

#endif // DBCDECODE_H
