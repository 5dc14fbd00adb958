#include "logformats/textlog.h"

#include "protocol/hextext.h"

#include <QIODevice>

#include <limits>

namespace {

// What an unreadable line is shown by.
constexpr int ShownLength = 256; // bytes
// An exponent beyond this makes any mantissa but zero overflow or vanish.
constexpr int LargestExponent = 10000;
constexpr qint64 Largest = std::numeric_limits<qint64>::max();

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

int digitValue(char c, int base)
{
    if (base == 16)
        return hexDigitValue(c);
    return isDigit(c) ? c - '0' : -1;
}

// value * 10 + digit, or nothing past qint64.
bool pushDigit(qint64 &value, int digit)
{
    if (value > (Largest - digit) / 10)
        return false;
    value = value * 10 + digit;
    return true;
}

} // namespace

TextLogReader::TextLogReader(QIODevice &device)
    : device(device)
{
}

LogReader::Item TextLogReader::next()
{
    Item item;
    while (!device.atEnd()) {
        const QByteArray raw = device.readLine();
        if (raw.isEmpty())
            break; // a device that fails says atEnd() no more
        ++lineNumber;
        const QByteArray line = raw.trimmed();
        if (line.isEmpty())
            continue;
        LogEntry entry;
        switch (parse(line, entry)) {
        case Line::Frame:
            item.kind = Item::Frame;
            item.entry = std::move(entry);
            return item;
        case Line::Skipped:
            continue;
        case Line::Unreadable:
            item.kind = Item::Unreadable;
            item.lineNumber = lineNumber;
            item.text = line.left(ShownLength);
            return item;
        }
    }
    return item;
}

bool TextLogReader::rewind()
{
    lineNumber = 0;
    restart();
    return device.seek(0);
}

QList<QByteArray> lineFields(const QByteArray &line)
{
    return line.simplified().split(' ');
}

std::optional<qint64> decimalUnits(const QByteArray &text, int decimals, DecimalSyntax syntax)
{
    const char *p = text.constData();
    const char *const end = p + text.size();
    bool negative = false;
    if (syntax.sign && p != end && (*p == '-' || *p == '+'))
        negative = *p++ == '-';

    // The mantissa's digits without its leading zeros, and how many of them
    // stand after the point.
    QByteArray digits;
    qint64 fractionDigits = 0;
    bool anyDigit = false;
    for (; p != end && isDigit(*p); ++p) {
        anyDigit = true;
        if (!digits.isEmpty() || *p != '0')
            digits += *p;
    }
    if (p != end && *p == '.') {
        for (++p; p != end && isDigit(*p); ++p) {
            anyDigit = true;
            ++fractionDigits;
            if (!digits.isEmpty() || *p != '0')
                digits += *p;
        }
    }
    if (!anyDigit)
        return std::nullopt;

    qint64 exponent = 0;
    if (syntax.exponent && p != end && (*p == 'e' || *p == 'E')) {
        ++p;
        bool negativeExponent = false;
        if (p != end && (*p == '-' || *p == '+'))
            negativeExponent = *p++ == '-';
        if (p == end)
            return std::nullopt;
        for (; p != end && isDigit(*p); ++p)
            exponent = qMin<qint64>(exponent * 10 + (*p - '0'), LargestExponent);
        if (negativeExponent)
            exponent = -exponent;
    }
    if (p != end)
        return std::nullopt;
    if (digits.isEmpty())
        return 0;

    // The value is digits * 10^scale units; of the digits, `kept` stand
    // before the units' point.
    const qint64 scale = exponent - fractionDigits + decimals;
    const qint64 kept = qint64(digits.size()) + qMin<qint64>(scale, 0);
    qint64 value = 0;
    for (qint64 i = 0; i < kept; ++i)
        if (!pushDigit(value, digits[int(i)] - '0'))
            return std::nullopt;
    for (qint64 i = 0; i < scale; ++i)
        if (!pushDigit(value, 0))
            return std::nullopt;
    if (kept >= 0 && kept < digits.size() && digits[int(kept)] >= '5') {
        if (value == Largest)
            return std::nullopt;
        ++value;
    }
    return negative ? -value : value;
}

std::optional<quint32> unsignedNumber(const QByteArray &text, int base, quint32 limit)
{
    if (text.isEmpty())
        return std::nullopt;
    quint64 value = 0;
    for (const char c : text) {
        const int digit = digitValue(c, base);
        if (digit < 0)
            return std::nullopt;
        value = value * quint64(base) + quint64(digit);
        if (value > limit)
            return std::nullopt;
    }
    return quint32(value);
}

std::optional<qint64> checkedSum(qint64 a, qint64 b)
{
    if ((b > 0 && a > Largest - b) || (b < 0 && a < std::numeric_limits<qint64>::min() - b))
        return std::nullopt;
    return a + b;
}

void appendFixed(QByteArray &out, quint64 units, int decimals)
{
    quint64 scale = 1;
    for (int i = 0; i < decimals; ++i)
        scale *= 10;
    out += QByteArray::number(units / scale);
    if (decimals > 0) {
        out += '.';
        out += QByteArray::number(units % scale).rightJustified(decimals, '0');
    }
}

void appendHexByte(QByteArray &out, quint8 byte)
{
    static const char hexDigits[] = "0123456789ABCDEF";
    out += hexDigits[byte >> 4];
    out += hexDigits[byte & 0xF];
}

std::optional<qint64> datedTime(qint64 startUs, qint64 offsetUs)
{
    const std::optional<qint64> sum = checkedSum(startUs, offsetUs);
    if (!sum || *sum > LatestDatedUs)
        return std::nullopt;
    return sum;
}

CanFrame loggedCanFrame(quint32 id, bool extended, bool remote, int remoteLength, const QByteArray &data)
{
    return makeCanFrame(id, extended, remote, remote ? QByteArray(qMax(0, remoteLength), '\0') : data);
}
