/*
 * Caches a widget's resolution, depth and pixel ratio and answers paint-device queries from the
 * cache. The event filter calls refresh(), which reads the widget anew and, if a value differs,
 * stores the new set and calls the callback. Width and height are asked of the widget directly.
 */
#include "mainwindow/screenmetrics.h"

#include <QEvent>
#include <QWidget>

bool ScreenMetrics::Values::operator==(const Values &other) const
{
    return dpiX == other.dpiX && dpiY == other.dpiY && physicalDpiX == other.physicalDpiX
        && physicalDpiY == other.physicalDpiY && depth == other.depth && pixelRatio == other.pixelRatio;
}

// The widget must not be null: read() uses it unchecked while the members are initialised, which
// also needs widget declared before values.
ScreenMetrics::ScreenMetrics(QWidget *widget, std::function<void()> changed, QObject *parent)
    : QObject(parent)
    , widget(widget)
    , changed(std::move(changed))
    , values(read())
{
    widget->installEventFilter(this);
}

ScreenMetrics::Values ScreenMetrics::read() const
{
    return {widget->logicalDpiX(),  widget->logicalDpiY(), widget->physicalDpiX(),
            widget->physicalDpiY(), widget->depth(),       widget->devicePixelRatioF()};
}

void ScreenMetrics::refresh()
{
    if (!widget)
        return;
    const Values now = read();
    if (now == values)
        return;
    // Stored before the callback, so that whatever it measures uses the new values and a nested
    // refresh() finds no change.
    values = now;
    changed();
}

// Sizes are the widget's own, as it has them now; none once it is gone (a
// text edit's viewport goes before its document).
int ScreenMetrics::metric(PaintDeviceMetric metric) const
{
    switch (metric) {
    case PdmWidth:
        return widget ? widget->width() : 0;
    case PdmHeight:
        return widget ? widget->height() : 0;
    case PdmWidthMM:
        return widget ? widget->widthMM() : 0;
    case PdmHeightMM:
        return widget ? widget->heightMM() : 0;
    case PdmDepth:
        return values.depth;
    case PdmDpiX:
        return values.dpiX;
    case PdmDpiY:
        return values.dpiY;
    case PdmPhysicalDpiX:
        return values.physicalDpiX;
    case PdmPhysicalDpiY:
        return values.physicalDpiY;
    case PdmDevicePixelRatio:
        return int(values.pixelRatio);
    case PdmDevicePixelRatioScaled:
        // Keeps the fraction that int() drops above: a ratio of 1.25 gives 1 there.
        return qRound(values.pixelRatio * devicePixelRatioFScale());
    default:
        return QPaintDevice::metric(metric);
    }
}

bool ScreenMetrics::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::Resize:
    case QEvent::Paint:
    case QEvent::ScreenChangeInternal:
        // The filter sees the event before the widget does, so a paint already uses fresh values.
        refresh();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
