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

constexpr int NumberRoom = 32;     // the longest double in any of the forms below, and more
constexpr int ExactDecimalDigits = 15; // that every double holds: raw * factor + offset without its rounding noise

template <typename T>
void appendNumber(QByteArray &out, T value)
{
    char text[NumberRoom];
    const auto [end, error] = std::to_chars(text, text + NumberRoom, value);
    if (error == std::errc())
        out.append(text, int(end - text));
}

// Every digit the value holds: the raw integer of an unscaled signal, the
// shortest text of a float or double that reads back as it, else the digits
// a double computed as raw * factor + offset holds, 37.3 rather than
// 37.300000000000004.
void appendValue(QByteArray &out, const DecodedSignal &d)
{
    if (d.missing)
        return;
    const DbcSignal &s = *d.signal;
    const bool unscaled = s.factor == 1 && s.offset == 0;
    if (unscaled && s.valueType == DbcSignal::ValueType::Integer) {
        if (s.isSigned)
            appendNumber(out, d.raw);
        else
            appendNumber(out, d.rawBits);
    } else if (unscaled && s.valueType == DbcSignal::ValueType::Float) {
        appendNumber(out, float(d.physical));
    } else if (s.valueType == DbcSignal::ValueType::Double) {
        appendNumber(out, d.physical);
    } else {
        char text[NumberRoom];
        const auto [end, error] =
            std::to_chars(text, text + NumberRoom, d.physical, std::chars_format::general, ExactDecimalDigits);
        if (error == std::errc())
            out.append(text, int(end - text));
    }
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
