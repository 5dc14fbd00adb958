#include "logformats/candump.h"

#include "logformats/textlog.h"

#include "protocol/hextext.h"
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
// Time, interface, the longest ID and the direction; the data comes on top.
constexpr int LineHeadroom = 64; // characters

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
    const std::optional<quint32> id = hexNumber(body, 0, hash);
    CanFrame frame;
    frame.extended = hash == ExtendedIdDigits;
    if (!id || *id > (frame.extended ? ExtendedIdMask : StandardIdMask))
        return std::nullopt;
    frame.id = *id;
    const QByteArray rest = body.mid(hash + 1);
    if (rest.startsWith('R')) {
        frame.remote = true;
        if (rest.size() > 2 || (rest.size() == 2 && (rest[1] < '0' || rest[1] > '0' + MaxCanDataBytes)))
            return std::nullopt;
        // The length asked for is kept as the frame keeps it, in bytes of its own.
        if (rest.size() == 2)
            frame.data = QByteArray(rest[1] - '0', '\0');
        return frame;
    }
    if (rest.size() % 2 != 0 || rest.size() > 2 * MaxCanDataBytes)
        return std::nullopt;
    const std::optional<QByteArray> data = hexBytes(rest, 0, int(rest.size() / 2));
    if (!data)
        return std::nullopt;
    frame.data = *data;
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
    // Other tools write fewer or more decimals than six; a time beyond
    // what microseconds hold is no time.
    const std::optional<qint64> timeUs = decimalUnits(time.mid(1, time.size() - 2), MicrosDigits);
    if (!timeUs)
        return std::nullopt;

    if (!isInterfaceName(fields[1]))
        return std::nullopt;
    LogEntry entry;
    entry.interface = fields[1];
    CanFrame &frame = entry.frame;

    const std::optional<CanFrame> parsed = parseFrameText(fields[2]);
    if (!parsed)
        return std::nullopt;
    frame = *parsed;
    frame.timeUs = *timeUs;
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

// candump also logs error frames (the error flag in the ID) and CAN FD
// frames (##); neither is a classic frame, and neither is a damaged line.
bool isOtherFrameKind(const QList<QByteArray> &fields)
{
    if (fields.size() < 3)
        return false;
    const QByteArray &body = fields[2];
    if (body.contains("##"))
        return true;
    constexpr int ExtendedIdDigits = 8;
    constexpr quint32 ErrorFlag = 0x20000000u;
    const int hash = int(body.indexOf('#'));
    const std::optional<quint32> id =
        hash == ExtendedIdDigits ? unsignedNumber(body.left(hash), 16, 0xFFFFFFFFu) : std::nullopt;
    return id && (*id & ErrorFlag);
}

class CandumpReader : public TextLogReader
{
public:
    using TextLogReader::TextLogReader;

protected:
    Line parse(const QByteArray &line, LogEntry &entry) override
    {
        if (std::optional<LogEntry> parsed = parseLogLine(line)) {
            entry = std::move(*parsed);
            return Line::Frame;
        }
        return isOtherFrameKind(lineFields(line)) ? Line::Skipped : Line::Unreadable;
    }
    void restart() override { }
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
