#include "dbc/dbcdecode.h"

#include <cmath>

namespace {

// Beyond this a factor is no decimal fraction worth showing: the value is
// shown with this many significant digits instead.
constexpr int MaxDecimals = 9;

quint64 lowBits(int count)
{
    return count >= 64 ? ~quint64(0) : (quint64(1) << count) - 1;
}

// Intel: from the least significant bit upwards, through the bytes in order.
quint64 intelBits(const DbcSignal &s, const quint8 *data)
{
    quint64 value = 0;
    int bit = s.startBit;
    for (int got = 0; got < s.length;) {
        const int shift = bit & 7;
        const int take = qMin(8 - shift, s.length - got);
        value |= (quint64(data[bit >> 3] >> shift) & lowBits(take)) << got;
        got += take;
        bit += take;
    }
    return value;
}

// The Motorola start bit counted from the first byte's most significant bit:
// from there on the signal's bits stand in reading order.
int motorolaFirstBit(int startBit)
{
    return (startBit & ~7) + 7 - (startBit & 7);
}

// Motorola: from the most significant bit, down each byte and on into the next.
quint64 motorolaBits(const DbcSignal &s, const quint8 *data)
{
    quint64 value = 0;
    int bit = motorolaFirstBit(s.startBit);
    for (int left = s.length; left > 0;) {
        const int room = 8 - (bit & 7);
        const int take = qMin(room, left);
        value = (value << take) | (quint64(data[bit >> 3] >> (room - take)) & lowBits(take));
        left -= take;
        bit += take;
    }
    return value;
}

int lastByte(const DbcSignal &s)
{
    if (s.byteOrder == DbcSignal::ByteOrder::Intel)
        return (s.startBit + s.length - 1) >> 3;
    return (motorolaFirstBit(s.startBit) + s.length - 1) >> 3;
}

qint64 rawValue(const DbcSignal &s, quint64 bits)
{
    if (s.isSigned && s.length < 64 && (bits >> (s.length - 1)) & 1)
        bits |= ~lowBits(s.length);
    return qint64(bits);
}

DecodedSignal decodeOne(const DbcSignal &s, const quint8 *data, int length)
{
    DecodedSignal d;
    d.signal = &s;
    const std::optional<quint64> bits = signalBits(s, data, length);
    if (!bits) {
        d.missing = true;
        return d;
    }
    d.rawBits = *bits;
    d.raw = rawValue(s, d.rawBits);
    const double raw = s.isSigned ? double(d.raw) : double(d.rawBits);
    d.physical = raw * s.factor + s.offset;
    if (!s.valueTexts.isEmpty())
        d.valueText = s.valueTexts.value(d.raw);
    if (s.minimum != 0 || s.maximum != 0)
        d.outOfRange = d.physical < s.minimum || d.physical > s.maximum;
    return d;
}

// The fewest decimals that show every multiple of the factor plus the
// offset; more than MaxDecimals when there is no such number.
int decimalsOf(double number)
{
    double scaled = std::fabs(number);
    for (int decimals = 0; decimals <= MaxDecimals; ++decimals) {
        // Close to a whole number by a millionth of the last decimal, or
        // less when the number is still below it.
        if (std::fabs(scaled - std::round(scaled)) <= 1e-6 * qMin(1.0, scaled))
            return decimals;
        scaled *= 10;
    }
    return MaxDecimals + 1;
}

} // namespace

std::optional<quint64> signalBits(const DbcSignal &signal, const quint8 *data, int length)
{
    if (signal.length < 1 || signal.length > 64 || signal.startBit < 0 || lastByte(signal) >= length)
        return std::nullopt;
    return signal.byteOrder == DbcSignal::ByteOrder::Intel ? intelBits(signal, data) : motorolaBits(signal, data);
}

QVector<DecodedSignal> decodeSignals(const DbcMessage &message, const quint8 *data, int length)
{
    QVector<DecodedSignal> decoded;
    decoded.reserve(message.signalList.size());
    const DbcSignal *multiplexor =
        message.multiplexorIndex >= 0 ? &message.signalList.at(message.multiplexorIndex) : nullptr;
    std::optional<quint64> selector;
    if (multiplexor)
        selector = signalBits(*multiplexor, data, length);
    for (const DbcSignal &s : message.signalList) {
        if (s.multiplex == DbcSignal::Multiplex::Multiplexed && (!selector || *selector != s.multiplexValue))
            continue;
        decoded.append(decodeOne(s, data, length));
    }
    return decoded;
}

QString formatSignalValue(const DecodedSignal &decoded, bool withUnit)
{
    if (decoded.missing || !decoded.signal)
        return QString();
    const DbcSignal &s = *decoded.signal;
    const int decimals = qMax(decimalsOf(s.factor), decimalsOf(s.offset));
    QString text = decimals <= MaxDecimals ? QString::number(decoded.physical, 'f', decimals)
                                           : QString::number(decoded.physical, 'g', MaxDecimals);
    if (withUnit && !s.unit.isEmpty())
        text += QLatin1Char(' ') + s.unit;
    return text;
}

DecodedSignal decodeSignal(const DbcSignal &signal, const quint8 *data, int length)
{
    return decodeOne(signal, data, length);
}
