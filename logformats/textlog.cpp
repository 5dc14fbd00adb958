/*
 * Gives the text formats their line reading and number parsing. TextLogReader::next() takes lines
 * from nextLine(), which fill() supplies with blocks from the device, and leaves their meaning to
 * the subclass's parse(). Lines are handed out as views into the block, without copying, so they
 * hold only until the next line is asked for. The free functions turn text into checked integers
 * and back, giving nothing where a value would overflow.
 */
#include "logformats/textlog.h"

#include "protocol/hextext.h"

#include <QIODevice>

#include <cstring>
#include <limits>

namespace {

// What an unreadable line is shown by.
constexpr int ShownLength = 256; // bytes
// Read from the device at a time: many lines, few calls.
constexpr qint64 BlockBytes = 1 << 20;

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}
// An exponent beyond this makes any mantissa but zero overflow or vanish.
constexpr int LargestExponent = 10000;
constexpr qint64 Largest = std::numeric_limits<qint64>::max();

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Bases other than 16 get decimal digits only, so callers pass 10 or 16.
int digitValue(char c, int base)
{
    if (base == 16)
        return hexDigitValue(c);
    return isDigit(c) ? c - '0' : -1;
}

// value * 10 + digit, or nothing past qint64.
bool pushDigit(qint64 &value, int digit)
{
    // Tested before multiplying, as signed overflow is undefined. After 922337203685477580 a 7
    // still fits and gives the largest qint64, while an 8 is refused.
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
    const char *begin = nullptr;
    const char *end = nullptr;
    while (nextLine(begin, end)) {
        // Blank and skipped lines count too, so the number matches what an editor shows.
        ++lineNumber;
        while (begin != end && isBlank(*begin))
            ++begin;
        while (end != begin && isBlank(end[-1]))
            --end;
        if (begin == end)
            continue;
        // Not a copy: parse() must copy whatever the entry is to keep.
        const QByteArray line = QByteArray::fromRawData(begin, int(end - begin));
        switch (parse(line, item.entry)) {
        case Line::Frame:
            item.kind = Item::Frame;
            return item;
        case Line::Skipped:
            continue;
        case Line::Unreadable:
            item.kind = Item::Unreadable;
            // parse() may have filled part of the entry before it gave up.
            item.entry = LogEntry();
            item.lineNumber = lineNumber;
            // A real copy, since the item outlives the block's contents.
            item.text = QByteArray(begin, int(qMin<qsizetype>(end - begin, ShownLength)));
            return item;
        }
    }
    // The kind is still End, its initial value; the entry is cleared of anything a skipped line
    // left in it.
    item.entry = LogEntry();
    return item;
}

bool TextLogReader::nextLine(const char *&begin, const char *&end)
{
    for (;;) {
        // Worked out anew on each round, because fill() moves the unread bytes to the front and
        // may reallocate the block.
        const char *from = block.constData() + taken;
        const qsizetype left = block.size() - taken;
        if (const void *feed = std::memchr(from, '\n', size_t(left))) {
            begin = from;
            end = static_cast<const char *>(feed);
            // Steps over the line feed: in "a\nb" the first line is "a" and the next starts at 2.
            taken = end - block.constData() + 1;
            return true;
        }
        if (!fill()) {
            // The last line needs no line break.
            if (block.size() == taken)
                return false;
            begin = block.constData() + taken;
            end = block.constData() + block.size();
            taken = block.size();
            return true;
        }
    }
}

// More of the device behind what is not handed on yet: a line longer than
// a block grows the block until it ends.
bool TextLogReader::fill()
{
    if (deviceEnded)
        return false;
    // Drops the lines already handed out, which ends the life of every view into them.
    block.remove(0, taken);
    taken = 0;
    const qsizetype kept = block.size();
    // No more than is left of a device that knows its size: a small file
    // costs no block of a MiB.
    const qint64 wanted = device.isSequential() ? BlockBytes : qBound<qint64>(1, device.size() - device.pos(), BlockBytes);
    block.resize(kept + wanted);
    const qint64 n = device.read(block.data() + kept, wanted);
    // Cuts the block to what really arrived; a failed read returns -1 and counts as 0 bytes.
    block.resize(kept + qMax<qint64>(0, n));
    // A device that fails gives nothing more, as one that ended.
    deviceEnded = n <= 0;
    return n > 0;
}

qint64 TextLogReader::position() const
{
    // The device is ahead by what is buffered but not handed out: with 1000 bytes read and 300 of
    // them waiting, the position is 700.
    return device.pos() - (block.size() - taken);
}

bool TextLogReader::rewind()
{
    lineNumber = 0;
    // Buffered bytes belong to the old position and must go, or they would be read before the
    // first line. Clearing deviceEnded lets fill() read again after the end was reached.
    block.clear();
    taken = 0;
    deviceEnded = false;
    restart();
    return device.seek(0);
}

QList<QByteArray> lineFields(const QByteArray &line)
{
    // Runs of whitespace collapse to one space first, so no field is empty, except that a blank
    // line gives a single empty one.
    return line.simplified().split(' ');
}

// Collects the digits as text and shifts the point afterwards, so no floating point rounding comes
// in. With six decimals "1.5" has digits 15 and scale 5, giving 1500000; "1e-06" has digit 1 and
// scale 0, giving 1.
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
    // ".5" and "5." are numbers; a lone point or sign is not.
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
        // Capped at each digit, so a long exponent cannot overflow.
        for (; p != end && isDigit(*p); ++p)
            exponent = qMin<qint64>(exponent * 10 + (*p - '0'), LargestExponent);
        if (negativeExponent)
            exponent = -exponent;
    }
    if (p != end)
        return std::nullopt;
    // Zero is settled here, whatever its exponent. Past this point the first digit is not 0, so
    // the loop that appends zeros overflows and stops after at most 19 rounds.
    if (digits.isEmpty())
        return 0;

    // The value is digits * 10^scale units; of the digits, `kept` stand
    // before the units' point.
    const qint64 scale = exponent - fractionDigits + decimals;
    // A negative scale drops that many digits from the end: "0.0000015" has digits 15 and scale
    // -1, so one digit is kept.
    const qint64 kept = qint64(digits.size()) + qMin<qint64>(scale, 0);
    qint64 value = 0;
    for (qint64 i = 0; i < kept; ++i)
        if (!pushDigit(value, digits[int(i)] - '0'))
            return std::nullopt;
    for (qint64 i = 0; i < scale; ++i)
        if (!pushDigit(value, 0))
            return std::nullopt;
    // Rounds half away from zero by the first dropped digit: the 5 above turns 1 into 2. A
    // negative kept means that digit is a zero not stored in digits, so the value stays 0.
    if (kept >= 0 && kept < digits.size() && digits[int(kept)] >= '5') {
        if (value == Largest)
            return std::nullopt;
        ++value;
    }
    // The value is at most Largest, so negating it cannot overflow; the lowest qint64 itself is
    // refused as text.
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
        // Checking after each digit keeps the value within 32 bits, so the next step fits into 64.
        // "800" in hex against a limit of 0x7FF fails at its last digit.
        if (value > limit)
            return std::nullopt;
    }
    return quint32(value);
}

std::optional<qint64> checkedSum(qint64 a, qint64 b)
{
    // Compares against the room left instead of adding first, since an overflowing signed sum
    // would be undefined.
    if ((b > 0 && a > Largest - b) || (b < 0 && a < std::numeric_limits<qint64>::min() - b))
        return std::nullopt;
    return a + b;
}

void appendFixed(QByteArray &out, quint64 units, int decimals)
{
    // 10^19 is the largest power a quint64 holds, so decimals may be 19 at most.
    quint64 scale = 1;
    for (int i = 0; i < decimals; ++i)
        scale *= 10;
    out += QByteArray::number(units / scale);
    if (decimals > 0) {
        out += '.';
        // Padding on the left keeps the zeros after the point: 42 units at six decimals are
        // 0.000042, not 0.42.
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
    // Bounded only above: a sum before the epoch is returned as it is.
    if (!sum || *sum > LatestDatedUs)
        return std::nullopt;
    return sum;
}

CanFrame loggedCanFrame(quint32 id, bool extended, bool remote, int remoteLength, const QByteArray &data)
{
    // A remote frame keeps its requested length as that many zero bytes, and data is ignored; a
    // negative length gives none. The time is left for the caller to set.
    return makeCanFrame(id, extended, remote, remote ? QByteArray(qMax(0, remoteLength), '\0') : data);
}
