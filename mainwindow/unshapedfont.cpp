/*
 * Finds out which characters of a hex text a font lays out alike with and without shaping, and
 * inserts text into a document with only the rest shaped. Both ways are laid out with QTextLayout
 * and their sorted glyph lists compared. HexShaping does this once, in its constructor, for each
 * byte alone and then for a whole sample line, and keeps the set of bytes that must stay shaped.
 * Its insert only cuts a text into runs by that set. DigitPairs does the same for pairs of
 * characters, so that later texts are answered from a table without a layout.
 */
#include "mainwindow/unshapedfont.h"

#include <QCoreApplication>
#include <QGlyphRun>
#include <QRawFont>
#include <QTextCursor>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>

namespace {

// A glyph of a line laid out: which, in which font, and where.
struct PlacedGlyph
{
    QPointF at;
    quint32 index;
    QString family;
    bool operator==(const PlacedGlyph &other) const
    {
        return at == other.at && index == other.index && family == other.family;
    }
    bool operator<(const PlacedGlyph &other) const
    {
        // Only x and glyph index give the order; y and family count in the comparison for equality
        // alone.
        return at.x() != other.at.x() ? at.x() < other.at.x() : index < other.index;
    }
};

// In the order they stand: the layout hands its runs on grouped by font
// and format, and a change of format alone may group them otherwise.
using Glyphs = QVector<PlacedGlyph>;

QFont withShaping(const QFont &font, bool shaping)
{
    QFont styled = font;
    // The flag is cleared first, so that a font that already prefers no shaping is still shaped
    // when asked; its other strategy bits stay.
    const auto strategy = font.styleStrategy() & ~QFont::PreferNoShaping;
    styled.setStyleStrategy(QFont::StyleStrategy(shaping ? strategy : strategy | QFont::PreferNoShaping));
    return styled;
}

QTextCharFormat withShaping(bool shaping)
{
    QTextCharFormat format;
    // Asked for shaping, the format sets nothing and the text keeps the strategy of the font it
    // stands in.
    if (!shaping)
        format.setFontStyleStrategy(QFont::PreferNoShaping);
    return format;
}

// `text` laid out in `font`, the parts that `formats` names in theirs.
Glyphs laidOut(const QFont &font, const QString &text, const QVector<QTextLayout::FormatRange> &formats = {})
{
    QTextLayout layout(text, font);
    QTextOption option;
    // Only one line is created below, so the text must not wrap: glyphs after a break would be
    // missing from the comparison.
    option.setWrapMode(QTextOption::NoWrap);
    option.setTextDirection(Qt::LeftToRight);
    layout.setTextOption(option);
    layout.setFormats(formats);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    Glyphs glyphs;
    for (const QGlyphRun &run : layout.glyphRuns()) {
        // A glyph index has a meaning only within its font, and fallback fonts may draw part of
        // the text, so the family is kept with it.
        const QString family = run.rawFont().familyName();
        const QVector<quint32> indexes = run.glyphIndexes();
        const QVector<QPointF> positions = run.positions();
        for (int i = 0; i < int(indexes.size()); ++i)
            glyphs.append({positions.at(i), indexes.at(i), family});
    }
    std::sort(glyphs.begin(), glyphs.end());
    return glyphs;
}

// The runs of a text of `length` characters that `spans` leaves unshaped
// and those it shapes, in order: run(start, length, shaped).
template <typename Run> void forEachRun(int length, const QVector<int> &spans, Run run)
{
    // Needs the spans in order and not overlapping, as hexSpans gives them. With length 8 and
    // spans {3, 5} the calls are (0, 3, false), (3, 2, true) and (5, 3, false); unshaped runs of
    // no length are left out.
    int at = 0;
    for (int i = 0; i < spans.size(); i += 2) {
        if (spans[i] > at)
            run(at, spans[i] - at, false);
        run(spans[i], spans[i + 1] - spans[i], true);
        at = spans[i + 1];
    }
    if (at < length)
        run(at, length - at, false);
}

int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

} // namespace

bool laysOutSameUnshaped(const QFont &font, const QString &text)
{
    return laidOut(withShaping(font, true), text) == laidOut(withShaping(font, false), text);
}

QString receivedHexSample()
{
    QString text = QCoreApplication::translate("ReceiveWindow", "接收←");
    for (int byte = 0; byte < 256; ++byte)
        text += QString::asprintf("%02x ", byte);
    return text;
}

QVector<int> hexSpans(const QString &text, const ByteSet &bytes)
{
    QVector<int> spans;
    if (bytes.none())
        return spans;
    const int n = int(text.size());
    const auto isDigit = [&text, n](int i) { return i >= 0 && i < n && hexDigit(text.at(i)) >= 0; };
    // In "ff 00 ff ff", with only 0xff asked for, the first pair gives 0 to 2, "00" gives nothing,
    // and the last two pairs join into 6 to 11.
    for (int i = 0; i + 1 < n; ++i) {
        // Two digits alone: a byte's hex.
        const int high = hexDigit(text.at(i));
        const int low = hexDigit(text.at(i + 1));
        // A third digit on either side means a longer number, not a byte: "123" gives no span.
        if (high < 0 || low < 0 || isDigit(i - 1) || isDigit(i + 2)) {
            continue;
        }
        if (bytes.test(size_t(high * 16 + low))) {
            // The space between two joined bytes falls inside the span, so that the whole run is
            // laid out as one piece.
            if (!spans.isEmpty() && spans.last() + 1 == i && text.at(i - 1) == QLatin1Char(' '))
                spans.last() = i + 2;
            else
                spans << i << i + 2;
        }
        // Together with the loop's own step this moves past both digits of the pair.
        ++i;
    }
    return spans;
}

namespace {

// A character's place here is its index in the table of pairs, so the length has to equal
// DigitAlphabetSize.
const QString DigitAlphabet = QStringLiteral("0123456789abcdefx ");

int digitIndex(QChar c)
{
    return c.unicode() < 0x80 ? int(DigitAlphabet.indexOf(c)) : -1;
}

} // namespace

DigitPairs::DigitPairs(const QFont &font)
{
    // Each of the 324 ordered pairs is laid out twice, which makes the object worth keeping for a
    // font. "ff" is bit 15 * 18 + 15 = 285.
    for (int first = 0; first < DigitAlphabetSize; ++first) {
        for (int second = 0; second < DigitAlphabetSize; ++second) {
            const QString pair = QString(DigitAlphabet.at(first)) + DigitAlphabet.at(second);
            if (!::laysOutSameUnshaped(font, pair))
                shapedPairs.set(size_t(first * DigitAlphabetSize + second));
        }
    }
}

bool DigitPairs::laysOutSameUnshaped(const QString &text) const
{
    // No pair exists before the first character, so a single digit passes and so does an empty
    // text. A character outside the alphabet, such as an uppercase "A", gives false, since nothing
    // is known about its pairs.
    int before = -1;
    for (const QChar c : text) {
        const int at = digitIndex(c);
        if (at < 0 || (before >= 0 && shapedPairs.test(size_t(before * DigitAlphabetSize + at))))
            return false;
        before = at;
    }
    return true;
}

HexShaping::HexShaping(const QFont &font)
    : unshapedFormat(withShaping(false))
    , shapedFormat(withShaping(true))
{
    const QString sample = receivedHexSample();
    const QFont shapedFont = withShaping(font, true);
    const Glyphs asShaped = laidOut(shapedFont, sample);
    // With no difference over the whole sample the set stays empty, and insert puts everything in
    // unshaped.
    if (asShaped == laidOut(withShaping(font, false), sample))
        return;
    for (int byte = 0; byte < 256; ++byte) {
        if (!laysOutSameUnshaped(font, QString::asprintf("%02x", byte)))
            shaped.set(size_t(byte));
    }
    // Shaping may also join or move glyphs across the bytes' edges.
    QVector<QTextLayout::FormatRange> formats;
    // The sample is laid out once more as insert would write it: shaped by default, with the
    // unshaped format on all that lies outside the spans.
    forEachRun(int(sample.size()), hexSpans(sample, shaped), [&](int start, int length, bool shapedRun) {
        if (!shapedRun)
            formats.append({start, length, unshapedFormat});
    });
    // If the mixed line still differs from the shaped one, every byte counts as shaped and insert
    // no longer splits the text.
    if (!(laidOut(shapedFont, sample, formats) == asShaped))
        shaped.set();
}

void HexShaping::insert(QTextCursor &cursor, const QString &text) const
{
    // With all bytes or none in the set one format serves the whole text, and the search for spans
    // is spared.
    if (shaped.all() || shaped.none()) {
        cursor.insertText(text, shaped.all() ? shapedFormat : unshapedFormat);
        return;
    }
    const QVector<int> spans = hexSpans(text, shaped);
    if (spans.isEmpty()) {
        cursor.insertText(text, unshapedFormat);
        return;
    }
    // Laid out once, at the end of the edit.
    cursor.beginEditBlock();
    forEachRun(int(text.size()), spans, [&](int start, int length, bool shapedRun) {
        cursor.insertText(text.mid(start, length), shapedRun ? shapedFormat : unshapedFormat);
    });
    cursor.endEditBlock();
}
