#include "protocol/hextext.h"

namespace {
constexpr int MostDigits = 8; // of a quint32
constexpr int BitsPerDigit = 4;
} // namespace

int hexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::optional<quint32> hexNumber(const QByteArray &text, int from, int digits)
{
    if (from < 0 || digits < 1 || digits > MostDigits || text.size() - from < digits)
        return std::nullopt;
    quint32 value = 0;
    for (int i = from; i < from + digits; ++i) {
        const int digit = hexDigitValue(text.at(i));
        if (digit < 0)
            return std::nullopt;
        value = (value << BitsPerDigit) | quint32(digit);
    }
    return value;
}

std::optional<QByteArray> hexBytes(const QByteArray &text, int from, int count)
{
    if (from < 0 || count < 0 || (text.size() - from) / 2 < count)
        return std::nullopt;
    QByteArray bytes(count, '\0');
    for (int k = 0; k < count; ++k) {
        const std::optional<quint32> byte = hexNumber(text, from + 2 * k, 2);
        if (!byte)
            return std::nullopt;
        bytes[k] = char(*byte);
    }
    return bytes;
}
