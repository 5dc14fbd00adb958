#include "dbc/dbcdecode.h"

#include <cmath>
#include <cstring>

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

constexpr int WordBytes = 8; // a classic frame's data, read as one number

// A frame's data, its first eight bytes also read as one number each way
// (bytes past the data zero), once for all its signals.
struct FrameData
{
    const quint8 *data;
    int length;
    quint64 intel = 0;    // the bytes in order, the first one lowest
    quint64 motorola = 0; // the first byte highest
};

FrameData frameData(const quint8 *data, int length)
{
    FrameData f{data, length};
    quint8 bytes[WordBytes] = {};
    std::memcpy(bytes, data, size_t(qBound(0, length, WordBytes)));
    for (int i = 0; i < WordBytes; ++i) {
        f.intel |= quint64(bytes[i]) << (8 * i);
        f.motorola = f.motorola << 8 | bytes[i];
    }
    return f;
}

// A signal within the first eight bytes, shifted out of their number;
// the caller has made sure it ends within the data. Nothing for a signal
// beyond them.
std::optional<quint64> wordBits(const DbcSignal &s, const FrameData &f)
{
    if (s.byteOrder == DbcSignal::ByteOrder::Intel) {
        if (s.startBit + s.length > 8 * WordBytes)
            return std::nullopt;
        return (f.intel >> s.startBit) & lowBits(s.length);
    }
    const int first = motorolaFirstBit(s.startBit);
    if (first + s.length > 8 * WordBytes)
        return std::nullopt;
    return (f.motorola >> (8 * WordBytes - first - s.length)) & lowBits(s.length);
}

int lastByte(const DbcSignal &s)
{
    if (s.byteOrder == DbcSignal::ByteOrder::Intel)
        return (s.startBit + s.length - 1) >> 3;
    return (motorolaFirstBit(s.startBit) + s.length - 1) >> 3;
}

std::optional<quint64> bitsOf(const DbcSignal &s, const FrameData &f)
{
    if (s.length < 1 || s.length > 64 || s.startBit < 0 || lastByte(s) >= f.length)
        return std::nullopt;
    if (const std::optional<quint64> bits = wordBits(s, f))
        return bits;
    return s.byteOrder == DbcSignal::ByteOrder::Intel ? intelBits(s, f.data) : motorolaBits(s, f.data);
}

// A float or double signal's bits as the IEEE 754 number they hold.
double floatValue(DbcSignal::ValueType type, quint64 bits)
{
    if (type == DbcSignal::ValueType::Float) {
        const quint32 single = quint32(bits);
        float f;
        std::memcpy(&f, &single, sizeof f);
        return double(f);
    }
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

qint64 rawValue(const DbcSignal &s, quint64 bits)
{
    if (s.isSigned && s.length < 64 && (bits >> (s.length - 1)) & 1)
        bits |= ~lowBits(s.length);
    return qint64(bits);
}

// Every field of `d` set, its text's room used again: for many frames.
void decodeInto(DecodedSignal &d, const DbcSignal &s, const FrameData &f)
{
    d.signal = &s;
    d.outOfRange = false;
    const std::optional<quint64> bits = bitsOf(s, f);
    d.missing = !bits;
    if (!bits) {
        d.rawBits = 0;
        d.raw = 0;
        d.physical = 0;
        d.valueText.clear();
        return;
    }
    d.rawBits = *bits;
    d.raw = rawValue(s, d.rawBits);
    const double raw = s.valueType != DbcSignal::ValueType::Integer ? floatValue(s.valueType, d.rawBits)
        : s.isSigned                                                ? double(d.raw)
                                                                    : double(d.rawBits);
    d.physical = raw * s.factor + s.offset;
    if (!s.valueTexts.isEmpty() && s.valueType == DbcSignal::ValueType::Integer)
        d.valueText = s.valueTexts.value(d.raw);
    else if (!d.valueText.isNull())
        d.valueText = QString();
    if (s.minimum != 0 || s.maximum != 0)
        d.outOfRange = d.physical < s.minimum || d.physical > s.maximum;
}

DecodedSignal decodeOne(const DbcSignal &s, const quint8 *data, int length)
{
    DecodedSignal d;
    decodeInto(d, s, frameData(data, length));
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

// Whether the multiplexor of signal `index` (and its own, in turn) has one
// of the values for which the signal is sent. A chain longer than the
// signals is a loop the file made: not there.
bool present(const DbcMessage &m, int index, const quint8 *data, int length, int depth = 0)
{
    const DbcSignal &s = m.signalList.at(index);
    if (s.multiplex != DbcSignal::Multiplex::Multiplexed)
        return true;
    if (s.multiplexorIndex < 0 || depth >= m.signalList.size())
        return false;
    const std::optional<quint64> selector = signalBits(m.signalList.at(s.multiplexorIndex), data, length);
    if (!selector || !present(m, s.multiplexorIndex, data, length, depth + 1))
        return false;
    for (const DbcSignal::Range &r : s.multiplexRanges) {
        if (*selector >= r.from && *selector <= r.to)
            return true;
    }
    return false;
}

} // namespace

double rawNumber(const DbcSignal &s, quint64 bits)
{
    if (s.valueType != DbcSignal::ValueType::Integer)
        return floatValue(s.valueType, bits);
    return s.isSigned ? double(rawValue(s, bits)) : double(bits);
}

bool signalPresent(const DbcMessage &message, int index, const quint8 *data, int length)
{
    return present(message, index, data, length);
}

std::optional<quint64> signalBits(const DbcSignal &signal, const quint8 *data, int length)
{
    return bitsOf(signal, frameData(data, length));
}

QVector<DecodedSignal> decodeSignals(const DbcMessage &message, const quint8 *data, int length)
{
    QVector<DecodedSignal> decoded;
    decoded.reserve(message.signalList.size());
    decodeSignalsInto(decoded, message, data, length);
    return decoded;
}

void decodeSignalsInto(QVector<DecodedSignal> &decoded, const DbcMessage &message, const quint8 *data, int length)
{
    // Filled in place and cut to what is there: no signal built and moved.
    decoded.resize(message.signalList.size());
    const FrameData frame = frameData(data, length);
    int count = 0;
    for (int i = 0; i < message.signalList.size(); ++i) {
        const DbcSignal &s = message.signalList.at(i);
        if (s.multiplex != DbcSignal::Multiplex::Multiplexed || present(message, i, data, length))
            decodeInto(decoded[count++], s, frame);
    }
    decoded.resize(count);
}

QString formatSignalValue(const DecodedSignal &decoded, bool withUnit)
{
    if (decoded.missing || !decoded.signal)
        return QString();
    const DbcSignal &s = *decoded.signal;
    // A float's value has no step to count decimals by.
    const int decimals = s.valueType == DbcSignal::ValueType::Integer ? qMax(decimalsOf(s.factor), decimalsOf(s.offset))
                                                                      : MaxDecimals + 1;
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
