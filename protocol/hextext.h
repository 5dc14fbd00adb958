#ifndef HEXTEXT_H
#define HEXTEXT_H

// Hex digits as the text formats of frames write them (slcan lines, cansend
// and candump text): 0-9, a-f and A-F, and nothing else: no 0x, no sign, no
// space, which a general number parser would let through.

#include <QByteArray>
#include <QtGlobal>

#include <optional>

// The digit's value, or -1 for any other character. Inline: logs of
// millions of lines read every digit through it.
// A table by the character's byte: one load, no branches to mispredict.
struct HexDigitTable
{
    signed char values[256];
    constexpr HexDigitTable()
        : values()
    {
        for (int c = 0; c < 256; ++c)
            values[c] = static_cast<signed char>(c >= '0' && c <= '9'       ? c - '0'
                                                     : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                                     : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                                            : -1);
    }
};
inline constexpr HexDigitTable HexDigits;

inline int hexDigitValue(char c)
{
    return HexDigits.values[quint8(c)];
}

// The number written by `digits` hex digits (at most 8) from `from` on;
// nothing when the text is shorter or any of them is no hex digit.
std::optional<quint32> hexNumber(const QByteArray &text, int from, int digits);

// The `count` bytes written by 2 × count hex digits from `from` on;
// nothing when the text is shorter or any of them is no hex digit.
std::optional<QByteArray> hexBytes(const QByteArray &text, int from, int count);

#endif // HEXTEXT_H
