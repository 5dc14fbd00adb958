#ifndef COLUMNFIT_H
#define COLUMNFIT_H

#include <QStringList>

class QTableView;

// Pixels a cell adds around its text: the delegate's margins and the grid.
constexpr int CellPaddingPx = 8;

// Sets a column wide enough for `chars` digits of the view's font, for its
// title and for each of `texts` (the values it can show, in the language
// shown), whichever is widest: translated titles and values vary in length.
void fitColumn(QTableView &view, int column, int chars, const QStringList &texts = {});

#endif // COLUMNFIT_H
