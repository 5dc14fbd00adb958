#include "mainwindow/screenmetrics.h"

#include <QEvent>
#include <QWidget>

bool ScreenMetrics::Values::operator==(const Values &other) const
{
    return dpiX == other.dpiX && dpiY == other.dpiY && physicalDpiX == other.physicalDpiX
        && physicalDpiY == other.physicalDpiY && depth == other.depth && colorCount == other.colorCount
        && pixelRatio == other.pixelRatio;
}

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
    return {widget->logicalDpiX(),  widget->logicalDpiY(), widget->physicalDpiX(),     widget->physicalDpiY(),
            widget->depth(),        widget->colorCount(),  widget->devicePixelRatioF()};
}

void ScreenMetrics::refresh()
{
    if (!widget)
        return;
    const Values now = read();
    if (now == values)
        return;
    values = now;
    changed();
}

// Sizes are the widget's own, as it has them now.
int ScreenMetrics::metric(PaintDeviceMetric metric) const
{
    if (!widget)
        return QPaintDevice::metric(metric);
    switch (metric) {
    case PdmWidth:
        return widget->width();
    case PdmHeight:
        return widget->height();
    case PdmWidthMM:
        return widget->widthMM();
    case PdmHeightMM:
        return widget->heightMM();
    case PdmNumColors:
        return values.colorCount;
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
        refresh();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
