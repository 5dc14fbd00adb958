#ifndef CELLDELEGATE_H
#define CELLDELEGATE_H

#include <QFont>
#include <QHash>
#include <QRawFont>
#include <QStaticText>
#include <QStyledItemDelegate>

#include <array>

// Paints a cell as its text, its foreground and its background, no more: a
// followed trace repaints every cell it shows several times a second, and
// the style's item painting and the text layout cost many times the glyphs.
// Latin-1 text goes out as glyphs of the view's font placed one after
// another (hex, numbers and names need no shaping); other text is laid out
// once and kept.
class CellDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    struct Glyph
    {
        quint32 index = 0; // 0: the font has none, or not looked up yet
        qreal advance = 0;
        bool looked = false;
    };

    bool drawGlyphs(QPainter *painter, const QRect &rect, const QString &text) const;
    void drawLaidOut(QPainter *painter, const QRect &rect, const QString &text) const;
    const Glyph &glyph(uchar c) const;

    mutable QFont glyphFont;
    mutable QRawFont raw;
    mutable std::array<Glyph, 256> glyphs;
    mutable QHash<QString, QStaticText> laidOut;
};

#endif // CELLDELEGATE_H
