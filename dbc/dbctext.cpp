/*
 * Decodes raw bytes into a QString, cheapest case first. dbcText looks for a byte of 0x80 or more;
 * without one the bytes are taken as Latin-1. Otherwise isUtf8 checks the whole run, and only if
 * it refuses does fromWindows1252 translate byte by byte.
 */
#include "dbc/dbctext.h"

namespace {

// Windows-1252 from 0x80 to 0x9F; its five unassigned bytes are read as the
// Latin-1 control characters of the same number.
constexpr char16_t Windows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};
constexpr quint8 Windows1252HighFirst = 0x80;
constexpr quint8 Windows1252HighLast = 0x9F;

QString fromWindows1252(const char *begin, qsizetype size)
{
    // Each byte gives exactly one UTF-16 unit, so the loop fills the whole uninitialized buffer.
    QString text(int(size), Qt::Uninitialized);
    QChar *out = text.data();
    for (qsizetype i = 0; i < size; ++i) {
        const quint8 byte = quint8(begin[i]);
        out[i] = byte >= Windows1252HighFirst && byte <= Windows1252HighLast
            ? QChar(Windows1252High[byte - Windows1252HighFirst])
            : QChar(byte);
    }
    return text;
}

// Strict UTF-8: shortest forms, no surrogates, nothing beyond U+10FFFF.
bool isUtf8(const quint8 *s, qsizetype size)
{
    for (qsizetype i = 0; i < size;) {
        const quint8 lead = s[i];
        int more = 0;
        quint32 min = 0;
        if (lead < 0x80) {
            ++i;
            continue;
        } else if ((lead & 0xE0) == 0xC0) {
            more = 1;
            min = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            more = 2;
            min = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            more = 3;
            min = 0x10000;
        } else {
            return false;
        }
        // Keeps s[i + k] below inside the buffer: a two-byte lead in the last position leaves size
        // - i = 1 and is refused.
        if (size - i <= more)
            return false;
        // Keeps the lead's payload bits: for E2 82 AC the mask is 0x0F and code grows 0x2, 0x82,
        // 0x20AC.
        quint32 code = lead & (0x3F >> more);
        for (int k = 1; k <= more; ++k) {
            if ((s[i + k] & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (s[i + k] & 0x3F);
        }
        // C0 80 decodes to 0, under its min of 0x80, so the overlong form is refused.
        if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        i += more + 1;
    }
    return true;
}

} // namespace

QString dbcText(const char *begin, qsizetype size)
{
    bool ascii = true;
    for (qsizetype i = 0; i < size && ascii; ++i)
        ascii = quint8(begin[i]) < 0x80;
    if (ascii)
        return QString::fromLatin1(begin, int(size));
    // Windows-1252 accepts any bytes, so UTF-8 has to be tried before it.
    if (isUtf8(reinterpret_cast<const quint8 *>(begin), size))
        return QString::fromUtf8(begin, int(size));
    return fromWindows1252(begin, size);
}
