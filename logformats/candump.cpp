/*
 * Turns candump text into CAN frames and back, one line at a time. Reading starts in parseLogLine,
 * which splits a line into views of its bytes and hands them to logTimeUs and parseFrameText;
 * CandumpReader asks isOtherFrameKind about the lines that fail. Writing goes through
 * appendLogLine, which formats straight into the caller's buffer and serves logLine,
 * appendFrameLines and CandumpWriter alike. No state is carried from one line to the next.
 */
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
    // The cast matters where char is signed: bytes from 0x80 up would be negative there, and a
    // UTF-8 name would be refused as control characters. An empty name passes.
    for (const char c : name)
        if (quint8(c) <= ' ' || c == '\x7f')
            return false;
    return true;
}

constexpr int MostFields = 4; // time, interface, frame, direction
// The time as candump writes it, seconds and six decimals, read at once.
constexpr int MostSecondDigits = 12; // within 64 bits of microseconds whatever the digits

// A time of the candump line: seconds with any number of decimals, none
// beyond what microseconds in 64 bits hold.
std::optional<qint64> logTimeUs(const QByteArray &text)
{
    // Where the point must stand if exactly six decimals follow: "1700000000.123456" has 17
    // characters, so the point is at 10. Anything else falls through to the general parser.
    const int point = int(text.size()) - MicrosDigits - 1;
    if (point >= 1 && point <= MostSecondDigits && text[point] == '.') {
        qint64 us = 0;
        bool digits = true;
        for (int i = 0; i < text.size() && digits; ++i) {
            if (i == point)
                continue;
            const char c = text[i];
            digits = c >= '0' && c <= '9';
            // Seconds and decimals run together into one number, the point being skipped, so
            // "1.500000" gives 1500000 without any scaling. At most 12 + 6 digits get here, which
            // stays below 10^18.
            us = us * 10 + (c - '0');
        }
        if (digits)
            return us;
    }
    // Other tools write fewer or more decimals than six.
    return decimalUnits(text, MicrosDigits);
}

// The interface names of the hub shared, others copied out of the line.
QByteArray ownInterfaceName(const QByteArray &name)
{
    // The list below is written out by hand; a changed interface count stops the build here
    // instead of leaving empty names.
    static_assert(InterfaceCount == 7, "every interface of the hub below");
    static const QByteArray Names[InterfaceCount] = {InterfaceNames[0], InterfaceNames[1], InterfaceNames[2],
                                                     InterfaceNames[3], InterfaceNames[4], InterfaceNames[5],
                                                     InterfaceNames[6]};
    const int k = interfaceIndex(name);
    // The name passed in may only be a view of the line being parsed, so an unknown one is copied
    // byte by byte to outlive it. Known names share the static arrays and cost no allocation per
    // frame.
    return k >= 0 ? Names[k] : QByteArray(name.constData(), int(name.size()));
}

char *putDecimal(char *p, quint64 value)
{
    // The largest quint64, 18446744073709551615, has 20 digits. They come out lowest first and are
    // copied back in reverse; the do loop makes 0 come out as "0" rather than as nothing.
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

// Fills the width from the right with leading zeros: 42 in six places becomes 000042. Digits
// beyond the width are dropped, so the caller keeps the value below 10^width.
char *putFixedDecimal(char *p, quint32 value, int width)
{
    for (int i = width - 1; i >= 0; --i) {
        p[i] = char('0' + value % 10);
        value /= 10;
    }
    return p + width;
}

// Same scheme as putFixedDecimal, four bits a digit: 0x12 in three places becomes 012.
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
    // The number of ID digits alone decides between standard and extended, so 00000123#11 is an
    // extended frame although its ID would fit three digits. This also turns away text without
    // '#', where hash is -1, before it is used as a length.
    if (hash != StandardIdDigits && hash != ExtendedIdDigits)
        return std::nullopt;
    const std::optional<quint32> id = hexNumber(body, 0, hash);
    CanFrame frame;
    frame.extended = hash == ExtendedIdDigits;
    if (!id || *id > (frame.extended ? ExtendedIdMask : StandardIdMask))
        return std::nullopt;
    frame.id = *id;
    // A view into body, without a copy; it is valid only as long as body is.
    const QByteArray rest = QByteArray::fromRawData(body.constData() + hash + 1, int(body.size() - hash - 1));
    if (rest.startsWith('R')) {
        frame.remote = true;
        // After R comes nothing or a single digit from 0 to 8: R4 passes, R9 and R10 do not.
        if (rest.size() > 2 || (rest.size() == 2 && (rest[1] < '0' || rest[1] > '0' + MaxCanDataBytes)))
            return std::nullopt;
        // The length asked for is kept as the frame keeps it, in bytes of its own.
        if (rest.size() == 2)
            frame.data = QByteArray(rest[1] - '0', '\0');
        return frame;
    }
    // Two hex digits make a byte, so an odd count cannot be whole bytes. No digits at all is a
    // valid frame without data.
    if (rest.size() % 2 != 0 || rest.size() > 2 * MaxCanDataBytes)
        return std::nullopt;
    const std::optional<QByteArray> data = hexBytes(rest, 0, int(rest.size() / 2));
    if (!data)
        return std::nullopt;
    frame.data = *data;
    return frame;
}

std::optional<LogEntry> parseLogLine(const QByteArray &line)
{
    const QByteArray text = line.trimmed();
    // The fields between single spaces, where they stand in the line.
    QByteArray fields[MostFields];
    // Each field is a view into text, which must therefore live until the entry is built. Two
    // spaces in a row give an empty field between them, and a fifth field refuses the line.
    int count = 0;
    const char *p = text.constData();
    const char *const end = p + text.size();
    for (;;) {
        const char *space = static_cast<const char *>(std::memchr(p, ' ', size_t(end - p)));
        const char *fieldEnd = space ? space : end;
        if (count == MostFields)
            return std::nullopt;
        fields[count++] = QByteArray::fromRawData(p, int(fieldEnd - p));
        if (!space)
            break;
        p = space + 1;
    }
    if (count < 3)
        return std::nullopt;
    const QByteArray &time = fields[0];
    // Demands both parentheses and at least two characters between them, which also keeps the
    // length passed on below positive.
    if (time.size() < 4 || !time.startsWith('(') || !time.endsWith(')'))
        return std::nullopt;
    const std::optional<qint64> timeUs = logTimeUs(QByteArray::fromRawData(time.constData() + 1, int(time.size() - 2)));
    if (!timeUs)
        return std::nullopt;

    if (!isInterfaceName(fields[1]))
        return std::nullopt;
    LogEntry entry;
    entry.interface = ownInterfaceName(fields[1]);
    CanFrame &frame = entry.frame;

    const std::optional<CanFrame> parsed = parseFrameText(fields[2]);
    if (!parsed)
        return std::nullopt;
    // This assignment replaces the whole frame, so the time and the direction have to be set after
    // it.
    frame = std::move(*parsed);
    frame.timeUs = *timeUs;
    // Without a fourth field the frame keeps the direction it was constructed with.
    if (count == 4) {
        const QByteArray &direction = fields[3];
        if (direction.size() != 1 || (direction[0] != 'R' && direction[0] != 'T'))
            return std::nullopt;
        frame.direction = direction[0] == 'R' ? CanFrame::Direction::Received : CanFrame::Direction::Sent;
    }
    return entry;
}

void appendLogLine(QByteArray &out, const LoggedFrame &frame)
{
    const int interfaceLength = int(std::strlen(frame.interface));
    const int dataLength = frame.remote ? 0 : qMax(0, frame.dataLength);
    const int start = out.size();
    // Grows the buffer once to an upper bound, so the raw pointer below needs no checks. Besides
    // the name and data, a line takes at most 38 characters: 23 for the time with its parentheses
    // and space, 8 ID digits and 7 for separators, a remote mark with length, direction and line
    // feed.
    out.resize(start + LineHeadroom + interfaceLength + 2 * dataLength);
    // Taken only after the resize, which may move the bytes.
    char *const begin = out.data() + start;
    char *p = begin;

    // A time before the epoch is written as 0.000000, since the digits below are unsigned.
    const qint64 time = qMax<qint64>(0, frame.timeUs);
    *p++ = '(';
    p = putDecimal(p, quint64(time / MicrosPerSecond));
    *p++ = '.';
    // The remainder is below 1000000 and so fits six places: 1700000000123456 splits into
    // 1700000000 and 123456.
    p = putFixedDecimal(p, quint32(time % MicrosPerSecond), 6);
    *p++ = ')';
    *p++ = ' ';
    std::memcpy(p, frame.interface, size_t(interfaceLength));
    p += interfaceLength;
    *p++ = ' ';
    // Masking keeps the ID within the digits its kind allows, so the line reads back as the same
    // kind.
    p = frame.extended ? putHex(p, frame.id & ExtendedIdMask, 8) : putHex(p, frame.id & StandardIdMask, 3);
    *p++ = '#';
    if (frame.remote) {
        *p++ = 'R';
        // NoRemoteLength is negative and leaves a bare R. Capping at 8 keeps the length to the one
        // digit that parseFrameText accepts.
        if (frame.remoteLength >= 0)
            p = putDecimal(p, quint64(qMin(frame.remoteLength, MaxCanDataBytes)));
    } else {
        for (int i = 0; i < dataLength; ++i)
            p = putHex(p, frame.data[i], 2);
    }
    *p++ = ' ';
    *p++ = frame.received ? 'R' : 'T';
    *p++ = '\n';
    // Cuts off the part of the upper bound that was not used.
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
    // Converted once for all lines; only the interface changes from one to the next. The result
    // points into frame's data, so it must not outlive this call.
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
    // Only the third field is judged, after parseLogLine has failed: a CAN FD line with a damaged
    // time is passed over too.
    if (fields.size() < 3)
        return false;
    const QByteArray &body = fields[2];
    if (body.contains("##"))
        return true;
    constexpr int ExtendedIdDigits = 8;
    constexpr quint32 ErrorFlag = 0x20000000u;
    const int hash = int(body.indexOf('#'));
    // The limit admits all eight-digit values, as the flag lies above the range of extended IDs.
    // 20000080 has it set and is skipped; 40000000 has not and stays unreadable.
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
        // The entry is touched only when the whole line was understood.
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
