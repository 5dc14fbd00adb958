#ifndef WINDOWPLACE_H
#define WINDOWPLACE_H

#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

// Where a tool window of frame size `tool` opens beside the window framed
// by `anchor`, on the screen area `available`: to its right where it fits,
// else to its left, else over its right edge; always inside `available`
// as far as its size allows, its top level with the anchor's.
QPoint besideWindow(const QRect &anchor, const QSize &tool, const QRect &available);

// Moves `tool` there beside `anchor` on the anchor's screen, unless it was
// placed before (by the user, by restored settings, by this): a window
// system that places windows itself still puts a new one at (0,0) when the
// program says nothing, and over the main window.
void placeBeside(QWidget &tool, const QWidget &anchor);

#endif // WINDOWPLACE_H
