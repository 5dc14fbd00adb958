/*
 * Reads and writes TRC text traces. On the way in, the shared text reader hands over one line at a
 * time: setting lines change the version, start and column layout held by the reader, and each
 * frame line is judged by the settings above it, so a version must come before the first frame.
 * The two versions check their own layouts and meet in one last step that checks ID, time and
 * bytes and fills the entry. On the way out, the first frame fixes the start and brings the header
 * with it, and later offsets count from that start.
 */
#include "logformats/trc.h"

#include "logformats/textlog.h"
#include "protocol/payloads.h"

#include <QDateTime>

#include <algorithm>
#include <cstdio>
#include <limits>

namespace {

// Used both ways: "1.234" is read as 1234 us, and 1234 us is written as 1.234.
constexpr int OffsetDecimals = 3; // milliseconds to microseconds
constexpr qint64 MicrosPerMilli = 1000;
constexpr qint64 MicrosPerDay = 86400LL * 1000 * 1000;
// Twelve decimals of a day are 0.0864 us apart: each microsecond of the
// day is its own. A microsecond is 10^12 / MicrosPerDay of their units,
// 10000 / 864 reduced.
constexpr int StartDecimals = 12;
constexpr qint64 StartUnitsNumerator = 10000;
constexpr qint64 StartUnitsDenominator = 864;
constexpr int FractionDigitsRead = 17; // what a double of the fraction holds
constexpr qint64 LargestDay = 2958465; // 31 December 9999
constexpr int LargestBus = 0xFFFF;
constexpr quint32 LargestNumber = std::numeric_limits<quint32>::max();
// Doubles as the border between the kinds when reading: an ID of more digits than this is
// extended, whatever its value.
constexpr int StandardIdDigits = 4;
constexpr int ExtendedIdDigits = 8;
constexpr int NumberWidth = 7;
constexpr int OffsetWidth = 13;
constexpr int BusWidth = 2;
constexpr int LengthWidth = 4;
const char *const LineEnd = "\r\n"; // as the monitor and python-can end lines

const QDate &dayZero()
{
    static const QDate date(1899, 12, 30);
    return date;
}

// Version 2's columns, as a writer lays them out.
constexpr char WrittenColumns[] = "N,O,T,B,I,d,R,L,D";

// Types of version 2 lines of no classic CAN frame.
constexpr const char *OtherTypes[] = {"FD", "FB", "FE", "BI", "ST", "EC", "ER", "EV"};
// Version 1.1's.
constexpr const char *OtherTypesV1[] = {"Warng", "Error"};

// The array's size is deduced, so a name added to a list is tested without a count to update. Case
// matters: "fd" is not "FD".
template <size_t N> bool among(const QByteArray &text, const char *const (&names)[N])
{
    for (const char *name : names)
        if (text == name)
            return true;
    return false;
}

// A $STARTTIME: days since 30 December 1899 and the part of the day gone,
// of the local clock; in microseconds since the epoch.
std::optional<qint64> parseStart(const QByteArray &text)
{
    // Without a dot the whole text is the day and the fraction stays empty, which means midnight.
    const int dot = int(text.indexOf('.'));
    const std::optional<quint32> day = unsignedNumber(dot < 0 ? text : text.left(dot), 10, LargestDay);
    const QByteArray fraction = dot < 0 ? QByteArray() : text.mid(dot + 1);
    if (!day || !std::all_of(fraction.begin(), fraction.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    qint64 dayNumber = *day;
    qint64 microOfDay =
        qRound64(QByteArray("0." + fraction.left(FractionDigitsRead)).toDouble() * double(MicrosPerDay));
    // A fraction such as .99999999999999999 rounds to a full day, which QTime cannot hold, so it
    // is carried to midnight of the next day.
    if (microOfDay >= MicrosPerDay) {
        ++dayNumber;
        microOfDay -= MicrosPerDay;
    }
    if (dayNumber == 0 && microOfDay == 0)
        return 0; // what converters write for no start
    // QTime stops at milliseconds, so the microseconds below them are left out here and added back
    // to the result. 45244.926157407407 gives 14 November 2023 and 80020000000 us of the day,
    // 22:13:40 local time.
    const QDateTime local(dayZero().addDays(dayNumber),
                          QTime::fromMSecsSinceStartOfDay(int(microOfDay / MicrosPerMilli)));
    if (!local.isValid())
        return std::nullopt;
    return local.toMSecsSinceEpoch() * MicrosPerMilli + microOfDay % MicrosPerMilli;
}

// Expects a time not before the epoch, as a negative remainder would spoil the sum. Adding half
// the denominator rounds to the nearest unit: 22:13:40 is 80020000000 us and gives 926157407407.
// One microsecond gives 12, which needs the zeros in front to become .000000000012. The last
// microsecond of a day gives 999999999988, so the fraction does not grow to a thirteenth digit.
QByteArray startText(qint64 us)
{
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(us / MicrosPerMilli);
    const qint64 microOfDay = qint64(local.time().msecsSinceStartOfDay()) * MicrosPerMilli + us % MicrosPerMilli;
    const qint64 units = (microOfDay * StartUnitsNumerator + StartUnitsDenominator / 2) / StartUnitsDenominator;
    return QByteArray::number(dayZero().daysTo(local.date())) + '.'
        + QByteArray::number(units).rightJustified(StartDecimals, '0');
}

// "14.11.2023 22:13:20.123.456", as the monitor shows the start.
QByteArray shownStart(qint64 us)
{
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(us / MicrosPerMilli);
    const QDate date = local.date();
    const QTime time = local.time();
    char text[64];
    // snprintf returns the length it wanted to write, or a negative number on failure; the bound
    // below keeps the copy inside the buffer in both cases.
    const int n =
        std::snprintf(text, sizeof text, "%02d.%02d.%d %02d:%02d:%02d.%03d.%03d", date.day(), date.month(), date.year(),
                      time.hour(), time.minute(), time.second(), time.msec(), int(us % MicrosPerMilli));
    return QByteArray(text, qBound(0, n, int(sizeof text) - 1));
}

// Holds the settings in force at the current line. A later setting line replaces an earlier one
// for the lines after it and leaves entries already handed out alone.
class TrcReader : public TextLogReader
{
public:
    explicit TrcReader(QIODevice &device)
        : TextLogReader(device)
    {
        // Called from the constructor, this is the class's own restart(). Without it the columns
        // would all be 0 and point at the first field until a $COLUMNS line came.
        restart();
    }

protected:
    Line parse(const QByteArray &line, LogEntry &entry) override
    {
        // Must be tested before the plain comment below, since a setting line begins with ; too.
        if (line.startsWith(";$"))
            return setting(line);
        if (line.startsWith(';'))
            return Line::Skipped;
        const QList<QByteArray> fields = lineFields(line);
        switch (version) {
        case Version::V1_1:
            return parseV1(fields, entry);
        case Version::V2:
            return parseV2(fields, entry);
        case Version::Unknown:
            break;
        }
        return Line::Unreadable;
    }

    void restart() override
    {
        version = Version::Unknown;
        start = 0;
        // Serves version 2 files that have no $COLUMNS line. The written layout meets the
        // conditions of setColumns(), so the result needs no check.
        setColumns(WrittenColumns);
    }

private:
    enum class Version { Unknown, V1_1, V2 };

    Line setting(const QByteArray &line)
    {
        const int equals = int(line.indexOf('='));
        if (equals < 0)
            return Line::Skipped;
        // Starts after the ";$". Keys are compared with case, and an unknown one is passed over,
        // as is a setting line with no equals sign.
        const QByteArray key = line.mid(2, equals - 2).trimmed();
        const QByteArray value = line.mid(equals + 1).trimmed();
        if (key == "FILEVERSION") {
            // Cleared first, so that a version not known here does not leave an earlier one in
            // force: the frame lines after it are unreadable.
            version = Version::Unknown;
            if (value == "1.1")
                version = Version::V1_1;
            else if (value == "2.0" || value == "2.1")
                version = Version::V2;
            return version == Version::Unknown ? Line::Unreadable : Line::Skipped;
        }
        if (key == "STARTTIME") {
            const std::optional<qint64> us = parseStart(value);
            if (!us)
                return Line::Unreadable;
            start = *us;
            return Line::Skipped;
        }
        // A list that is refused leaves the columns as they were, because setColumns() assigns
        // them only after its last check.
        if (key == "COLUMNS")
            return setColumns(value) ? Line::Skipped : Line::Unreadable;
        return Line::Skipped;
    }

    // Where each column of a comma-separated list of letters stands; the
    // bytes come last, and a frame needs its offset, type, ID and length.
    bool setColumns(const QByteArray &list)
    {
        const QList<QByteArray> letters = list.split(',');
        int found[128];
        std::fill(std::begin(found), std::end(found), -1);
        for (int i = 0; i < letters.size(); ++i) {
            const QByteArray letter = letters[i].trimmed();
            // An entry that is empty or longer than one letter becomes 0 and is refused below, as
            // are a repeated letter and a byte of 128 or more, which would index past the table.
            const unsigned char c = letter.size() == 1 ? static_cast<unsigned char>(letter[0]) : 0;
            if (c == 0 || c >= 128 || found[c] >= 0)
                return false;
            found[c] = i;
        }
        // The bytes take as many fields as the length says, so a column after them would have no
        // fixed place. In the written layout D is 8, the last of nine.
        const int data = found[int('D')];
        if (found[int('O')] < 0 || found[int('T')] < 0 || found[int('I')] < 0
            || (found[int('L')] < 0 && found[int('l')] < 0) || (data >= 0 && data != int(letters.size()) - 1))
            return false;
        // Filled by position, so the order must be that of the members of Columns. Where a list
        // has both l and L, l is taken.
        columns = {found[int('N')],
                   found[int('O')],
                   found[int('T')],
                   found[int('B')],
                   found[int('I')],
                   found[int('d')],
                   found[int('l')] >= 0 ? found[int('l')] : found[int('L')],
                   data};
        return true;
    }

    Line parseV2(const QList<QByteArray> &fields, LogEntry &entry)
    {
        const int count = int(fields.size());
        // These two are indexed directly, so they must exist. Other columns are read with value(),
        // which gives an empty text past the end.
        if (columns.type >= count || columns.offset >= count)
            return Line::Unreadable;
        const QByteArray &type = fields[columns.type];
        const std::optional<qint64> offsetUs = decimalUnits(fields[columns.offset], OffsetDecimals);
        // The number has to be one, but its value is not kept: gaps and repeats do no harm.
        const bool numbered = columns.number < 0 || unsignedNumber(fields.value(columns.number), 10, LargestNumber);
        if (!offsetUs || !numbered)
            return Line::Unreadable;
        if (among(type, OtherTypes))
            return Line::Skipped;
        const bool remote = type == "RR";
        if (!remote && type != "DT")
            return Line::Unreadable;
        // A remote frame's line ends before the bytes.
        const int dataColumn = columns.data >= 0 ? columns.data : count;
        // The field count must match exactly: in the written layout a data frame of length 8 has 8
        // + 8 = 16 fields and a remote frame 8. Without a D column the bytes would begin at the
        // end of the line, so a data frame passes only with length 0. ID and length must stand
        // before the bytes, which also makes indexing the ID valid.
        const std::optional<quint32> length = unsignedNumber(fields.value(columns.length), 10, MaxCanDataBytes);
        if (!length || columns.id >= dataColumn || columns.length >= dataColumn
            || count != dataColumn + (remote ? 0 : int(*length)))
            return Line::Unreadable;
        // No bus column means bus 1. A column that is there but cannot be read stays empty, and
        // frame() refuses it.
        const std::optional<quint32> bus =
            columns.bus < 0 ? 1 : unsignedNumber(fields.value(columns.bus), 10, LargestBus);
        const QByteArray direction = columns.direction < 0 ? QByteArray("Rx") : fields.value(columns.direction);
        return frame(fields, *offsetUs, bus, direction, columns.id, remote, int(*length), dataColumn, entry);
    }

    Line parseV1(const QList<QByteArray> &fields, LogEntry &entry)
    {
        // number) offset type ID length bytes, or RTR for a remote frame
        constexpr int Offset = 1, Type = 2, Id = 3, Length = 4, Data = 5;
        // Blank lines do not reach parse(), so there is a first field.
        const QByteArray number = fields[0];
        const bool numbered = number.endsWith(')') && unsignedNumber(number.left(number.size() - 1), 10, LargestNumber);
        const std::optional<qint64> offsetUs = decimalUnits(fields.value(Offset), OffsetDecimals);
        if (!numbered || !offsetUs || fields.size() <= Type)
            return Line::Unreadable;
        const QByteArray &type = fields[Type];
        if (among(type, OtherTypesV1))
            return Line::Skipped;
        const std::optional<quint32> length = unsignedNumber(fields.value(Length), 10, MaxCanDataBytes);
        if (!length || (type != "Rx" && type != "Tx"))
            return Line::Unreadable;
        // A data frame of length 1 has six fields as well; only the text RTR in the last one tells
        // the remote frame from it.
        const bool remote = fields.size() == Data + 1 && fields[Data] == "RTR";
        if (!remote && fields.size() != Data + int(*length))
            return Line::Unreadable;
        return frame(fields, *offsetUs, 1, type, Id, remote, int(*length), Data, entry);
    }

    // The common end of both versions. The callers have made sure that the ID column and, for a
    // data frame, `length` fields from `dataColumn` on exist. The entry is written only once
    // everything has passed.
    Line frame(const QList<QByteArray> &fields, qint64 offsetUs, std::optional<quint32> bus,
               const QByteArray &direction, int idColumn, bool remote, int length, int dataColumn, LogEntry &entry)
    {
        const QByteArray &idText = fields[idColumn];
        // The digits decide, not the value: 0123 is standard, 00000123 extended with the same
        // number. An ID above the mask of its kind is refused, not cut down.
        const bool extended = idText.size() > StandardIdDigits;
        const std::optional<quint32> id = unsignedNumber(idText, 16, extended ? ExtendedIdMask : StandardIdMask);
        const std::optional<qint64> timeUs = datedTime(start, offsetUs);
        if (!bus || *bus < 1 || !id || idText.size() > ExtendedIdDigits || (direction != "Rx" && direction != "Tx")
            || !timeUs)
            return Line::Unreadable;
        QByteArray data;
        if (!remote) {
            for (int i = 0; i < length; ++i) {
                const QByteArray &byteText = fields[dataColumn + i];
                const std::optional<quint32> byte = unsignedNumber(byteText, 16, 0xFF);
                // Exactly two digits, so that "1" or "011" is not taken for a byte.
                if (!byte || byteText.size() != 2)
                    return Line::Unreadable;
                data += char(*byte);
            }
        }
        entry.interface = interfaceOfChannel(int(*bus));
        entry.frame = loggedCanFrame(*id, extended, remote, length, data);
        // Time and direction are set after the frame, as the assignment above replaces the whole
        // of it.
        entry.frame.timeUs = *timeUs;
        entry.frame.direction = direction == "Rx" ? CanFrame::Direction::Received : CanFrame::Direction::Sent;
        return Line::Frame;
    }

    // setColumns() fills this by position: a member moved here must be moved there too.
    struct Columns
    {
        int number, offset, type, bus, id, direction, length, data; // -1 where there is none
    };

    Version version = Version::Unknown;
    // Microseconds since the epoch. While it is 0, a frame's offset is its time.
    qint64 start = 0;
    Columns columns{};
};

// Writes one file: the header goes out once, and start and message number run on from call to
// call, so each file needs a writer of its own.
class TrcWriter : public LogWriter
{
public:
    void append(QByteArray &out, const LoggedFrame &frame) override
    {
        // Keeps the start within the dates the format can show; a time before the epoch is written
        // as the epoch.
        const qint64 timeUs = qBound<qint64>(0, frame.timeUs, LatestDatedUs);
        if (!started)
            begin(out, timeUs);
        QByteArray offset;
        // A frame earlier than the first gets offset 0; the difference would otherwise be negative
        // and turn huge as unsigned. With a start of 5000000, a frame at 5001234 gets 1.234.
        appendFixed(offset, quint64(qMax(timeUs, startUs) - startUs), OffsetDecimals);
        const int length = frame.remote ? qBound(0, frame.remoteLength, MaxCanDataBytes)
                                        : qBound(0, frame.dataLength, MaxCanDataBytes);
        const quint32 id = frame.id & (frame.extended ? ExtendedIdMask : StandardIdMask);

        // Counts from 1. Padding does not cut, so from 10000000 on the line grows wider but its
        // fields stay apart.
        out += QByteArray::number(++number).rightJustified(NumberWidth);
        out += ' ';
        out += offset.rightJustified(OffsetWidth);
        out += frame.remote ? " RR " : " DT ";
        out += QByteArray::number(channelNumber(frame.interface)).leftJustified(BusWidth);
        out += ' ';
        // Padded twice: with zeros to the digits that tell the kind, then with blanks to a common
        // width. 0x123 becomes 0123 after four blanks as standard and 00000123 as extended.
        out += QByteArray::number(id, 16)
                   .toUpper()
                   .rightJustified(frame.extended ? ExtendedIdDigits : StandardIdDigits, '0')
                   .rightJustified(ExtendedIdDigits);
        out += frame.received ? " Rx -  " : " Tx -  ";
        // With no bytes to follow, the length ends the line without padding.
        if (frame.remote || length == 0) {
            out += QByteArray::number(length);
        } else {
            out += QByteArray::number(length).leftJustified(LengthWidth);
            for (int i = 0; i < length; ++i) {
                out += ' ';
                appendHexByte(out, frame.data[i]);
            }
        }
        out += LineEnd;
    }

    QByteArray footer() override
    {
        // A log without frames still gets its header, with the present time as its start. After
        // frames there is nothing left to add.
        QByteArray out;
        if (!started)
            begin(out, QDateTime::currentMSecsSinceEpoch() * MicrosPerMilli);
        return out;
    }

private:
    // The header waits for the first frame, whose time is the start.
    void begin(QByteArray &out, qint64 timeUs)
    {
        started = true;
        startUs = timeUs;
        // The first three lines put are the settings the reader acts on; the others begin with ;
        // alone and are comments to it.
        const auto put = [&out](const QByteArray &line) { out += line + LineEnd; };
        put(";$FILEVERSION=2.1");
        put(";$STARTTIME=" + startText(startUs));
        put(QByteArray(";$COLUMNS=") + WrittenColumns);
        put(";");
        put(";   Start time: " + shownStart(startUs));
        put(";   Written by canhub");
        put(";-------------------------------------------------------------------------------");
        put(";   Bus   Name");
        // Ties the bus numbers of the frame lines to the interface names, through the same
        // channelNumber() that append() uses.
        for (const char *name : InterfaceNames)
            put(";   " + QByteArray::number(channelNumber(name)).leftJustified(6) + name);
        put(";-------------------------------------------------------------------------------");
        put(";   Message   Time    Type    ID     Rx/Tx");
        put(";   Number    Offset  |  Bus  [hex]  |  Reserved");
        put(";   |         [ms]    |  |    |      |  |  Data Length Code");
        put(";   |         |       |  |    |      |  |  |    Data [hex] ...");
        put(";   |         |       |  |    |      |  |  |    |");
        put(";---+-- ------+------ +- +- --+----- +- +- +--- +- -- -- -- -- -- -- --");
    }

    bool started = false;
    // Means something only once `started` is set.
    qint64 startUs = 0;
    quint32 number = 0;
};

} // namespace

// The reader keeps a reference to the device, which must outlive it.
std::unique_ptr<LogReader> trcReader(QIODevice &device)
{
    return std::make_unique<TrcReader>(device);
}

std::unique_ptr<LogWriter> trcWriter()
{
    return std::make_unique<TrcWriter>();
}
