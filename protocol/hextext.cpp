/*
 * Reads fixed-width hex fields out of a longer text; one bad digit rejects the whole field, so
 * callers never get a partial value.
 */
#include "protocol/hextext.h"

namespace {
constexpr int MostDigits = 8; // of a quint32
constexpr int BitsPerDigit = 4;
} // namespace

std::optional<quint32> hexNumber(const QByteArray &text, int from, int digits)
{
    // Subtracting from, instead of adding digits to it, cannot overflow, and a start past the end
    // turns negative and fails.
    if (from < 0 || digits < 1 || digits > MostDigits || text.size() - from < digits)
        return std::nullopt;
    const char *p = text.constData();
    quint32 value = 0;
    for (int i = from; i < from + digits; ++i) {
        const int digit = hexDigitValue(p[i]);
        if (digit < 0)
            return std::nullopt;
        // "1F" gives 1, then 1 << 4 | 15 = 31; eight digits just fill the 32 bits.
        value = (value << BitsPerDigit) | quint32(digit);
    }
    return value;
}

std::optional<QByteArray> hexBytes(const QByteArray &text, int from, int count)
{
    if (from < 0 || count < 0 || (text.size() - from) / 2 < count)
        return std::nullopt;
    QByteArray bytes(count, '\0');
    char *out = bytes.data();
    const char *p = text.constData() + from;
    for (int k = 0; k < count; ++k) {
        const int high = hexDigitValue(p[2 * k]);
        const int low = hexDigitValue(p[2 * k + 1]);
        if (high < 0 || low < 0)
            return std::nullopt;
        out[k] = char(high << BitsPerDigit | low);
    }
    return bytes;
}
