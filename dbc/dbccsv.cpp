#include "dbc/dbccsv.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace {

constexpr qint64 MicrosecondsPerSecond = 1000000;
constexpr int NumberRoom = 32;         // the longest double in any of the forms below, and more
constexpr int ExactDecimalDigits = 15; // that every double holds: raw * factor + offset without its rounding noise
constexpr int MaxStepDecimals = 9;     // of a factor or offset written as a decimal fraction
constexpr double ExactIntegerLimit = 9007199254740992.0; // 2^53
constexpr double PowersOfTen[MaxStepDecimals + 1] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
constexpr int RowRoom = 3 * NumberRoom + 8; // a row's time, ID, value, wall clock and separators, beyond its texts

// A field as RFC 4180 wants it, in UTF-8.
QByteArray fieldBytes(const QString &field)
{
    const QByteArray bytes = field.toUtf8();
    const bool quoted = bytes.contains(',') || bytes.contains('"') || bytes.contains('\n') || bytes.contains('\r');
    if (!quoted)
        return bytes;
    QByteArray out = "\"";
    for (char c : bytes) {
        if (c == '"')
            out += '"';
        out += c;
    }
    return out + '"';
}

char *put(char *p, const QByteArray &bytes)
{
    std::memcpy(p, bytes.constData(), size_t(bytes.size()));
    return p + bytes.size();
}

// "00" to "99", two digits a step: half the divisions.
struct DigitPairs
{
    char text[200];
    constexpr DigitPairs()
        : text()
    {
        for (int i = 0; i < 100; ++i) {
            text[2 * i] = char('0' + i / 10);
            text[2 * i + 1] = char('0' + i % 10);
        }
    }
};
constexpr DigitPairs Pairs;

int digitCount(quint64 value)
{
    int n = 1;
    for (; value >= 100; value /= 100)
        n += 2;
    return value >= 10 ? n + 1 : n;
}

// Written from the last digit back, where the count says it ends.
char *putUnsigned(char *p, quint64 value)
{
    char *const end = p + digitCount(value);
    char *q = end;
    while (value >= 100) {
        const int pair = int(value % 100);
        value /= 100;
        q -= 2;
        q[0] = Pairs.text[2 * pair];
        q[1] = Pairs.text[2 * pair + 1];
    }
    if (value >= 10) {
        q[-2] = Pairs.text[2 * value];
        q[-1] = Pairs.text[2 * value + 1];
    } else {
        q[-1] = char('0' + value);
    }
    return end;
}

char *putSigned(char *p, qint64 value)
{
    if (value < 0) {
        *p++ = '-';
        return putUnsigned(p, quint64(0) - quint64(value));
    }
    return putUnsigned(p, quint64(value));
}

char *putTime(char *p, qint64 us)
{
    const bool negative = us < 0;
    const quint64 magnitude = negative ? quint64(0) - quint64(us) : quint64(us);
    if (negative)
        *p++ = '-';
    p = putUnsigned(p, magnitude / MicrosecondsPerSecond);
    *p++ = '.';
    quint64 fraction = magnitude % MicrosecondsPerSecond;
    for (int i = 5; i >= 0; --i) {
        p[i] = char('0' + fraction % 10);
        fraction /= 10;
    }
    return p + 6;
}

char *putHexId(char *p, quint32 id, int digits)
{
    static const char hexDigits[] = "0123456789ABCDEF";
    for (int i = digits - 1; i >= 0; --i) {
        p[i] = hexDigits[id & 0xF];
        id >>= 4;
    }
    return p + digits;
}

template <typename T> char *putShortest(char *p, T value)
{
    const auto [end, error] = std::to_chars(p, p + NumberRoom, value);
    return error == std::errc() ? end : p;
}

// The fewest decimals that show every multiple of `step` exactly, or -1.
int decimalsOf(double step)
{
    double scaled = std::fabs(step);
    for (int decimals = 0; decimals <= MaxStepDecimals; ++decimals) {
        if (std::fabs(scaled - std::round(scaled)) <= 1e-6 * qMin(1.0, scaled))
            return decimals;
        scaled *= 10;
    }
    return -1;
}

// A multiple of 10^-decimals as its digits, without trailing zeros.
char *putFixed(char *p, double value, int decimals)
{
    const qint64 units = qint64(std::llround(value * PowersOfTen[decimals]));
    if (units < 0)
        *p++ = '-';
    const quint64 magnitude = units < 0 ? quint64(0) - quint64(units) : quint64(units);
    const quint64 scale = quint64(PowersOfTen[decimals]);
    p = putUnsigned(p, magnitude / scale);
    quint64 fraction = magnitude % scale;
    if (fraction == 0)
        return p;
    *p++ = '.';
    for (int i = decimals - 1; i >= 0; --i) {
        p[i] = char('0' + fraction % 10);
        fraction /= 10;
    }
    p += decimals;
    while (p[-1] == '0')
        --p;
    return p;
}

} // namespace

struct DbcCsvWriter::SignalFields
{
    QByteArray name; // with the comma after it
    QByteArray unit; // with the commas around it
    // How the value is written: 0 and up, with that many decimals of its
    // step; or one of the kinds below.
    int decimals = 0;
};

namespace {

constexpr int RawInteger = -1;    // unscaled: the raw integer itself
constexpr int ShortestFloat = -2; // a float's shortest text
constexpr int ShortestDouble = -3;
constexpr int Significant = -4; // 15 significant digits

int valueForm(const DbcSignal &s)
{
    const bool unscaled = s.factor == 1 && s.offset == 0;
    if (s.valueType == DbcSignal::ValueType::Float)
        return unscaled ? ShortestFloat : Significant;
    if (s.valueType == DbcSignal::ValueType::Double)
        return ShortestDouble;
    if (unscaled)
        return RawInteger;
    const int factorDecimals = decimalsOf(s.factor);
    const int offsetDecimals = decimalsOf(s.offset);
    return factorDecimals < 0 || offsetDecimals < 0 ? Significant : qMax(factorDecimals, offsetDecimals);
}

// Every digit the value holds: the raw integer of an unscaled signal, the
// shortest text of a float or double that reads back as it, the multiple of
// the signal's decimal step it is, else the 15 digits a double computed as
// raw * factor + offset holds: 37.3 rather than 37.300000000000004.
char *putValue(char *p, const DecodedSignal &d, int form)
{
    if (d.missing)
        return p;
    const DbcSignal &s = *d.signal;
    switch (form) {
    case RawInteger:
        return s.isSigned ? putSigned(p, d.raw) : putUnsigned(p, d.rawBits);
    case ShortestFloat:
        return putShortest(p, float(d.physical));
    case ShortestDouble:
        return putShortest(p, d.physical);
    default:
        break;
    }
    if (form >= 0 && std::isfinite(d.physical) && std::fabs(d.physical * PowersOfTen[form]) < ExactIntegerLimit)
        return putFixed(p, d.physical, form);
    const auto [end, error] =
        std::to_chars(p, p + NumberRoom, d.physical, std::chars_format::general, ExactDecimalDigits);
    return error == std::errc() ? end : p;
}

} // namespace

DbcCsvWriter::DbcCsvWriter() = default;
DbcCsvWriter::~DbcCsvWriter() = default;

const DbcCsvWriter::SignalFields &DbcCsvWriter::fieldsOf(const DbcSignal &s)
{
    auto found = cache.find(&s);
    if (found != cache.end())
        return found->second;
    SignalFields f;
    f.name = fieldBytes(s.name) + ',';
    f.unit = ',' + fieldBytes(s.unit) + ',';
    f.decimals = valueForm(s);
    return cache.emplace(&s, std::move(f)).first->second;
}

// Texts shared by many rows (message names, value texts) are found by the
// data they share, and converted once.
const QByteArray &DbcCsvWriter::textField(const QString &text)
{
    auto found = texts.find(text.constData());
    if (found == texts.end())
        found = texts.emplace(text.constData(), fieldBytes(text)).first;
    return found->second;
}

DbcCsvWriter::MessageFields &DbcCsvWriter::messageFields(const QString &name)
{
    auto found = messages.find(name.constData());
    if (found == messages.end())
        found = messages.emplace(name.constData(), MessageFields{fieldBytes(name), {}}).first;
    return found->second;
}

// A frame's time, its whole seconds written again only when they change.
char *DbcCsvWriter::putFrameTime(char *p, qint64 us)
{
    if (us < 0)
        return putTime(p, us);
    const qint64 seconds = us / MicrosecondsPerSecond;
    if (seconds != lastSeconds) {
        lastSeconds = seconds;
        secondsLength = int(putUnsigned(secondsText, quint64(seconds)) - secondsText);
    }
    std::memcpy(p, secondsText, size_t(secondsLength));
    p += secondsLength;
    *p++ = '.';
    quint64 fraction = quint64(us % MicrosecondsPerSecond);
    for (int i = 4; i >= 0; i -= 2) {
        const int pair = int(fraction % 100);
        fraction /= 100;
        p[i] = Pairs.text[2 * pair];
        p[i + 1] = Pairs.text[2 * pair + 1];
    }
    return p + 6;
}

void DbcCsvWriter::append(QByteArray &out, const DbcCsvRow &row)
{
    MessageFields &message = messageFields(row.message);
    char head[NumberRoom + 16];
    char *h = putFrameTime(head, row.timeUs);
    *h++ = ',';
    h = putHexId(h, row.id, row.extended ? 8 : 3);
    *h++ = ',';
    prefix.assign(head, size_t(h - head));
    prefix.append(message.name.constData(), size_t(message.name.size()));
    prefix += ',';
    static const SignalFields none;
    static const QByteArray noText;
    // Each row's fields found once, and room for every row first: the
    // array grows once a frame.
    const size_t count = size_t(row.decoded.size());
    rowFields.resize(count);
    if (message.signalFields.size() < count)
        message.signalFields.resize(count, {nullptr, nullptr});
    qsizetype room = 0;
    for (size_t i = 0; i < count; ++i) {
        const DecodedSignal &d = row.decoded[qsizetype(i)];
        RowFields &r = rowFields[i];
        auto &known = message.signalFields[i];
        if (known.first != d.signal || !known.second)
            known = {d.signal, d.signal ? &fieldsOf(*d.signal) : &none};
        r.fields = known.second;
        r.text = d.valueText.isEmpty() ? &noText : &textField(d.valueText);
        room += qsizetype(prefix.size()) + r.fields->name.size() + r.fields->unit.size() + RowRoom + r.text->size();
    }
    const qsizetype start = out.size();
    out.resize(start + room);
    char *p = out.data() + start;
    for (size_t i = 0; i < count; ++i) {
        const DecodedSignal &d = row.decoded[qsizetype(i)];
        const RowFields &r = rowFields[i];
        std::memcpy(p, prefix.data(), prefix.size());
        p = put(p + prefix.size(), r.fields->name);
        p = d.signal ? putValue(p, d, r.fields->decimals) : p;
        p = put(p, r.fields->unit);
        if (!r.text->isEmpty())
            p = put(p, *r.text);
        if (row.wallClockUs) {
            *p++ = ',';
            p = putTime(p, *row.wallClockUs);
        }
        *p++ = '\r';
        *p++ = '\n';
    }
    out.resize(qsizetype(p - out.constData()));
}

QByteArray dbcCsvHeader(bool withWallClock)
{
    return withWallClock ? QByteArrayLiteral("time,id,message,signal,value,unit,text,wallclock\r\n")
                         : QByteArrayLiteral("time,id,message,signal,value,unit,text\r\n");
}

void appendDbcCsvRows(QByteArray &out, const DbcCsvRow &row)
{
    DbcCsvWriter().append(out, row);
}
