#ifndef UNSHAPEDFONT_H
#define UNSHAPEDFONT_H

#include <QFont>
#include <QString>
#include <QTextCharFormat>
#include <QVector>

#include <bitset>

class QTextCursor;

// Shaping applies a font's own rules (ligatures, kerning, forms of a
// script) and takes a third of the time a line of hex takes to lay out.
// Most fonts have no such rule for hex digits, some do: DejaVu Sans joins
// "ff" into one glyph. So text goes unshaped only where, in its font, it
// lays out in the same glyphs at the same places either way, and so draws
// the same pixel for pixel.
bool laysOutSameUnshaped(const QFont &font, const QString &text);

// "接收←" and every byte as hex, as the receive window shows them.
QString receivedHexSample();

// Bytes by value, 0x00 to 0xff.
using ByteSet = std::bitset<256>;

// Where in `text` the hex of the bytes in `bytes` stands: pairs of start
// and end, in order. Runs of them apart by single spaces are one span.
QVector<int> hexSpans(const QString &text, const ByteSet &bytes);

// Which texts of decimal and lowercase hex digits, "x" and spaces lay out
// the same unshaped in a font: those without two characters next to each
// other that shaping joins or kerns (in DejaVu Sans "ff", and "x" before
// "c"). Longer rules than pairs are left out: fonts join and kern hex
// digits in pairs, if at all.
class DigitPairs
{
public:
    explicit DigitPairs(const QFont &font);
    bool laysOutSameUnshaped(const QString &text) const;

private:
    static constexpr int DigitAlphabetSize = 18; // 0-9, a-f, x, space
    std::bitset<DigitAlphabetSize * DigitAlphabetSize> shapedPairs;
};

// Hex into a document, in its font unshaped but for the bytes that would
// lay out otherwise: in DejaVu Sans only "ff" stays shaped, and a line of
// mostly other bytes takes a third less time.
class HexShaping
{
public:
    explicit HexShaping(const QFont &font);

    // Inserts `text` at the cursor in one edit.
    void insert(QTextCursor &cursor, const QString &text) const;

    // The bytes whose hex goes in shaped; all of them where the font lays
    // out a line of every byte otherwise when only they are shaped.
    const ByteSet &shapedBytes() const { return shaped; }

private:
    ByteSet shaped;
    QTextCharFormat unshapedFormat;
    QTextCharFormat shapedFormat;
};

#endif // UNSHAPEDFONT_H
