#include "logformats/candump.h"

#include "protocol/payloads.h"

#include <QIODevice>
#include <QList>

#include <cstring>
#include <limits>

namespace {

constexpr int StandardIdDigits = 3;
constexpr int ExtendedIdDigits = 8;
constexpr int MicrosDigits = 6;
constexpr qint64 MicrosPerSecond = 1000000;
// The last second whose microseconds a qint64 holds.
constexpr qint64 MaxSeconds = (std::numeric_limits<qint64>::max() - (MicrosPerSecond - 1)) / MicrosPerSecond;
// Time, interface, the longest ID and the direction; the data comes on top.
constexpr int LineHeadroom = 64; // characters
constexpr int LongestLine = 256; // bytes a reader takes of a line; a candump line is at most about 60

bool isHex(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool allDigits(const QByteArray &text)
{
    for (const char c : text)
        if (c < '0' || c > '9')
            return false;
    return !text.isEmpty();
}

bool allHex(const QByteArray &text)
{
    for (const char c : text)
        if (!isHex(c))
            return false;
    return !text.isEmpty();
}

// Network interfaces are named without spaces or control characters; the
// writer takes the name as a C string, so a NUL would cut it short.
bool isInterfaceName(const QByteArray &name)
{
    for (const char c : name)
        if (quint8(c) <= ' ' || c == '\x7f')
            return false;
    return true;
}

char *putDecimal(char *p, quint64 value)
{
    char digits[20];
    int n = 0;
    do {
        digits[n++] = char('0' + value % 10);
        value /= 10;
    } while (value);
    while (n)
        *p++ = digits[--n];
    return p;
}

char *putFixedDecimal(char *p, quint32 value, int width)
{
    for (int i = width - 1; i >= 0; --i) {
        p[i] = char('0' + value % 10);
        value /= 10;
    }
    return p + width;
}

char *putHex(char *p, quint32 value, int width)
{
    static const char hexDigits[] = "0123456789ABCDEF";
    for (int i = width - 1; i >= 0; --i) {
        p[i] = hexDigits[value & 0xF];
        value >>= 4;
    }
    return p + width;
}

} // namespace

std::optional<CanFrame> parseFrameText(const QByteArray &body)
{
    const int hash = int(body.indexOf('#'));
    if (hash != StandardIdDigits && hash != ExtendedIdDigits)
        return std::nullopt;
    const QByteArray id = body.left(hash);
    if (!allHex(id))
        return std::nullopt;
    CanFrame frame;
    frame.extended = hash == ExtendedIdDigits;
    frame.id = id.toUInt(nullptr, 16);
    if (frame.id > (frame.extended ? ExtendedIdMask : StandardIdMask))
        return std::nullopt;
    const QByteArray rest = body.mid(hash + 1);
    if (rest.startsWith('R')) {
        frame.remote = true;
        if (rest.size() > 2 || (rest.size() == 2 && (rest[1] < '0' || rest[1] > '8')))
            return std::nullopt;
    } else {
        if (rest.size() % 2 != 0 || rest.size() > 2 * MaxCanDataBytes || (!rest.isEmpty() && !allHex(rest)))
            return std::nullopt;
        frame.data = QByteArray::fromHex(rest);
    }
    return frame;
}

std::optional<LogEntry> parseLogLine(const QByteArray &text)
{
    const QList<QByteArray> fields = text.trimmed().split(' ');
    if (fields.size() < 3 || fields.size() > 4)
        return std::nullopt;
    const QByteArray &time = fields[0];
    if (time.size() < 4 || !time.startsWith('(') || !time.endsWith(')'))
        return std::nullopt;
    const QByteArray stamp = time.mid(1, time.size() - 2);
    const int dot = int(stamp.indexOf('.'));
    if (dot < 1 || stamp.size() - dot - 1 != MicrosDigits)
        return std::nullopt;
    // Digits only: the number parser would also take a sign, spaces, or
    // digits that a NUL ends.
    const QByteArray secondsText = stamp.left(dot);
    const QByteArray microsText = stamp.mid(dot + 1);
    if (!allDigits(secondsText) || !allDigits(microsText))
        return std::nullopt;
    bool secondsOk = false;
    const qint64 seconds = secondsText.toLongLong(&secondsOk);
    if (!secondsOk || seconds > MaxSeconds)
        return std::nullopt;
    const qint64 micros = microsText.toLongLong();

    if (!isInterfaceName(fields[1]))
        return std::nullopt;
    LogEntry entry;
    entry.interface = fields[1];
    CanFrame &frame = entry.frame;

    const std::optional<CanFrame> parsed = parseFrameText(fields[2]);
    if (!parsed)
        return std::nullopt;
    const qint64 timeUs = seconds * MicrosPerSecond + micros;
    frame = *parsed;
    frame.timeUs = timeUs;
    if (fields.size() == 4) {
        if (fields[3] == "R")
            frame.direction = CanFrame::Direction::Received;
        else if (fields[3] == "T")
            frame.direction = CanFrame::Direction::Sent;
        else
            return std::nullopt;
    }
    return entry;
}

void appendLogLine(QByteArray &out, const LoggedFrame &frame)
{
    const int interfaceLength = int(std::strlen(frame.interface));
    const int dataLength = frame.remote ? 0 : qMax(0, frame.dataLength);
    const int start = out.size();
    out.resize(start + LineHeadroom + interfaceLength + 2 * dataLength);
    char *const begin = out.data() + start;
    char *p = begin;

    const qint64 time = qMax<qint64>(0, frame.timeUs);
    *p++ = '(';
    p = putDecimal(p, quint64(time / MicrosPerSecond));
    *p++ = '.';
    p = putFixedDecimal(p, quint32(time % MicrosPerSecond), 6);
    *p++ = ')';
    *p++ = ' ';
    std::memcpy(p, frame.interface, size_t(interfaceLength));
    p += interfaceLength;
    *p++ = ' ';
    p = frame.extended ? putHex(p, frame.id & ExtendedIdMask, 8) : putHex(p, frame.id & StandardIdMask, 3);
    *p++ = '#';
    if (frame.remote) {
        *p++ = 'R';
        if (frame.remoteLength >= 0)
            p = putDecimal(p, quint64(qMin(frame.remoteLength, MaxCanDataBytes)));
    } else {
        for (int i = 0; i < dataLength; ++i)
            p = putHex(p, frame.data[i], 2);
    }
    *p++ = ' ';
    *p++ = frame.received ? 'R' : 'T';
    *p++ = '\n';
    out.resize(start + int(p - begin));
}

QByteArray logLine(const LoggedFrame &frame)
{
    QByteArray line;
    appendLogLine(line, frame);
    return line;
}

void appendFrameLines(QByteArray &out, const CanFrame &frame)
{
    LoggedFrame logged = loggedFrame(frame);
    const char *names[CanChannelCount];
    const int n = frameInterfaces(frame, names);
    for (int k = 0; k < n; ++k) {
        logged.interface = names[k];
        appendLogLine(out, logged);
    }
}

namespace {

class CandumpReader : public LogReader
{
public:
    explicit CandumpReader(QIODevice &device)
        : device(device)
    {
    }

    Item next() override
    {
        Item item;
        while (!device.atEnd()) {
            const QByteArray line = device.readLine(LongestLine + 1);
            ++lineNumber;
            if (line.trimmed().isEmpty())
                continue;
            if (std::optional<LogEntry> entry = parseLogLine(line)) {
                item.kind = Item::Frame;
                item.entry = std::move(*entry);
            } else {
                item.kind = Item::Unreadable;
                item.lineNumber = lineNumber;
                item.text = line.trimmed().left(LongestLine);
            }
            return item;
        }
        return item;
    }

    bool rewind() override
    {
        lineNumber = 0;
        return device.seek(0);
    }

private:
    QIODevice &device;
    int lineNumber = 0;
};

class CandumpWriter : public LogWriter
{
public:
    void append(QByteArray &out, const LoggedFrame &frame) override { appendLogLine(out, frame); }
};

} // namespace

std::unique_ptr<LogReader> candumpReader(QIODevice &device)
{
    return std::make_unique<CandumpReader>(device);
}

std::unique_ptr<LogWriter> candumpWriter()
{
    return std::make_unique<CandumpWriter>();
}
