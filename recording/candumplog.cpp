/*
 * Turns candump text back into frames. parseLogLine() splits a line into time stamp, interface,
 * frame text and optional direction, leaves the frame text to parseFrameText(), then puts time and
 * direction on the frame it gets back. Neither keeps state between calls, and both answer
 * malformed text with nullopt, not a partly filled result.
 */
#include "recording/candumplog.h"

#include "protocol/payloads.h"

#include <QList>

namespace {

constexpr int StandardIdDigits = 3;
constexpr int ExtendedIdDigits = 8;
constexpr int MicrosDigits = 6;

bool isHex(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool allHex(const QByteArray &text)
{
    for (const char c : text)
        if (!isHex(c))
            return false;
    return !text.isEmpty();
}

} // namespace

std::optional<CanFrame> parseFrameText(const QByteArray &body)
{
    const int hash = int(body.indexOf('#'));
    // The position of '#' is also the number of ID digits: 3 makes the frame standard, 8 extended.
    // Text without '#' gives -1 and fails the same test.
    if (hash != StandardIdDigits && hash != ExtendedIdDigits)
        return std::nullopt;
    const QByteArray id = body.left(hash);
    if (!allHex(id))
        return std::nullopt;
    CanFrame frame;
    frame.extended = hash == ExtendedIdDigits;
    frame.id = id.toUInt(nullptr, 16);
    // Digit count alone does not bound the ID: three digits reach FFF, while standard IDs end at
    // 7FF.
    if (frame.id > (frame.extended ? ExtendedIdMask : StandardIdMask))
        return std::nullopt;
    const QByteArray rest = body.mid(hash + 1);
    if (rest.startsWith('R')) {
        frame.remote = true;
        if (rest.size() > 2 || (rest.size() == 2 && (rest[1] < '0' || rest[1] > '8')))
            return std::nullopt;
    } else {
        // Empty data needs its own case because allHex() refuses empty text; "123#" is a frame of
        // no bytes.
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
    // Exactly six digits, so the fraction counts microseconds without scaling: in
    // "1700000000.123456" the dot is at 10, and 17 - 10 - 1 = 6.
    if (dot < 1 || stamp.size() - dot - 1 != MicrosDigits)
        return std::nullopt;
    bool secondsOk = false;
    bool microsOk = false;
    const qint64 seconds = stamp.left(dot).toLongLong(&secondsOk);
    const qint64 micros = stamp.mid(dot + 1).toLongLong(&microsOk);
    if (!secondsOk || !microsOk || seconds < 0)
        return std::nullopt;

    LogEntry entry;
    entry.interface = fields[1];
    CanFrame &frame = entry.frame;

    const std::optional<CanFrame> parsed = parseFrameText(fields[2]);
    if (!parsed)
        return std::nullopt;
    const qint64 timeUs = seconds * 1000000 + micros;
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
