/*
 * Turns typed signal values into a frame's data bytes, the reverse of decoding. encodeMessage()
 * first converts every given value to raw bits and checks that its signal fits the data; then
 * writeSelected() writes the bits, multiplexors before the signals they select, with start values
 * for signals not given. Which signals are selected is read back from the bytes already written,
 * so the order matters. The first failure ends the work with an error text.
 */
#include "dbc/dbcencode.h"

#include "dbc/dbcdecode.h"

#include <QCoreApplication>
#include <QLocale>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

constexpr int BitsPerByte = 8;
// 2^64: the first double no 64-bit raw value holds.
constexpr double TwoTo64 = 18446744073709551616.0;
// Typed values meet a range's edge within this share of its magnitude.
constexpr double RangeTolerance = 1e-9;

// A shift by 64 would be undefined, so 64 and more give all ones directly.
quint64 lowBits(int count)
{
    return count >= 64 ? ~quint64(0) : (quint64(1) << count) - 1;
}

int motorolaFirstBit(int startBit)
{
    return (startBit & ~7) + 7 - (startBit & 7);
}

// Goes from the least significant bit up, changing only the signal's own bits in each byte. 0xABC
// at start bit 4, length 12, puts C in the upper half of byte 0, then AB in byte 1. The caller
// checks the bounds.
void putIntel(const DbcSignal &s, quint64 bits, quint8 *data)
{
    int bit = s.startBit;
    for (int done = 0; done < s.length;) {
        const int shift = bit & 7;
        const int take = qMin(BitsPerByte - shift, s.length - done);
        const quint8 mask = quint8(lowBits(take) << shift);
        data[bit >> 3] = quint8((data[bit >> 3] & ~mask) | ((quint8((bits >> done) & lowBits(take)) << shift) & mask));
        done += take;
        bit += take;
    }
}

// From the most significant bit down, as motorolaBits() reads them.
void putMotorola(const DbcSignal &s, quint64 bits, quint8 *data)
{
    // 0xABC at start bit 3, length 12, begins at 4: A goes to the lower half of byte 0, BC to byte
    // 1.
    int bit = motorolaFirstBit(s.startBit);
    for (int left = s.length; left > 0;) {
        const int room = BitsPerByte - (bit & 7);
        const int take = qMin(room, left);
        const int shift = room - take;
        const quint8 mask = quint8(lowBits(take) << shift);
        const quint8 part = quint8((bits >> (left - take)) & lowBits(take));
        data[bit >> 3] = quint8((data[bit >> 3] & ~mask) | ((part << shift) & mask));
        left -= take;
        bit += take;
    }
}

// Both 0 means no range given; a minimum above the maximum counts as none too, as no value could
// meet it.
bool hasRange(const DbcSignal &s)
{
    return (s.minimum != 0 || s.maximum != 0) && s.minimum <= s.maximum;
}

QString number(double value)
{
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

QString outOfRange(const QString &value, double low, double high)
{
    return QCoreApplication::translate("DbcEncode", "%1超出范围[%2, %3]").arg(value, number(low), number(high));
}

// Always holds a value. memcpy keeps the IEEE 754 bit pattern, 1.0 as a float giving 0x3F800000,
// where a cast would convert the number.
std::optional<quint64> floatBits(const DbcSignal &s, double raw)
{
    if (s.valueType == DbcSignal::ValueType::Float) {
        const float single = float(raw);
        quint32 bits;
        std::memcpy(&bits, &single, sizeof bits);
        return bits;
    }
    quint64 bits;
    std::memcpy(&bits, &raw, sizeof bits);
    return bits;
}

// The integer raw value of a physical one, in the signal's bits.
std::optional<quint64> integerBits(const DbcSignal &s, double physical, const QString &value, QString *error)
{
    // 872.125 with factor 0.125 and offset 0 gives 6977; a value between two steps goes to the
    // nearest.
    const double raw = std::round((physical - s.offset) / s.factor);
    const double low = s.isSigned ? -std::ldexp(1.0, s.length - 1) : 0.0;
    const double high = s.isSigned ? std::ldexp(1.0, s.length - 1) : std::ldexp(1.0, s.length);
    // `high` is the first value too large, as 2^64 is exact in a double and 2^64 - 1 is not. The
    // negated test also stops NaN, before casts that are undefined outside the integer type.
    if (!(raw >= low && raw < high)) {
        // The limits as physical values: 8 signed bits with factor 0.5 and offset -40 give [-104,
        // 23.5]. A negative factor swaps the two, hence qMin and qMax.
        const double a = low * s.factor + s.offset;
        const double b = (high - 1) * s.factor + s.offset;
        *error = outOfRange(value, qMin(a, b), qMax(a, b));
        return std::nullopt;
    }
    // Two's complement cut to the length: -2 in 8 bits becomes 0xFE.
    if (s.isSigned)
        return quint64(qint64(raw)) & lowBits(s.length);
    return quint64(raw);
}

// An unscaled integer signal's value typed as an integer, taken exactly: a
// double holds no more than 53 bits of it. Nothing when it is not such a
// value, or out of the file's range or the signal's bits (said elsewhere).
std::optional<quint64> exactInteger(const DbcSignal &s, const QString &text)
{
    if (s.valueType != DbcSignal::ValueType::Integer || s.factor != 1 || s.offset != 0 || hasRange(s))
        return std::nullopt;
    bool ok = false;
    if (s.isSigned) {
        const qint64 value = text.toLongLong(&ok);
        // 12 bits take -2048 to 2047. For 64 bits the shift would overflow, so the type's own
        // limits are used.
        const qint64 low = s.length >= 64 ? std::numeric_limits<qint64>::min() : -(qint64(1) << (s.length - 1));
        const qint64 high = s.length >= 64 ? std::numeric_limits<qint64>::max() : (qint64(1) << (s.length - 1)) - 1;
        if (!ok || value < low || value > high)
            return std::nullopt;
        return quint64(value) & lowBits(s.length);
    }
    const quint64 value = text.toULongLong(&ok);
    if (!ok || value > lowBits(s.length))
        return std::nullopt;
    return value;
}

} // namespace

// A number is the value it says, even where a value text reads the same; any
// other text must be one of the signal's value texts.
std::optional<quint64> encodeSignalValue(const DbcSignal &s, const QString &value, QString *error)
{
    const QString text = value.trimmed();
    if (const std::optional<quint64> exact = exactInteger(s, text))
        return *exact;
    bool ok = false;
    const double physical = text.toDouble(&ok);
    if (!ok) {
        // A value text stands for a raw value, so factor, offset and range do not apply. Of equal
        // texts the one with the lowest raw value wins.
        for (auto t = s.valueTexts.constBegin(); t != s.valueTexts.constEnd(); ++t) {
            if (t.value() == text)
                return quint64(t.key()) & lowBits(s.length);
        }
        *error = s.valueTexts.isEmpty()
            ? QCoreApplication::translate("DbcEncode", "“%1”不是数").arg(text)
            : QCoreApplication::translate("DbcEncode", "“%1”既不是数也不是%2的值名称").arg(text, s.name);
        return std::nullopt;
    }
    // A float signal may carry NaN and the infinities; an integer has none.
    if (s.valueType == DbcSignal::ValueType::Integer && !std::isfinite(physical)) {
        *error = QCoreApplication::translate("DbcEncode", "“%1”不是数").arg(text);
        return std::nullopt;
    }
    if (hasRange(s)) {
        // About 0.000008 for [0, 8031.875], and never less than 1e-9. A float signal's NaN passes
        // the test below, as both comparisons are false.
        const double slack = RangeTolerance * qMax(1.0, qMax(std::fabs(s.minimum), std::fabs(s.maximum)));
        if (physical < s.minimum - slack || physical > s.maximum + slack) {
            *error = outOfRange(text, s.minimum, s.maximum);
            return std::nullopt;
        }
    }
    if (s.factor == 0) {
        *error = QCoreApplication::translate("DbcEncode", "%1的系数为0").arg(s.name);
        return std::nullopt;
    }
    if (s.valueType != DbcSignal::ValueType::Integer)
        return floatBits(s, (physical - s.offset) / s.factor);
    return integerBits(s, physical, text, error);
}

bool putSignalBits(const DbcSignal &s, quint64 bits, quint8 *data, int length)
{
    // Called only for its bounds check; when that fails, the data stays untouched.
    if (!signalBits(s, data, length))
        return false;
    if (s.byteOrder == DbcSignal::ByteOrder::Intel)
        putIntel(s, bits & lowBits(s.length), data);
    else
        putMotorola(s, bits & lowBits(s.length), data);
    return true;
}

namespace {

// The raw value a signal left unset is sent with.
quint64 startBits(const DbcSignal &s)
{
    if (s.valueType != DbcSignal::ValueType::Integer)
        return *floatBits(s, s.startValue);
    const double raw = std::round(s.startValue);
    // NaN and values from 2^63 in magnitude are kept from the cast to qint64 and give 0.
    if (!(raw > -TwoTo64 / 2 && raw < TwoTo64 / 2))
        return 0;
    return quint64(qint64(raw)) & lowBits(s.length);
}

// Signals are written once their multiplexors are: in rounds, each writing
// what the multiplexors written before select.
void writeSelected(const DbcMessage &m, const QVector<std::optional<quint64>> &given, QByteArray &data,
                   QVector<bool> &written)
{
    auto *bytes = reinterpret_cast<quint8 *>(data.data());
    // Each signal is written at most once and a round without a write is the last, so multiplexors
    // that select each other cannot keep it going.
    for (bool more = true; more;) {
        more = false;
        for (int i = 0; i < m.signalList.size(); ++i) {
            const DbcSignal &s = m.signalList.at(i);
            // An unwritten multiplexor still reads as 0 in the data and could select the wrong
            // signals, so its own write is awaited.
            const bool ready = s.multiplex != DbcSignal::Multiplex::Multiplexed
                || (s.multiplexorIndex >= 0 && written[s.multiplexorIndex]);
            if (written[i] || !ready || !signalPresent(m, i, bytes, int(data.size())))
                continue;
            // An unset signal that runs past the data is passed over here, yet counts as written
            // so that the rounds end; given ones were checked before.
            putSignalBits(s, given[i] ? *given[i] : startBits(s), bytes, int(data.size()));
            written[i] = true;
            more = true;
        }
    }
}

} // namespace

DbcEncoding encodeMessage(const DbcMessage &m, const QVector<DbcSignalValue> &values)
{
    DbcEncoding out;
    QVector<std::optional<quint64>> given(m.signalList.size());
    out.data = QByteArray(m.length, '\0');
    for (const DbcSignalValue &v : values) {
        const DbcSignal *s = m.signal(v.signal);
        if (!s) {
            out.error = QCoreApplication::translate("DbcEncode", "%1中没有信号%2").arg(m.name, v.signal);
            return out;
        }
        QString why;
        const std::optional<quint64> bits = encodeSignalValue(*s, v.value, &why);
        if (!bits) {
            out.error = QStringLiteral("%1：%2").arg(s->name, why);
            return out;
        }
        if (!signalBits(*s, reinterpret_cast<const quint8 *>(out.data.constData()), m.length)) {
            out.error = QCoreApplication::translate("DbcEncode", "%1超出%2的%3字节").arg(s->name, m.name).arg(m.length);
            return out;
        }
        // signal() points into signalList, so the difference is the index. Of a signal given twice
        // the last value counts.
        given[int(s - m.signalList.constData())] = bits;
    }
    QVector<bool> written(m.signalList.size(), false);
    writeSelected(m, given, out.data, written);
    // A given signal still unwritten was not selected. The data is already filled by now, so only
    // the error tells the caller of the failure.
    for (int i = 0; i < m.signalList.size(); ++i) {
        if (given[i] && !written[i]) {
            out.error = QCoreApplication::translate("DbcEncode", "%1不在复用器的这个值下").arg(m.signalList.at(i).name);
            return out;
        }
    }
    return out;
}

std::optional<DbcSignalValue> parseSignalAssignment(const QString &text)
{
    const int eq = int(text.indexOf(QLatin1Char('=')));
    // Only the first '=' splits, so the value may hold more of them or be empty; a text that
    // starts with '=' has no name.
    if (eq <= 0)
        return std::nullopt;
    return DbcSignalValue{text.left(eq).trimmed(), text.mid(eq + 1).trimmed()};
}
