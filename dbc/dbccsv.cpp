#include "dbc/dbccsv.h"

namespace {

constexpr qint64 MicrosecondsPerSecond = 1000000;

void appendField(QByteArray &out, const QString &field)
{
    const QByteArray bytes = field.toUtf8();
    const bool quoted = bytes.contains(',') || bytes.contains('"') || bytes.contains('\n') || bytes.contains('\r');
    if (!quoted) {
        out += bytes;
        return;
    }
    out += '"';
    for (char c : bytes) {
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
}

QByteArray timeText(qint64 us)
{
    const bool negative = us < 0;
    const quint64 magnitude = negative ? quint64(0) - quint64(us) : quint64(us);
    QByteArray text = negative ? QByteArray("-") : QByteArray();
    text += QByteArray::number(magnitude / MicrosecondsPerSecond);
    text += '.';
    text += QByteArray::number(magnitude % MicrosecondsPerSecond).rightJustified(6, '0');
    return text;
}

} // namespace

QByteArray dbcCsvHeader(bool withWallClock)
{
    return withWallClock ? QByteArrayLiteral("time,id,message,signal,value,unit,wallclock\r\n")
                         : QByteArrayLiteral("time,id,message,signal,value,unit\r\n");
}

void appendDbcCsvRows(QByteArray &out, const DbcCsvRow &row)
{
    const QByteArray time = timeText(row.timeUs);
    const QByteArray id = QByteArray::number(row.id, 16).toUpper().rightJustified(row.extended ? 8 : 3, '0');
    for (const DecodedSignal &d : row.decoded) {
        out += time;
        out += ',';
        out += id;
        out += ',';
        appendField(out, row.message);
        out += ',';
        appendField(out, d.signal ? d.signal->name : QString());
        out += ',';
        appendField(out, formatSignalValue(d, false));
        out += ',';
        appendField(out, d.signal ? d.signal->unit : QString());
        if (row.wallClockUs) {
            out += ',';
            out += timeText(*row.wallClockUs);
        }
        out += "\r\n";
    }
}
