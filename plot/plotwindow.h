#ifndef PLOTWINDOW_H
#define PLOTWINDOW_H

#include "capture/plotseries.h"

#include <QTimer>
#include <QVector>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class Dialogs;
class QCheckBox;
class QCPAxisRect;
class QCPGraph;
class QCPItemStraightLine;
class QCPItemText;
class QCustomPlot;
class QLabel;
class QLineEdit;
class QMouseEvent;
class QPushButton;
class TraceStore;

// Milliseconds, as the trace refreshes: new points are on screen within
// 250 ms, but once more than PlotBusyPoints came since the last refresh,
// the plot refreshes once a second.
constexpr int PlotRefreshMs = 250;
constexpr int PlotBusyRefreshMs = 1000;
constexpr size_t PlotBusyPoints = 100;
constexpr qint64 PlotFollowSpanUs = 10000000; // the newest 10 s, when following from the start
constexpr double PlotZoomStep = 0.85;         // of the span, per wheel step

// Signals of a trace over time: each series drawn from the trace's series
// set as its frames come, following the newest time or held where the user
// panned and zoomed to. The window keeps only what it draws: at most two
// points per pixel column of each series.
class PlotWindow : public QWidget
{
    Q_OBJECT

public:
    // `store` may be null: the series were filled elsewhere (a log read whole).
    PlotWindow(SeriesSet &series, const TraceStore *store, QWidget *parent = nullptr);
    ~PlotWindow() override;

    // One more series; a source already plotted is not added twice.
    void addSource(const PlotSource &source);
    void clearSources();
    int seriesCount() const { return int(plotted.size()); }
    const SignalSeries &series(int k) const { return *plotted[size_t(k)].series; }

    bool following() const { return follow; }
    void setFollowing(bool on);
    bool sharedAxis() const { return shared; }
    void setSharedAxis(bool on);

    // What is shown, in microseconds since the epoch.
    qint64 shownFromUs() const { return fromUs; }
    qint64 shownToUs() const { return toUs; }
    // Holds still on this span (stops following).
    void showSpan(qint64 fromUs, qint64 toUs);
    void zoomToAll();
    // By a fraction of the shown span: negative is back in time.
    void panBy(double fraction);
    // Catches up with the trace and draws anew.
    void refresh();
    // Points drawn of series k now.
    int drawnPoints(int k) const;
    int plotColumns() const;

    // The cursor at this time: a line on the plot and each series' value
    // at it (its last value at or before it) in the line under the plot.
    void showCursorAt(qint64 timeUs);
    QString cursorText() const;
    qint64 cursorTimeUs() const { return cursorUs; }
    // Seconds on the plot's time axis are counted from this time.
    qint64 timeBaseUs() const { return baseUs; }

    // "123 字节2", "123 位12|4", "EngineData.EngineSpeed (rpm)".
    static QString label(const PlotSource &source);
    // A source of the text a user types: "123:2" (byte 2 of ID 123),
    // "123:12|4" (4 bits from bit 12), "12345678:0" (an extended ID).
    static std::optional<PlotSource> parseBitRange(const QString &text, QString *error);

    // The plot as shown, as a PNG file; its points in the shown span as CSV.
    bool exportPng(const QString &path, QString *reason);
    bool exportCsv(const QString &path, QString *reason);
    void setDialogs(Dialogs &d) { dialogs = &d; }
    void setDialogFolder(std::function<QString()> folder) { dialogFolder = std::move(folder); }
    QCustomPlot *plotWidget() const { return plot; }

signals:
    void fileUsed(const QString &path);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Plotted
    {
        std::shared_ptr<SignalSeries> series;
        QCPGraph *graph = nullptr;
        QCPAxisRect *rect = nullptr;
    };

    void buildLayout();
    void rebuildPlot();
    QCPAxisRect *addAxisRect(int row);
    void styleGraph(Plotted &p, int index);
    void catchUp();
    void followNewest();
    void redraw();
    void layOut();
    void drawSeries(Plotted &p);
    void takeUserRange(double fromSeconds, double toSeconds);
    void addTypedRange();
    void exportTo(const QString &title, const QString &filter, const QString &extension,
                  bool (PlotWindow::*exporter)(const QString &, QString *));
    void moveCursor(QMouseEvent *event);
    void addCursorItems(QCPAxisRect *rect);
    bool newestTime(qint64 *timeUs) const;
    bool oldestTime(qint64 *timeUs) const;
    double seconds(qint64 timeUs) const { return double(timeUs - baseUs) / 1e6; }

    SeriesSet &set;
    const TraceStore *store;
    std::vector<Plotted> plotted;
    std::vector<QCPItemStraightLine *> cursorLines; // one an axis rect
    std::vector<QCPItemText *> cursorValues;        // beside each line
    QCustomPlot *plot = nullptr;
    QPushButton *followButton = nullptr;
    QCheckBox *sharedBox = nullptr;
    QLineEdit *rangeField = nullptr;
    QPushButton *allButton = nullptr;
    QPushButton *clearButton = nullptr;
    QPushButton *pngButton = nullptr;
    QPushButton *csvButton = nullptr;
    QLabel *cursorLabel = nullptr;
    QTimer refreshTimer;
    bool follow = true;
    bool shared = false;
    bool settingRange = false; // the plot's range changes from here, not from the user
    bool baseSet = false;
    qint64 baseUs = 0;
    qint64 fromUs = 0;
    qint64 toUs = PlotFollowSpanUs;
    qint64 cursorUs = 0;
    bool cursorShown = false;
    std::function<QString()> dialogFolder;
    Dialogs *dialogs;
};

#endif // PLOTWINDOW_H
