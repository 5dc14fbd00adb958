/*
 * Sets a column's width once from the view's current font, so a later change of font or texts
 * needs another call.
 */
#include "widgets/columnfit.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QTableView>

#include <algorithm>

void fitColumn(QTableView &view, int column, int chars, const QStringList &texts)
{
    const QFontMetrics cells = view.fontMetrics();
    // With digits 7 px wide, 10 chars give 7 * 10 + 8 = 78 px.
    int width = cells.horizontalAdvance(QLatin1Char('0')) * chars + CellPaddingPx;
    for (const QString &text : texts)
        width = std::max(width, cells.horizontalAdvance(text) + CellPaddingPx);
    view.setColumnWidth(column, std::max(width, view.horizontalHeader()->sectionSizeHint(column)));
}
