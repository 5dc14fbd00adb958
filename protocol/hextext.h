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
inline int hexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The number written by `digits` hex digits (at most 8) from `from` on;
// nothing when the text is shorter or any of them is no hex digit.
std::optional<quint32> hexNumber(const QByteArray &text, int from, int digits);

// The `count` bytes written by 2 × count hex digits from `from` on;
// nothing when the text is shorter or any of them is no hex digit.
std::optional<QByteArray> hexBytes(const QByteArray &text, int from, int count);

#endif // HEXTEXT_H
