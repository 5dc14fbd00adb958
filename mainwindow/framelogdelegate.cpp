#include "mainwindow/framelogdelegate.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QTextLayout>
#include <QTextOption>

#include <cstring>

namespace {

// Qt's styles whose item drawing is their common base's, unchanged.
constexpr const char *PlainItemStyles[] = {"QFusionStyle", "QWindowsStyle"};

constexpr QStyle::State DrawnOtherwise =
    QStyle::State_Selected | QStyle::State_HasFocus | QStyle::State_MouseOver | QStyle::State_Editing;

constexpr QStyleOptionViewItem::ViewItemFeatures OtherFeatures =
    QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDecoration;

bool drawsItemsAsItsBase(const QStyle &style)
{
    const char *name = style.metaObject()->className();
    for (const char *plain : PlainItemStyles) {
        if (std::strcmp(name, plain) == 0)
            return true;
    }
    return false;
}

} // namespace

bool FrameLogDelegate::drawsPlainly(const QStyle &style, const QStyleOptionViewItem &option)
{
    return drawsItemsAsItsBase(style) && !(option.state & DrawnOtherwise) && !(option.features & OtherFeatures)
        && option.features & QStyleOptionViewItem::HasDisplay && !option.text.isEmpty()
        && option.direction == Qt::LeftToRight && option.showDecorationSelected;
}

void FrameLogDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem cell = option;
    initStyleOption(&cell, index);
    const QWidget *view = cell.widget;
    QStyle *style = view ? view->style() : QApplication::style();
    if (!drawsPlainly(*style, cell) || !drawText(painter, *style, cell))
        style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, view);
}

// What the style does for such a cell: its background, then its one line
// of text where the style's layout of the cell puts it. Where the view
// shows a cell's decoration selected, as these styles' views do, the text
// has the whole cell; else it would have its own size, measured apart.
bool FrameLogDelegate::drawText(QPainter *painter, const QStyle &style, const QStyleOptionViewItem &option) const
{
    const QWidget *view = option.widget;
    const int margin = style.pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
    const QRect textRect = option.rect.adjusted(margin, 0, -margin, 0);
    QTextOption textOption;
    textOption.setWrapMode(option.features & QStyleOptionViewItem::WrapText ? QTextOption::WordWrap
                                                                            : QTextOption::ManualWrap);
    textOption.setTextDirection(option.direction);
    textOption.setAlignment(QStyle::visualAlignment(option.direction, option.displayAlignment));
    QTextLayout layout(option.text, option.font);
    layout.setTextOption(textOption);
    layout.setCacheEnabled(true); // drawn from the glyphs laid out
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (!line.isValid()) {
        layout.endLayout();
        return false;
    }
    line.setLineWidth(textRect.width());
    line.setPosition(QPointF(0, 0));
    const bool oneLine = !layout.createLine().isValid();
    layout.endLayout();
    // Wrapped or elided: the style's own way.
    if (!oneLine || line.naturalTextWidth() > textRect.width())
        return false;
    const QRect placed = QStyle::alignedRect(Qt::LayoutDirectionAuto, option.displayAlignment,
                                             layout.boundingRect().size().toSize(), textRect);

    style.drawPrimitive(QStyle::PE_PanelItemViewItem, &option, painter, view);
    QPalette::ColorGroup group = option.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
    if (group == QPalette::Normal && !(option.state & QStyle::State_Active))
        group = QPalette::Inactive;
    painter->save();
    painter->setClipRect(option.rect);
    painter->setPen(option.palette.color(group, QPalette::Text));
    layout.draw(painter, QPointF(textRect.x(), placed.top()));
    painter->restore();
    ++drawnPlainly;
    return true;
}
