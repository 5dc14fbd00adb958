/*
 * Draws a cell in three steps: its background or highlight, its text colour, then the text by one
 * of two routes. drawGlyphs() is tried first, and when it declines, drawLaidOut() draws the text
 * from a kept layout. The glyph table and the layouts both belong to the font of the last paint,
 * so paint() empties them when the painter's font differs, before it calls either.
 */
#include "trace/celldelegate.h"

#include <QBrush>
#include <QGlyphRun>
#include <QPainter>
#include <QVector>

namespace {

constexpr int TextMargin = 3;     // pixels either side, as the style leaves
constexpr int LaidOutTexts = 512; // kept layouts of non-Latin-1 texts; a trace has a handful

} // namespace

void CellDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // A selected cell takes both its colours from the palette and ignores the model's, so the two
    // always belong together.
    const bool selected = option.state & QStyle::State_Selected;
    if (selected) {
        painter->fillRect(option.rect, option.palette.brush(QPalette::Highlight));
    } else {
        const QVariant background = index.data(Qt::BackgroundRole);
        if (background.canConvert<QBrush>())
            painter->fillRect(option.rect, background.value<QBrush>());
    }
    const QString text = index.data(Qt::DisplayRole).toString();
    if (text.isEmpty())
        return;
    QColor color = option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
    if (!selected) {
        const QVariant foreground = index.data(Qt::ForegroundRole);
        if (foreground.canConvert<QBrush>())
            color = foreground.value<QBrush>().color();
    }
    painter->setPen(color);
    const QRect rect = option.rect.adjusted(TextMargin, 0, -TextMargin, 0);
    if (painter->font() != glyphFont) {
        glyphFont = painter->font();
        raw = QRawFont::fromFont(glyphFont);
        // A glyph index has meaning only in the font it came from. The fresh entries also have
        // looked unset, so characters are looked up again.
        glyphs.fill(Glyph());
        laidOut.clear();
    }
    // drawGlyphs() returns false before it has painted anything, so the second route never draws
    // over half a text.
    if (!drawGlyphs(painter, rect, text))
        drawLaidOut(painter, rect, text);
}

const CellDelegate::Glyph &CellDelegate::glyph(uchar c) const
{
    Glyph &g = glyphs[c];
    if (!g.looked) {
        // Set before the result is known: a character the font lacks is then not searched for at
        // every repaint.
        g.looked = true;
        const QVector<quint32> indexes = raw.glyphIndexesForString(QString(QChar(c)));
        // Glyph 0 stands for a missing character. It leaves index at 0, which sends the whole text
        // to drawLaidOut().
        if (indexes.size() == 1 && indexes.first() != 0) {
            g.index = indexes.first();
            g.advance = raw.advancesForGlyphIndexes(indexes).value(0).x();
        }
    }
    return g;
}

// Glyphs past the cell's right edge are left out, as the style clips.
bool CellDelegate::drawGlyphs(QPainter *painter, const QRect &rect, const QString &text) const
{
    if (!raw.isValid())
        return false;
    QVector<quint32> indexes;
    QVector<QPointF> positions;
    indexes.reserve(text.size());
    positions.reserve(text.size());
    qreal x = 0;
    for (const QChar c : text) {
        if (c.unicode() > 0xFF)
            return false;
        const Glyph &g = glyph(uchar(c.unicode()));
        if (g.index == 0)
            return false;
        if (x + g.advance > rect.width())
            break;
        indexes.append(g.index);
        positions.append(QPointF(x, 0));
        x += g.advance;
    }
    QGlyphRun run;
    run.setRawFont(raw);
    run.setGlyphIndexes(indexes);
    run.setPositions(positions);
    // Centres ascent plus descent in the cell: height 20, ascent 12 and descent 4 put the baseline
    // 2 + 12 = 14 below the top.
    const qreal baseline = rect.top() + (rect.height() - raw.ascent() - raw.descent()) / 2 + raw.ascent();
    painter->drawGlyphRun(QPointF(rect.left(), baseline), run);
    return true;
}

void CellDelegate::drawLaidOut(QPainter *painter, const QRect &rect, const QString &text) const
{
    auto it = laidOut.find(text);
    if (it == laidOut.end()) {
        if (laidOut.size() >= LaidOutTexts)
            laidOut.clear();
        QStaticText laid(text);
        // Without this, QStaticText would guess the format and could take a text with tags for
        // markup.
        laid.setTextFormat(Qt::PlainText);
        laid.prepare(QTransform(), painter->font());
        it = laidOut.insert(text, laid);
    }
    const QSizeF size = it->size();
    const QPointF at(rect.left(), rect.top() + (rect.height() - size.height()) / 2);
    // Clipping, with its save and restore, is paid for only when the text is too wide.
    if (size.width() <= rect.width()) {
        painter->drawStaticText(at, *it);
        return;
    }
    painter->save();
    painter->setClipRect(rect);
    painter->drawStaticText(at, *it);
    painter->restore();
}
