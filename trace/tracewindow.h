#ifndef TRACEWINDOW_H
#define TRACEWINDOW_H

#include "capture/plotseries.h"
#include "dbc/dbcdatabase.h"

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <vector>

class Dialogs;
class Capture;
class OverviewFilterProxy;
class SignalModel;
class OverviewModel;
class PlotWindow;
class QAction;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class TraceModel;
class TraceStore;

// Milliseconds: a frame is on screen within 250 ms, as in the main window.
// When more rows came since the last refresh than the view shows, nobody
// reads them one by one, and each refresh repaints every row shown: the
// view then refreshes once a second.
constexpr int TraceRefreshMs = 250;
constexpr int BusyRefreshMs = 1000;

// Every frame on the line as a trace, with a filter, and an overview of the
// IDs seen: a view of a store that goes on filling while the window is
// closed or paused.
class TraceWindow : public QWidget
{
    Q_OBJECT

public:
    // A view of the capture's trace and DBC files.
    explicit TraceWindow(Capture &capture, QWidget *parent = nullptr);
    ~TraceWindow() override;

    // The filter as typed; a term it cannot read leaves the rows as they were.
    void applyFilter(const QString &text);
    void setPaused(bool paused);
    // Brings the views up to date now, as the refresh does while shown.
    void refresh();
    // The shown rows' candump log lines, of the selected rows or all.
    QByteArray selectedLogLines() const;
    void copySelection() const;
    // The shown rows to a candump log file; false with *reason when it failed.
    bool exportShown(const QString &path, QString *reason);
    const DbcDatabase &dbc() const { return database; }
    // The decoded signals of the shown rows to a CSV file, one signal a row.
    bool exportSignals(const QString &path, QString *reason);
    // Where the export's file dialog starts.
    void setDialogFolder(std::function<QString()> folder) { dialogFolder = std::move(folder); }
    // The dialogs it opens (Qt's own unless set); not owned.
    void setDialogs(Dialogs &d) { dialogs = &d; }
    // What the trace is of (a log file's name), first in the title.
    void setSubject(const QString &name);
    // A row of widgets under the trace (a log's progress), owned from now on.
    void addFooter(QWidget *footer);
    // Times as dates of the local clock, or seconds from the first frame.
    void showWallClock(bool on);

    // The selected signals of the signal pane, or else the selected rows
    // of the overview (their signals, or without a DBC message the bytes
    // that changed), plotted in the trace's plot window.
    void plotSelection();
    // Null until something was plotted.
    PlotWindow *plotWindow() const { return plotter; }
    // The plot window, made when there is none yet; not shown.
    PlotWindow *makePlotWindow();

    TraceModel &traceModel() { return *model; }
    OverviewModel &overviewModel() { return *overview; }
    QTableView *traceView() const { return trace; }
    QTableView *overviewView() const { return ids; }
    QTableView *signalView() const { return signalPane; }
    QString infoText() const;

signals:
    // A file was written or read, for the next dialog to start beside it.
    void fileUsed(const QString &path);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void buildLayout();
    void configureViews();
    void chooseExportFile();
    void chooseDbcFile();
    void chooseSignalExportFile();
    using Exporter = bool (TraceWindow::*)(const QString &path, QString *reason);
    void exportTo(const QString &title, const QString &filter, const QString &extension, Exporter exporter);
    void showSelectedSignals();
    void showDbcState();
    void showDbcWarnings();
    void showInfo();
    std::vector<PlotSource> selectedSignalSources() const;
    std::vector<PlotSource> selectedOverviewSources() const;

    Capture &capture;
    const TraceStore &store;
    const DbcDatabase &database;
    TraceModel *model = nullptr;
    OverviewModel *overview = nullptr;
    OverviewFilterProxy *overviewProxy = nullptr;
    QLineEdit *filterField = nullptr;
    QPushButton *pauseButton = nullptr;
    QPushButton *exportButton = nullptr;
    QPushButton *loadDbcButton = nullptr;
    QPushButton *exportSignalsButton = nullptr;
    QPushButton *dbcWarningsButton = nullptr; // the count; the list when pressed
    SignalModel *signalRows = nullptr;
    QTableView *signalPane = nullptr;
    QTableView *trace = nullptr;
    QTableView *ids = nullptr;
    QLabel *info = nullptr;
    QAction *plotAction = nullptr;
    PlotWindow *plotter = nullptr;
    bool plotSignalPane = false;
    QTimer refreshTimer;
    QElapsedTimer infoShown;
    QString exportNote;
    QString subject;
    std::function<QString()> dialogFolder;
    Dialogs *dialogs;
};

#endif // TRACEWINDOW_H
