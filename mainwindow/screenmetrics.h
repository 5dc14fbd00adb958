#ifndef SCREENMETRICS_H
#define SCREENMETRICS_H

#include <QObject>
#include <QPaintDevice>
#include <QPointer>

#include <functional>

class QWidget;

// What a widget's screen says of it (resolution, pixel ratio, depth) as a
// paint device that answers from what it last heard. A text layout asks its
// device for the resolution of every run of text it shapes, and a widget
// looks for its screen through all its parents each time it is asked: a
// twentieth of the time a read of a busy line takes to show.
//
// It asks the widget again whenever the metrics may have changed: as the
// widget is shown, resized, painted or moved to another screen, and when
// refresh() is called. A change is reported to `changed`, for what was
// measured with the old ones to be measured again.
class ScreenMetrics : public QObject, public QPaintDevice
{
public:
    ScreenMetrics(QWidget *widget, std::function<void()> changed, QObject *parent);

    // Asks the widget again; reports a change, if any.
    void refresh();

    QPaintEngine *paintEngine() const override { return nullptr; }

protected:
    int metric(PaintDeviceMetric metric) const override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Values
    {
        int dpiX = 0;
        int dpiY = 0;
        int physicalDpiX = 0;
        int physicalDpiY = 0;
        int depth = 0;
        qreal pixelRatio = 1;
        bool operator==(const Values &other) const;
    };
    Values read() const;

    QPointer<QWidget> widget; // may go before what measures with this device
    std::function<void()> changed;
    Values values;
};

#endif // SCREENMETRICS_H
