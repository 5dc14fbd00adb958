#ifndef ONSCREEN_H
#define ONSCREEN_H

#include <QBackingStore>
#include <QImage>
#include <QWidget>

// What the window's backing store holds of `widget`: what the screen shows.
inline QImage onScreen(QWidget *widget)
{
    QWidget *window = widget->window();
    const auto *store = dynamic_cast<const QImage *>(window->backingStore()->paintDevice());
    if (!store)
        return {};
    const qreal ratio = store->devicePixelRatio();
    const QRect area(widget->mapTo(window, QPoint(0, 0)) * ratio, widget->size() * ratio);
    return store->copy(area).convertToFormat(QImage::Format_RGB32);
}

// What `widget` paints as it stands now.
inline QImage paintedNow(QWidget *widget)
{
    return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

#endif // ONSCREEN_H
