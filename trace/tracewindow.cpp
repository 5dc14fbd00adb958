/*
 * Shows a capture's frames in three stacked tables: the trace, the signals of its current row and
 * an overview by ID, with filter, pause, export and plot controls. A timer runs refresh() while
 * the window is shown; it makes the models catch up with the store and keeps the scroll position.
 * Filter text goes to the trace and the overview alike. Rows can outlive their frames in the
 * store, so code that reads a frame compares its serial with firstSerial() first. A change of DBC
 * database passes through showDbcState(), which updates titles, columns and models together.
 */
#include "trace/tracewindow.h"

#include "capture/capture.h"
#include "capture/recorder.h"
#include "dbc/dbccsv.h"
#include "logformats/candump.h"
#include "plot/plotwindow.h"
#include "trace/celldelegate.h"
#include "trace/logfilefilter.h"
#include "trace/overviewmodel.h"
#include "trace/signalmodel.h"
#include "trace/tracemodel.h"
#include "widgets/columnfit.h"
#include "widgets/dialogs.h"
#include "widgets/steadyscrollbar.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int StartWidth = 1000; // pixels
constexpr int StartHeight = 640; // pixels
constexpr int TraceShare = 3;    // of the height, against the overview's 1
constexpr int OverviewShare = 1;

// Column widths in characters of the view's font, so that a larger font
// keeps every text whole.
constexpr int TraceColumnChars[TraceColumnCount] = {12, 5, 9, 9, 14, 12, 5, 25, 9};
constexpr int OverviewColumnChars[OverviewFirstByteColumn] = {6, 9, 14, 9, 13}; // period: "1000.0 / 1000"
constexpr int SignalColumnChars[SignalColumnCount] = {24, 20, 12, 16};
constexpr int SignalShare = 1;
constexpr int ByteColumnChars = 4;
// The example has 26 characters; one more leaves a margin.
constexpr int WallClockChars = 27;  // "2027-01-02 15:30:42.123456"
constexpr int InfoRefreshMs = 1000; // milliseconds

// Hex digits, names and Chinese labels need no shaping; a repaint of a
// followed trace lays out every cell it shows.
void fixRows(QTableView *view)
{
    QFont font = view->font();
    font.setStyleStrategy(QFont::PreferNoShaping);
    view->setFont(font);
    view->setItemDelegate(new CellDelegate(view));
    view->verticalHeader()->hide();
    // Rows of one fixed height also let refresh() work out how many fit into the viewport by a
    // single division.
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 4);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setWordWrap(false);
    view->horizontalHeader()->setHighlightSections(false);
}

bool atBottom(const QTableView *view)
{
    // A list too short to scroll has value and maximum equal and so counts as being at the bottom:
    // a trace that starts empty is followed from its first frame.
    const QScrollBar *bar = view->verticalScrollBar();
    return bar->value() >= bar->maximum();
}

} // namespace

TraceWindow::TraceWindow(Capture &c, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , capture(c)
    , store(c.trace())
    , database(c.dbc())
    , model(new TraceModel(store, this))
    , overview(new OverviewModel(store, this))
    , overviewProxy(new OverviewFilterProxy(store, this))
    , signalRows(new SignalModel(this))
    , dialogFolder(QDir::homePath)
    , dialogs(&Dialogs::standard())
{
    setObjectName(QStringLiteral("traceWindow"));
    setWindowTitle(tr("帧跟踪"));
    // The order matters from here on: configureViews() needs the widgets from buildLayout(), and
    // refresh() needs the models attached to them.
    overviewProxy->setSourceModel(overview);
    buildLayout();
    configureViews();
    refreshTimer.setInterval(TraceRefreshMs);
    // Connected but not started: showEvent() starts the timer and hideEvent() stops it, so a
    // hidden window does no periodic work.
    connect(&refreshTimer, &QTimer::timeout, this, &TraceWindow::refresh);
    resize(StartWidth, StartHeight);
    // The views hold no pointer into the database while it grows.
    connect(&capture, &Capture::dbcAboutToChange, this, [this] { signalRows->showFrame(nullptr, TraceRecord()); });
    connect(&capture, &Capture::dbcChanged, this, &TraceWindow::showDbcState);
    refresh();
}

TraceWindow::~TraceWindow() = default;

void TraceWindow::buildLayout()
{
    filterField = new QLineEdit(this);
    filterField->setObjectName(QStringLiteral("traceFilter"));
    filterField->setPlaceholderText(tr("过滤：123  1F0:7F0  ~7DF  12345678  rx  tx  can0  hub"));
    filterField->setClearButtonEnabled(true);
    pauseButton = new QPushButton(tr("暂停"), this);
    pauseButton->setObjectName(QStringLiteral("tracePause"));
    pauseButton->setCheckable(true);
    exportButton = new QPushButton(tr("导出…"), this);
    exportButton->setObjectName(QStringLiteral("traceExport"));
    loadDbcButton = new QPushButton(tr("载入DBC…"), this);
    loadDbcButton->setObjectName(QStringLiteral("traceLoadDbc"));
    exportSignalsButton = new QPushButton(tr("导出信号…"), this);
    exportSignalsButton->setObjectName(QStringLiteral("traceExportSignals"));
    dbcWarningsButton = new QPushButton(this);
    dbcWarningsButton->setObjectName(QStringLiteral("traceDbcWarnings"));
    dbcWarningsButton->setFlat(true);
    signalPane = new QTableView(this);
    signalPane->setObjectName(QStringLiteral("signalView"));
    trace = new QTableView(this);
    trace->setObjectName(QStringLiteral("traceView"));
    ids = new QTableView(this);
    ids->setObjectName(QStringLiteral("idOverview"));
    info = new QLabel(this);
    info->setObjectName(QStringLiteral("traceInfo"));

    auto *bar = new QHBoxLayout;
    bar->addWidget(filterField, 1);
    bar->addWidget(pauseButton);
    bar->addWidget(exportButton);
    bar->addWidget(loadDbcButton);
    bar->addWidget(exportSignalsButton);
    bar->addWidget(dbcWarningsButton);
    auto *split = new QSplitter(Qt::Vertical, this);
    split->setObjectName(QStringLiteral("traceSplitter"));
    split->addWidget(trace);
    split->addWidget(signalPane);
    split->addWidget(ids);
    // The indexes follow the addWidget() calls above: 0 is the trace, 1 the signal pane, 2 the ID
    // overview. Reordering those calls would give the shares to the wrong panes.
    split->setStretchFactor(0, TraceShare);
    split->setStretchFactor(1, SignalShare);
    split->setStretchFactor(2, OverviewShare);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(split, 1);
    layout->addWidget(info);

    // Parsed at each change of the text, so half-typed terms reach applyFilter() and have to be
    // tolerated there.
    connect(filterField, &QLineEdit::textChanged, this, &TraceWindow::applyFilter);
    connect(pauseButton, &QPushButton::toggled, this, &TraceWindow::setPaused);
    connect(exportButton, &QPushButton::clicked, this, &TraceWindow::chooseExportFile);
    connect(loadDbcButton, &QPushButton::clicked, this, &TraceWindow::chooseDbcFile);
    connect(exportSignalsButton, &QPushButton::clicked, this, &TraceWindow::chooseSignalExportFile);
    connect(dbcWarningsButton, &QPushButton::clicked, this, &TraceWindow::showDbcWarnings);
    auto *copy = new QAction(tr("复制为 candump 日志"), trace);
    copy->setShortcut(QKeySequence::Copy);
    // The shortcut acts while the trace or a child of it has the focus, which leaves the copy key
    // to the filter field when that is being edited.
    copy->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(copy, &QAction::triggered, this, &TraceWindow::copySelection);
    trace->addAction(copy);
    // The view copies one cell's text on its own when the key reaches it.
    trace->installEventFilter(this);
    trace->setContextMenuPolicy(Qt::ActionsContextMenu);

    // One action serves both the signal pane and the ID overview. plotSelection() tells them apart
    // by plotSignalPane, not by which menu was used.
    plotAction = new QAction(tr("绘图"), this);
    plotAction->setObjectName(QStringLiteral("actionPlotSignals"));
    connect(plotAction, &QAction::triggered, this, &TraceWindow::plotSelection);
    for (QTableView *view : {signalPane, ids}) {
        view->addAction(plotAction);
        view->setContextMenuPolicy(Qt::ActionsContextMenu);
    }
}

// A million rows stay cheap only with rows of one height and columns of
// fixed widths: nothing is measured row by row.
void TraceWindow::configureViews()
{
    // The model is set before anything else: setModel() gives the view a new selection model, so
    // the connections to selectionModel() further down would be lost if made earlier.
    trace->setModel(model);
    fixRows(trace);
    for (int c = 0; c < TraceColumnCount; ++c)
        fitColumn(*trace, c, TraceColumnChars[c], TraceModel::fixedTexts(c));
    trace->horizontalHeader()->setStretchLastSection(true);
    // Followed, the trace grows at its bottom while the slider stays put.
    useSteadyVerticalBar(*trace);

    // The view sees the proxy, which sorts and filters. Its row numbers are therefore not those of
    // the overview model and need mapToSource().
    ids->setModel(overviewProxy);
    fixRows(ids);
    ids->setSortingEnabled(true);
    ids->sortByColumn(OverviewIdColumn, Qt::AscendingOrder);
    // The columns from OverviewFirstByteColumn on hold single bytes and share one narrow width;
    // those before it have their own entries in the table.
    for (int c = 0; c < OverviewColumnCount; ++c)
        fitColumn(*ids, c, c < OverviewFirstByteColumn ? OverviewColumnChars[c] : ByteColumnChars);

    signalPane->setModel(signalRows);
    fixRows(signalPane);
    for (int c = 0; c < SignalColumnCount; ++c)
        fitColumn(*signalPane, c, SignalColumnChars[c]);
    signalPane->horizontalHeader()->setStretchLastSection(true);
    // Follows the current row, not the selection: with several rows selected, the pane shows the
    // signals of the one that has the cursor.
    connect(trace->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &TraceWindow::showSelectedSignals);
    // The plot takes what was selected last, of the signals or of the IDs.
    connect(signalPane->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { plotSignalPane = true; });
    connect(ids->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { plotSignalPane = false; });
    // Brings the columns, the signal pane and the title to the state of the database that exists
    // at the start.
    showDbcState();
}

// Without a DBC file the window shows no trace of one: no message names, no
// signal pane, nothing to export of signals.
void TraceWindow::showDbcState()
{
    // A file that yielded no messages still counts as loaded, so that its name appears in the
    // title.
    const bool loaded = !database.isEmpty() || !database.fileNames().isEmpty();
    trace->setColumnHidden(TraceMessageColumn, !loaded);
    ids->setColumnHidden(OverviewMessageColumn, !loaded);
    signalPane->setVisible(loaded);
    exportSignalsButton->setEnabled(loaded);
    const int warnings = int(capture.dbcWarnings().size());
    dbcWarningsButton->setVisible(warnings > 0);
    dbcWarningsButton->setText(tr("DBC：跳过%1处…").arg(warnings));
    const QString title =
        loaded ? tr("帧跟踪 — %1").arg(database.fileNames().join(QStringLiteral("、"))) : tr("帧跟踪");
    // The title is rebuilt from its parts each time, so a subject set earlier survives loading
    // another DBC file.
    setWindowTitle(subject.isEmpty() ? title : subject + QStringLiteral(" — ") + title);
    // The models get null instead of an empty database, which makes the name lookup in the trace
    // stop at a pointer test.
    model->setDatabase(loaded ? &database : nullptr);
    overview->setDatabase(loaded ? &database : nullptr);
    // The signal pane was emptied before the database changed; this decodes the current row again
    // with the new one.
    showSelectedSignals();
}

// The statements of the DBC files that were read over, one a line.
void TraceWindow::showDbcWarnings()
{
    QMessageBox box(QMessageBox::Warning, tr("DBC 警告"),
                    tr("DBC 文件中有%1处读不懂，已跳过，其余照常载入。").arg(capture.dbcWarnings().size()),
                    QMessageBox::Ok, this);
    box.setDetailedText(capture.dbcWarnings().join(QLatin1Char('\n')));
    dialogs->showBox(box);
}

void TraceWindow::setSubject(const QString &name)
{
    subject = name;
    // The title is put together in showDbcState(), from the subject and the file names.
    showDbcState();
}

void TraceWindow::addFooter(QWidget *footer)
{
    // The window becomes the parent and so deletes the footer with itself. It lands below the info
    // line, the last item so far.
    footer->setParent(this);
    layout()->addWidget(footer);
}

void TraceWindow::showWallClock(bool on)
{
    model->setWallClock(on);
    // A date and time takes 26 characters where the seconds get by with 12, so the column has to
    // be fitted again in both directions.
    fitColumn(*trace, TraceTimeColumn, on ? WallClockChars : TraceColumnChars[TraceTimeColumn],
              TraceModel::fixedTexts(TraceTimeColumn));
}

void TraceWindow::showSelectedSignals()
{
    const QModelIndex current = trace->selectionModel()->currentIndex();
    // The 0 is a filler for an invalid index; the check below tests validity before it looks at
    // the serial.
    const quint64 serial = current.isValid() ? model->serialAt(current.row()) : 0;
    // The row may still be there although the store has dropped its frame. The pane is then
    // emptied instead of keeping signals of another frame.
    if (!current.isValid() || serial < store.firstSerial()) {
        signalRows->showFrame(nullptr, TraceRecord());
        return;
    }
    const TraceRecord &record = store.at(serial);
    // An ID the database does not know gives a null message, which showFrame() takes as an empty
    // pane.
    signalRows->showFrame(database.message(record.id, record.has(TraceRecord::Extended)), record);
}

// Times as the trace shows them, seconds since the port was opened, and as
// the log export writes them, the wall clock.
bool TraceWindow::exportSignals(const QString &path, QString *reason)
{
    // The CSV text is collected in memory and written in one go at the end, so the file is not
    // touched while frames are decoded.
    QByteArray out = dbcCsvHeader(true);
    int frames = 0;
    // Goes over the rows of the model, so the filter in force decides what is exported.
    for (int row = 0, n = model->rowCount(); row < n; ++row) {
        const quint64 serial = model->serialAt(row);
        if (serial < store.firstSerial())
            continue;
        const TraceRecord &r = store.at(serial);
        const DbcMessage *message = database.message(r.id, r.has(TraceRecord::Extended));
        // Frames without a message have no signals to name, remote frames carry no data, and
        // damaged ones cannot be relied on.
        if (!message || r.has(TraceRecord::Damaged) || r.has(TraceRecord::Remote))
            continue;
        DbcCsvRow csv;
        // With an origin of 5000000 and a frame at 6250000 the relative time is 1250000
        // microseconds, while the wall clock keeps the full value.
        csv.timeUs = r.timeUs - store.originUs(serial);
        csv.wallClockUs = r.timeUs;
        csv.id = r.id;
        csv.extended = r.has(TraceRecord::Extended);
        csv.message = message->name;
        csv.decoded = decodeSignals(*message, r.data, r.storedLength());
        appendDbcCsvRows(out, csv);
        ++frames;
    }
    QFile file(path);
    // The flush belongs to the test: write() may merely fill a buffer, and a full disk would show
    // up after success had been reported.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(out) != out.size() || !file.flush()) {
        *reason = file.errorString();
        return false;
    }
    // The note is set before showInfo(), which appends it to the line. It stays there until a
    // later export replaces it.
    exportNote = tr("已导出 %1 帧的信号到 %2").arg(frames).arg(QDir::toNativeSeparators(path));
    showInfo();
    emit fileUsed(path);
    return true;
}

void TraceWindow::plotSelection()
{
    std::vector<PlotSource> sources;
    if (plotSignalPane)
        sources = selectedSignalSources();
    // When the signal pane gives nothing, for instance because its frame was dropped, the
    // overview's selection is tried. With nothing selected there either, no plot window is
    // created.
    if (sources.empty())
        sources = selectedOverviewSources();
    if (sources.empty())
        return;
    makePlotWindow();
    for (const PlotSource &source : sources)
        plotter->addSource(source);
    plotter->show();
    plotter->raise();
}

PlotWindow *TraceWindow::makePlotWindow()
{
    // Created at the first use and then kept: later plots add their sources to the same window.
    // Dialogs and folder are handed over here, so they have to be set before this runs.
    if (!plotter) {
        plotter = new PlotWindow(capture.plotSeries(), &store, this);
        plotter->setDialogs(*dialogs);
        plotter->setDialogFolder(dialogFolder);
        connect(plotter, &PlotWindow::fileUsed, this, &TraceWindow::fileUsed);
    }
    return plotter;
}

std::vector<PlotSource> TraceWindow::selectedSignalSources() const
{
    std::vector<PlotSource> sources;
    const QModelIndex current = trace->selectionModel()->currentIndex();
    const quint64 serial = current.isValid() ? model->serialAt(current.row()) : 0;
    // The signal rows belong to the trace's current frame, so without a frame still in the store
    // there is no message to plot them from.
    if (!current.isValid() || serial < store.firstSerial())
        return sources;
    const TraceRecord &record = store.at(serial);
    const DbcMessage *message = database.message(record.id, record.has(TraceRecord::Extended));
    if (!message)
        return sources;
    for (const QModelIndex &index : signalPane->selectionModel()->selectedRows()) {
        // The pane may have fewer rows than the selection suggests; signalAt() returns null beyond
        // them.
        if (const DbcSignal *signal = signalRows->signalAt(index.row()))
            sources.push_back(PlotSource::dbcSignal(*message, *signal));
    }
    return sources;
}

// A byte that never changed draws a flat line: only those that did are
// plotted, or the first byte when none did.
std::vector<PlotSource> TraceWindow::selectedOverviewSources() const
{
    std::vector<PlotSource> sources;
    const std::vector<IdOverviewEntry> &entries = store.overview().entries();
    for (const QModelIndex &index : ids->selectionModel()->selectedRows()) {
        // Back from the sorted and filtered view to the overview model's row, which serves as the
        // index into the store's entries. The range check below covers an index that maps to
        // nothing.
        const int row = overviewProxy->mapToSource(index).row();
        if (row < 0 || size_t(row) >= entries.size())
            continue;
        const IdOverviewEntry &e = entries[size_t(row)];
        // With a DBC message, all its signals are plotted, and the raw bytes are left out.
        if (const DbcMessage *message = database.message(e.id, e.extended)) {
            for (const DbcSignal &signal : message->signalList)
                sources.push_back(PlotSource::dbcSignal(*message, signal));
            continue;
        }
        // Several IDs can be selected and share one list, so the size before this ID tells whether
        // this ID added anything.
        const size_t before = sources.size();
        for (int b = 0; b < e.length && b < TraceDataBytes; ++b) {
            // Byte b starts at bit b * 8 and is 8 bits wide: byte 2 is plotted from bit 16.
            if (e.changedUs[size_t(b)] != NeverChanged)
                sources.push_back(PlotSource::rawBits(e.id, e.extended, b * 8, 8));
        }
        // A frame without data bytes gets no source, since it has no first byte to draw.
        if (sources.size() == before && e.length > 0)
            sources.push_back(PlotSource::rawBits(e.id, e.extended, 0, 8));
    }
    return sources;
}

void TraceWindow::applyFilter(const QString &text)
{
    QString error;
    const std::optional<TraceFilter> filter = TraceFilter::parse(text, &error);
    // On an error the models keep the last filter that could be read; the field turns red and its
    // tooltip says why.
    if (!filter) {
        filterField->setStyleSheet(QStringLiteral("QLineEdit { background: #ffd0d0; }"));
        filterField->setToolTip(error);
        return;
    }
    filterField->setStyleSheet(QString());
    filterField->setToolTip(
        tr("以空格或逗号分隔：ID 或 ID:掩码（十六进制，3 位以内为标准 ID，更长为扩展 ID），"
           "~ID 排除，rx / tx，通道名 can0…can4、uart、hub。同类条件任一满足即可，不同类都须满足。"));
    // Both tables get the same filter, so the overview lists IDs by the conditions the trace is
    // shown with.
    model->setFilter(*filter);
    overviewProxy->setTraceFilter(*filter);
    // The rows were rebuilt, so the old scroll position means nothing; the trace goes back to
    // following the newest frames.
    trace->scrollToBottom();
    showInfo();
}

void TraceWindow::setPaused(bool paused)
{
    // The button holds the paused state. When called from code, setChecked() emits toggled and
    // enters this method once more; there the states agree and the recursion ends.
    if (pauseButton->isChecked() != paused)
        pauseButton->setChecked(paused);
    pauseButton->setText(paused ? tr("继续") : tr("暂停"));
    // Frames stored during the pause appear at once instead of at the next timer tick.
    if (!paused)
        refresh();
}

// Scrolled up, the view holds still: rows dropped above it take the
// scroll position with them.
void TraceWindow::refresh()
{
    // Read before the rows change: appended rows raise the bar's maximum, and a followed trace
    // would no longer look as if it were at the bottom.
    const bool following = atBottom(trace);
    const int rowsBefore = model->rowCount();
    // While paused, new frames stay out, but rows of dropped frames still have to go.
    const int dropped = model->catchUp(pauseButton->isChecked());
    const int shownRows = trace->viewport()->height() / qMax(1, trace->verticalHeader()->defaultSectionSize());
    // Dropped rows are added back to get the number of new ones: 100 rows before, 10 dropped and
    // 130 after make 40 new. If that is more than fits on the screen, BusyRefreshMs becomes the
    // interval; otherwise it returns to TraceRefreshMs.
    refreshTimer.setInterval(model->rowCount() + dropped - rowsBefore > shownRows ? BusyRefreshMs : TraceRefreshMs);
    if (following)
        trace->scrollToBottom();
    else if (dropped > 0)
        trace->verticalScrollBar()->setValue(trace->verticalScrollBar()->value() - dropped);
    if (!pauseButton->isChecked())
        overview->catchUp();
    // The counts change at every refresh; their line is laid out anew only
    // once a second.
    if (!infoShown.isValid() || infoShown.elapsed() >= InfoRefreshMs)
        showInfo();
}

QString TraceWindow::infoText() const
{
    return info->text();
}

void TraceWindow::showInfo()
{
    QString text = tr("已存 %1 帧，显示 %2 帧").arg(store.size()).arg(model->rowCount());
    if (store.droppedFrames() > 0)
        text += tr("；只保留最新的帧，已丢弃最早的 %1 帧").arg(store.droppedFrames());
    if (store.overview().unlistedFrames() > 0)
        text +=
            tr("；概览已满 %1 个 ID，%2 帧的新 ID 未列出").arg(OverviewMaxIds).arg(store.overview().unlistedFrames());
    if (!exportNote.isEmpty())
        text += QStringLiteral("；") + exportNote;
    // Setting a label's text can trigger a new layout, so an unchanged line is left alone.
    if (info->text() != text)
        info->setText(text);
    // Restarted by direct calls too, for example after an export, so the next periodic update
    // comes a full interval later.
    infoShown.start();
}

QByteArray TraceWindow::selectedLogLines() const
{
    std::vector<int> rows;
    const QModelIndexList selected = trace->selectionModel()->selectedRows();
    rows.reserve(size_t(selected.size()));
    for (const QModelIndex &index : selected)
        rows.push_back(index.row());
    // selectedRows() promises no order; sorted rows put the log lines oldest first, as the trace
    // shows them.
    std::sort(rows.begin(), rows.end());
    QByteArray out;
    for (int row : rows) {
        const quint64 serial = model->serialAt(row);
        // The serial is tested first, because at() may be asked only for frames the store still
        // holds.
        if (serial >= store.firstSerial() && !store.at(serial).has(TraceRecord::Damaged))
            appendFrameLines(out, traceFrame(store.at(serial)));
    }
    return out;
}

void TraceWindow::copySelection() const
{
    QApplication::clipboard()->setText(QString::fromLatin1(selectedLogLines()));
}

// Damaged frames are no CAN frames a log reader could take: they stay out.
bool TraceWindow::exportShown(const QString &path, QString *reason)
{
    FrameRecorder recorder;
    if (!recorder.start(path, reason))
        return false;
    bool failed = false;
    QString failure;
    // Failures during recording arrive as a signal, not as a result of record(), so they are
    // remembered here and judged after the loop.
    connect(&recorder, &FrameRecorder::failed, this, [&](const QString &why) {
        failed = true;
        failure = why;
    });
    quint64 damaged = 0;
    for (int row = 0, n = model->rowCount(); row < n; ++row) {
        const quint64 serial = model->serialAt(row);
        // Rows whose frames the store has dropped are passed over without being counted; just the
        // damaged ones are reported.
        if (serial < store.firstSerial())
            continue;
        const TraceRecord &record = store.at(serial);
        if (record.has(TraceRecord::Damaged))
            ++damaged;
        else
            recorder.record(traceFrame(record));
    }
    // Success needs both: stop() has to succeed and no failure may have been signalled before it.
    if (!recorder.stop() || failed) {
        *reason = failure;
        return false;
    }
    exportNote = tr("已导出 %1 行到 %2").arg(recorder.framesWritten()).arg(QDir::toNativeSeparators(path));
    if (damaged > 0)
        exportNote += tr("（%1 个损坏的帧未导出）").arg(damaged);
    showInfo();
    emit fileUsed(path);
    return true;
}

void TraceWindow::chooseExportFile()
{
    exportTo(tr("导出"), logFileFilter(), QStringLiteral(".log"), &TraceWindow::exportShown);
}

void TraceWindow::chooseSignalExportFile()
{
    exportTo(tr("导出信号"), tr("CSV 文件 (*.csv);;所有文件 (*)"), QStringLiteral(".csv"), &TraceWindow::exportSignals);
}

void TraceWindow::exportTo(const QString &title, const QString &filter, const QString &extension, Exporter exporter)
{
    // The dialog supplies path and reason, and the lambda calls the member function passed in, so
    // both exports share the same dialog handling.
    dialogs->exportFile(
        this, title, dialogFolder(), filter, extension,
        [this, exporter](const QString &path, QString *reason) { return (this->*exporter)(path, reason); });
}

bool TraceWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == trace && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->matches(QKeySequence::Copy)) {
        copySelection();
        // Returning true keeps the key from the view, whose own copy would put a single cell's
        // text on the clipboard.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TraceWindow::chooseDbcFile()
{
    const QString path =
        dialogs->openFileName(this, tr("载入DBC"), dialogFolder(), tr("DBC 文件 (*.dbc);;所有文件 (*)"));
    // An empty path means the dialog was cancelled.
    if (path.isEmpty())
        return;
    QString reason;
    // Nothing is redrawn here: the window follows through the capture's dbcChanged signal.
    if (!capture.loadDbc(path, &reason))
        dialogs->critical(this, tr("载入DBC"), tr("无法载入 %1：%2").arg(QDir::toNativeSeparators(path), reason));
    else
        emit fileUsed(path);
}

void TraceWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Takes in what was stored while the window was hidden before scrolling, so that it opens at
    // the newest frame; then the timer takes over.
    refresh();
    trace->scrollToBottom();
    refreshTimer.start();
}

void TraceWindow::hideEvent(QHideEvent *event)
{
    refreshTimer.stop();
    QWidget::hideEvent(event);
}
