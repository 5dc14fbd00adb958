/*
 * Reads and writes CAN logs in the ASC text format, where a frame's time is an offset from a start
 * date given in the header. The reader takes the lines one by one: header lines set the number
 * base and the start, and the frame lines after them are read by these, so the order of lines
 * matters. The writer does the reverse, putting out its header with the first frame and storing
 * times relative to it. Its footer comes last and closes the block. Both directions count in
 * microseconds, though the dates written carry only milliseconds.
 */
#include "logformats/asc.h"

#include "logformats/textlog.h"
#include "protocol/payloads.h"

#include <QDateTime>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int TimeDecimals = 6; // seconds to microseconds
constexpr qint64 MicrosPerMilli = 1000;
constexpr qint64 MicrosPerSecond = 1000000;
constexpr int TimeWidth = 11;     // "   0.001234"
constexpr int IdWidth = 15;       // as python-can pads the ID
constexpr int DirectionWidth = 4; // "Rx  "
constexpr int LargestChannel = 0xFFFF;
constexpr int LargestYear = 9999;

constexpr const char *WeekdayNames[7] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
constexpr const char *MonthNames[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

struct MonthName
{
    const char *name; // lower case
    int month;
};
// English, and the German names that differ, as German installations write them.
constexpr MonthName MonthsRead[] = {
    {"jan", 1},  {"feb", 2},  {"mar", 3},  {"m\xc3\xa4r", 3}, {"mrz", 3},  {"apr", 4},
    {"may", 5},  {"mai", 5},  {"jun", 6},  {"jul", 7},        {"aug", 8},  {"sep", 9},
    {"oct", 10}, {"okt", 10}, {"nov", 11}, {"dec", 12},       {"dez", 12},
};

bool isDecimal(const QByteArray &text)
{
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// 0 stands for an unknown name, which ascDateUs refuses.
int monthNumber(const QByteArray &name)
{
    const QByteArray lower = name.toLower();
    for (const MonthName &m : MonthsRead)
        if (lower == m.name)
            return m.month;
    return 0;
}

// "Tue Nov 14 10:13:20.123 PM 2023", as python-can writes it: a 12-hour
// clock, English names whatever the locale.
QByteArray ascDate(qint64 ms)
{
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(ms);
    const QDate date = local.date();
    const QTime time = local.time();
    // Hours 0 and 12 both show as 12, told apart by AM and PM; 22 shows as 10 PM.
    const int hour12 = time.hour() % 12 == 0 ? 12 : time.hour() % 12;
    char text[64];
    const int n = std::snprintf(text, sizeof text, "%s %s %02d %02d:%02d:%02d.%03d %s %d",
                                WeekdayNames[date.dayOfWeek() - 1], MonthNames[date.month() - 1], date.day(), hour12,
                                time.minute(), time.second(), time.msec(), time.hour() < 12 ? "AM" : "PM", date.year());
    // snprintf returns the length it wanted, which may exceed the buffer, or a negative number on
    // failure; the bounds keep the copy inside what was written.
    return QByteArray(text, qBound(0, n, int(sizeof text) - 1));
}

// A date from its fields: weekday, month, day, time with up to six
// decimals, AM or PM on a 12-hour clock, year; in microseconds since the
// epoch. The weekday is any word, as it is in the locale that wrote it.
std::optional<qint64> ascDateUs(const QList<QByteArray> &fields, int first)
{
    // "date Tue Nov 14 10:13:20.123 PM 2023" has seven fields; with first at 1, six are left. Five
    // means that AM or PM is absent and the clock has 24 hours.
    const int count = int(fields.size()) - first;
    if (count != 5 && count != 6)
        return std::nullopt;
    const int month = monthNumber(fields[first + 1]);
    const std::optional<quint32> day = unsignedNumber(fields[first + 2], 10, 31);
    const std::optional<quint32> year = unsignedNumber(fields.last(), 10, LargestYear);
    const QList<QByteArray> clock = fields[first + 3].split(':');
    if (!month || !day || !year || clock.size() != 3)
        return std::nullopt;
    std::optional<quint32> hour = unsignedNumber(clock[0], 10, 23);
    const std::optional<quint32> minute = unsignedNumber(clock[1], 10, 59);
    const std::optional<qint64> secondUs = decimalUnits(clock[2], TimeDecimals);
    if (!hour || !minute || !secondUs || *secondUs >= 60 * MicrosPerSecond)
        return std::nullopt;
    if (count == 6) {
        const QByteArray half = fields[first + 4].toLower();
        if ((half != "am" && half != "pm") || *hour < 1 || *hour > 12)
            return std::nullopt;
        // 12 AM becomes 0, 12 PM stays 12 and 10 PM becomes 22.
        hour = *hour % 12 + (half == "pm" ? 12 : 0);
    }
    const QDate date(int(*year), month, int(*day));
    const QDateTime local(date, QTime(int(*hour), int(*minute), int(*secondUs / MicrosPerSecond)));
    if (!date.isValid() || !local.isValid())
        return std::nullopt;
    // QDateTime holds no more than milliseconds, so it gets whole seconds above and the fraction
    // is added here: 20.123 gives second 20 and 123000 microseconds. The fields are taken as local
    // time of the machine that reads.
    return local.toMSecsSinceEpoch() * MicrosPerMilli + *secondUs % MicrosPerSecond;
}

class AscReader : public TextLogReader
{
public:
    using TextLogReader::TextLogReader;

protected:
    // Sorts a line by its first character: a digit begins a line of the measurement, anything else
    // must be a known header, comment or closing line. The line must not be empty or start with
    // blanks, since a padded time would be taken for a keyword.
    Line parse(const QByteArray &line, LogEntry &entry) override
    {
        const QList<QByteArray> fields = lineFields(line);
        if (isDecimal(line.left(1)))
            return parseEvent(fields, entry);
        if (line.startsWith("//"))
            return Line::Skipped;
        const QByteArray keyword = fields[0].toLower();
        const QByteArray second = fields.value(1).toLower();
        if (keyword == "date")
            return setStart(fields, 1, headerStartUs);
        if (keyword == "base")
            return setBase(fields);
        if (keyword == "begin" && second == "triggerblock")
            return fields.size() == 2 ? Line::Skipped : setStart(fields, 2, blockStartUs);
        // A block that begins without a date leaves blockStartUs unset, so the header's date goes
        // on counting.
        if (keyword == "end" && second == "triggerblock" && fields.size() == 2)
            return Line::Skipped;
        const QByteArray words = fields.join(' ').toLower();
        if (words == "internal events logged" || words == "no internal events logged")
            return Line::Skipped;
        return Line::Unreadable;
    }

    void restart() override
    {
        // The same values the members begin with; a base or start left from an earlier pass would
        // change how the first lines read.
        base = 16;
        headerStartUs.reset();
        blockStartUs.reset();
    }

private:
    Line setStart(const QList<QByteArray> &fields, int first, std::optional<qint64> &start)
    {
        const std::optional<qint64> us = ascDateUs(fields, first);
        if (!us)
            return Line::Unreadable;
        // Set only from a date that was read whole; a bad one leaves the earlier start in force.
        start = us;
        return Line::Skipped;
    }

    Line setBase(const QList<QByteArray> &fields)
    {
        const QByteArray name = fields.value(1).toLower();
        if (name != "hex" && name != "dec")
            return Line::Unreadable;
        // The timestamps part may be missing, but half of it is refused: three fields fail the
        // size test.
        if (fields.size() > 2) {
            const QByteArray stamps = fields.value(3).toLower();
            if (fields.size() != 4 || fields[2].toLower() != "timestamps"
                || (stamps != "absolute" && stamps != "relative"))
                return Line::Unreadable;
        }
        base = name == "hex" ? 16 : 10;
        return Line::Skipped;
    }

    // A line of the measurement: a frame is its time, a channel number, an
    // ID and Rx or Tx; anything else there is an event of no frame.
    Line parseEvent(const QList<QByteArray> &fields, LogEntry &entry)
    {
        const std::optional<qint64> offsetUs = decimalUnits(fields[0], TimeDecimals);
        if (!offsetUs || fields.size() < 2)
            return Line::Unreadable;
        // The channel is decimal even under base hex. For "0.000000 Start of measurement" the
        // second field is no number, so the line is skipped and not reported.
        const bool channelFirst = unsignedNumber(fields[1], 10, LargestChannel).has_value();
        const QByteArray direction = fields.value(3).toLower();
        if (!channelFirst || (direction != "rx" && direction != "tx"))
            return Line::Skipped;
        return parseFrame(fields, *offsetUs, direction == "rx", entry);
    }

    Line parseFrame(const QList<QByteArray> &fields, qint64 offsetUs, bool received, LogEntry &entry)
    {
        const std::optional<quint32> channel = unsignedNumber(fields[1], 10, LargestChannel);
        QByteArray idText = fields[2];
        // A trailing x marks an extended ID and also picks the wider range: 123x is extended, 123
        // standard.
        const bool extended = idText.endsWith('x') || idText.endsWith('X');
        if (extended)
            idText.chop(1);
        const std::optional<quint32> id = unsignedNumber(idText, base, extended ? ExtendedIdMask : StandardIdMask);
        const QByteArray kind = fields.value(4).toLower();
        // The date of the trigger block wins over the header's; with neither, offsets count from
        // the epoch.
        const std::optional<qint64> timeUs = datedTime(blockStartUs.value_or(headerStartUs.value_or(0)), offsetUs);
        // parseEvent lets channel 0 through, so it is refused here as unreadable; channels count
        // from 1.
        if (!channel || *channel < 1 || !id || (kind != "d" && kind != "r") || !timeUs)
            return Line::Unreadable;

        const bool remote = kind == "r";
        int remoteLength = 0;
        QByteArray data;
        if (remote) {
            // The length a remote frame asks for came later to the format.
            if (isDecimal(fields.value(5))) {
                const std::optional<quint32> length = unsignedNumber(fields[5], base, MaxCanDataBytes);
                if (!length)
                    return Line::Unreadable;
                remoteLength = int(*length);
            }
        } else {
            const std::optional<quint32> length = unsignedNumber(fields.value(5), base, MaxCanDataBytes);
            // Data begins at field 6, so "0.001234 1 123 Rx d 2 11 22" has just the eight fields
            // it needs. Fields after the data are ignored.
            if (!length || fields.size() < 6 + int(*length))
                return Line::Unreadable;
            for (int i = 0; i < int(*length); ++i) {
                const std::optional<quint32> byte = unsignedNumber(fields[6 + i], base, 0xFF);
                if (!byte)
                    return Line::Unreadable;
                data += char(*byte);
            }
        }
        // The entry is touched only once the whole line has passed, so an unreadable line leaves
        // it as it was.
        entry.interface = interfaceOfChannel(int(*channel));
        entry.frame = loggedCanFrame(*id, extended, remote, remoteLength, data);
        entry.frame.timeUs = *timeUs;
        entry.frame.direction = received ? CanFrame::Direction::Received : CanFrame::Direction::Sent;
        return Line::Frame;
    }

    int base = 16;
    std::optional<qint64> headerStartUs;
    std::optional<qint64> blockStartUs;
};

// Holds the start of one log, so a writer serves a single log: append for the frames, then footer
// once.
class AscWriter : public LogWriter
{
public:
    void append(QByteArray &out, const LoggedFrame &frame) override
    {
        const qint64 timeUs = qBound<qint64>(0, frame.timeUs, LatestDatedUs);
        if (!started)
            start(out, timeUs);
        // A frame earlier than the start is written at offset 0; the unsigned offset would
        // otherwise wrap to a huge time.
        appendTime(out, quint64(qMax(timeUs, startUs) - startUs));
        out += ' ';
        out += QByteArray::number(channelNumber(frame.interface));
        out += "  ";
        // Bits beyond the ID's width are cut off, as AscReader would refuse the line for them.
        QByteArray id = QByteArray::number(frame.id & (frame.extended ? ExtendedIdMask : StandardIdMask), 16).toUpper();
        if (frame.extended)
            id += 'x';
        out += id.leftJustified(IdWidth);
        out += ' ';
        out += QByteArray(frame.received ? "Rx" : "Tx").leftJustified(DirectionWidth);
        if (frame.remote) {
            out += " r";
            // A negative length means that none is known and is left out; the reader then takes it
            // as 0.
            if (frame.remoteLength >= 0) {
                out += ' ';
                out += QByteArray::number(qMin(frame.remoteLength, MaxCanDataBytes), 16);
            }
        } else {
            const int length = qBound(0, frame.dataLength, MaxCanDataBytes);
            out += " d ";
            out += QByteArray::number(length, 16);
            for (int i = 0; i < length; ++i) {
                out += ' ';
                appendHexByte(out, frame.data[i]);
            }
        }
        out += '\n';
    }

    QByteArray footer() override
    {
        QByteArray out;
        // A log without frames still gets its header, dated now, so that the closing line has a
        // block to end.
        if (!started)
            start(out, QDateTime::currentMSecsSinceEpoch() * MicrosPerMilli);
        out += "End TriggerBlock\n";
        return out;
    }

private:
    // The header waits for the first frame, whose time it starts at.
    void start(QByteArray &out, qint64 timeUs)
    {
        started = true;
        // Rounded down because the date shows only milliseconds; the rest goes into the offsets. A
        // first frame at 5.123456 s starts the log at 5.123 s and is written as 0.000456.
        startUs = timeUs - timeUs % MicrosPerMilli;
        const QByteArray date = ascDate(startUs / MicrosPerMilli);
        out += "date " + date + "\n";
        out += "base hex  timestamps absolute\n";
        out += "internal events logged\n";
        out += "Begin Triggerblock " + date + "\n";
        appendTime(out, 0);
        out += " Start of measurement\n";
    }

    static void appendTime(QByteArray &out, quint64 offsetUs)
    {
        QByteArray time;
        appendFixed(time, offsetUs, TimeDecimals);
        // Padding only: a time wider than TimeWidth is kept whole and pushes the rest of the line
        // to the right.
        out += time.rightJustified(TimeWidth);
    }

    bool started = false;
    qint64 startUs = 0;
};

} // namespace

std::unique_ptr<LogReader> ascReader(QIODevice &device)
{
    return std::make_unique<AscReader>(device);
}

std::unique_ptr<LogWriter> ascWriter()
{
    return std::make_unique<AscWriter>();
}
