#ifndef FRAMELOGDELEGATE_H
#define FRAMELOGDELEGATE_H

#include <QStyledItemDelegate>

// The frame log's cells drawn as the style draws them, with their text laid
// out once instead of five times. Qt's item drawing lays a cell's text out
// three times to find where it goes, once more to see whether it must be
// elided and again to draw it; at line rate the log repaints thirty cells
// several times a second. The short way is taken only where it is known to
// draw the same, pixel for pixel: in Qt's own styles that draw items as
// their common base does, for a cell of one line of plain text that fits,
// shown neither selected, current, hovered nor edited. Any other cell the
// style draws itself.
class FrameLogDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // How many cells went the short way, to tell that it is taken.
    int cellsDrawnPlainly() const { return drawnPlainly; }

private:
    // Whether `option`'s cell, in `style`, goes the short way, where its
    // text fits.
    static bool drawsPlainly(const QStyle &style, const QStyleOptionViewItem &option);
    bool drawText(QPainter *painter, const QStyle &style, const QStyleOptionViewItem &option) const;

    mutable int drawnPlainly = 0;
};

#endif // FRAMELOGDELEGATE_H
