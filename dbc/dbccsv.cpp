#include "dbc/dbccsv.h"

#include <charconv>

namespace {

constexpr qint64 MicrosecondsPerSecond = 1000000;

// Names and units are mostly short ASCII: written without a UTF-8 copy.
void appendField(QByteArray &out, const QString &field)
{
    const QChar *c = field.constData();
    const qsizetype n = field.size();
    qsizetype i = 0;
    for (; i < n; ++i) {
        const ushort u = c[i].unicode();
        if (u >= 0x80 || u == ',' || u == '"' || u == '\n' || u == '\r')
            break;
    }
    if (i == n) {
        const qsizetype start = out.size();
        out.resize(start + n);
        char *to = out.data() + start;
        for (qsizetype k = 0; k < n; ++k)
            to[k] = char(c[k].unicode());
        return;
    }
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

constexpr int NumberRoom = 32; // the longest shortest form of a double, and more

void appendValue(QByteArray &out, const DecodedSignal &d)
{
    if (d.missing)
        return;
    char text[NumberRoom];
    const auto [end, error] = std::to_chars(text, text + NumberRoom, d.physical);
    if (error == std::errc())
        out.append(text, int(end - text));
}

} // namespace

QByteArray dbcCsvHeader()
{
    return QByteArrayLiteral("time,id,message,signal,value,unit,text\r\n");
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
        appendValue(out, d);
        out += ',';
        appendField(out, d.signal ? d.signal->unit : QString());
        out += ',';
        appendField(out, d.valueText);
        out += "\r\n";
    }
}
