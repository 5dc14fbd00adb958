#include "widgets/windowplace.h"

#include <QScreen>
#include <QWidget>

#include <algorithm>

QPoint besideWindow(const QRect &anchor, const QSize &tool, const QRect &available)
{
    int x = anchor.right() + 1;
    if (x + tool.width() > available.right() + 1)
        x = anchor.left() - tool.width() >= available.left() ? anchor.left() - tool.width()
                                                             : available.right() + 1 - tool.width();
    x = std::max(x, available.left());
    const int y = std::max(std::min(anchor.top(), available.bottom() + 1 - tool.height()), available.top());
    return {x, y};
}

void placeBeside(QWidget &tool, const QWidget &anchor)
{
    if (tool.testAttribute(Qt::WA_Moved))
        return;
    const QScreen *screen = anchor.screen();
    if (!screen)
        return;
    // A window never sized takes its size hint as it is first shown: the
    // size is taken now. Before that show it has no frame either: its size
    // stands in for the frame's.
    if (!tool.testAttribute(Qt::WA_Resized))
        tool.adjustSize();
    const QSize frame = tool.frameGeometry().size().expandedTo(tool.size());
    const QPoint frameTopLeft = besideWindow(anchor.frameGeometry(), frame, screen->availableGeometry());
    tool.move(frameTopLeft);
}
