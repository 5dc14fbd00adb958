/*
 * Reads and writes frames as rows of seven comma-separated fields. CsvReader gets each line
 * trimmed from TextLogReader and makes it a frame, a skipped line or an unreadable one; CsvWriter
 * puts a LoggedFrame into the same columns. Both share HeaderLine and TimeDecimals, so a change to
 * either affects reading and writing together.
 */
#include "logformats/csv.h"

#include "logformats/textlog.h"
#include "protocol/payloads.h"

namespace {

constexpr int TimeDecimals = 6; // seconds to microseconds
constexpr int FieldCount = 7;
// The header and each field's place.
constexpr char HeaderLine[] = "timestamp,arbitration_id,extended,remote,error,dlc,data";
// The values index the split row, so their order must be that of HeaderLine.
enum Field { Time, Id, Extended, Remote, Error, Length, Data };

// Only the exact digits count; "True" gives nothing and makes the row unreadable.
std::optional<bool> flag(const QByteArray &text)
{
    if (text == "1")
        return true;
    if (text == "0")
        return false;
    return std::nullopt;
}

class CsvReader : public TextLogReader
{
public:
    using TextLogReader::TextLogReader;

protected:
    Line parse(const QByteArray &line, LogEntry &entry) override
    {
        // Compared on every line, so a header repeated further down is skipped as well.
        if (line == HeaderLine)
            return Line::Skipped;
        QList<QByteArray> fields = line.split(',');
        if (fields.size() != FieldCount)
            return Line::Unreadable;
        for (QByteArray &field : fields)
            field = field.trimmed();
        const std::optional<qint64> timeUs = decimalUnits(fields[Time], TimeDecimals, {true, true});
        QByteArray idText = fields[Id];
        // unsignedNumber takes digits alone, so the prefix has to go first. An ID without one is
        // read as hex all the same.
        if (idText.startsWith("0x") || idText.startsWith("0X"))
            idText.remove(0, 2);
        const std::optional<bool> extended = flag(fields[Extended]);
        const std::optional<bool> remote = flag(fields[Remote]);
        const std::optional<bool> error = flag(fields[Error]);
        const std::optional<quint32> length = unsignedNumber(fields[Length], 10, MaxCanDataBytes);
        const auto data = QByteArray::fromBase64Encoding(fields[Data], QByteArray::AbortOnBase64DecodingErrors);
        if (!timeUs || !extended || !remote || !error || !length || !data)
            return Line::Unreadable;
        // Decided before the ID is checked, so an error row is skipped even when its ID is out of
        // range.
        if (*error)
            return Line::Skipped;
        const std::optional<quint32> id = unsignedNumber(idText, 16, *extended ? ExtendedIdMask : StandardIdMask);
        // For a data frame the length must match the decoded bytes: AQID is three bytes and needs
        // a 3. A remote frame has only the length, and its data field, though it must decode, is
        // ignored.
        if (!id || (!*remote && data.decoded.size() != int(*length)))
            return Line::Unreadable;
        entry.interface = ReceivedInterface;
        entry.frame = loggedCanFrame(*id, *extended, *remote, int(*length), data.decoded);
        entry.frame.timeUs = *timeUs;
        return Line::Frame;
    }

    void restart() override { }
};

class CsvWriter : public LogWriter
{
public:
    QByteArray header() override { return QByteArray(HeaderLine) + '\n'; }

    void append(QByteArray &out, const LoggedFrame &frame) override
    {
        // Negating after the conversion to unsigned is defined even for the lowest qint64. A time
        // of -1500000 gives the magnitude 1500000 and is written as -1.500000.
        const quint64 magnitude = frame.timeUs < 0 ? 0 - quint64(frame.timeUs) : quint64(frame.timeUs);
        if (frame.timeUs < 0)
            out += '-';
        appendFixed(out, magnitude, TimeDecimals);
        out += ",0x";
        out += QByteArray::number(frame.id & (frame.extended ? ExtendedIdMask : StandardIdMask), 16);
        out += frame.extended ? ",1" : ",0";
        out += frame.remote ? ",1" : ",0";
        out += ",0,";
        if (frame.remote) {
            // A missing length, -1, is written as 0.
            out += QByteArray::number(qBound(0, frame.remoteLength, MaxCanDataBytes));
            out += ',';
        } else {
            // One clamped length serves both the number and the base64 text, so the two agree when
            // read back.
            const int length = qBound(0, frame.dataLength, MaxCanDataBytes);
            out += QByteArray::number(length);
            out += ',';
            out += QByteArray(reinterpret_cast<const char *>(frame.data), length).toBase64();
        }
        out += '\n';
    }
};

} // namespace

std::unique_ptr<LogReader> csvReader(QIODevice &device)
{
    return std::make_unique<CsvReader>(device);
}

std::unique_ptr<LogWriter> csvWriter()
{
    return std::make_unique<CsvWriter>();
}
