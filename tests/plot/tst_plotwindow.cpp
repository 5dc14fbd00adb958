/*
 * Drives the plot window as a user would, with real mouse, wheel, key and button events, on frames
 * from a simulated hub. Frames travel from the hub into the trace store, from there into the
 * plot's series, and on to the canvas, the cursor text and the exported files. Expected values are
 * worked out anew from the trace store and compared with what the plot reports. Frames keep
 * arriving while the demo test runs, so it waits with QTRY macros and compares exact counts only
 * while the shown time span is held still.
 */
#include "capture/capture.h"
#include "dbc/dbcdecode.h"
#include "plot/plotwindow.h"
#include "simsession.h"
#include "trace/overviewmodel.h"
#include "trace/tracemodel.h"
#include "trace/tracewindow.h"

#include <qcustomplot.h>

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

#include <algorithm>
#include <iterator>

namespace {

constexpr double EngineFramesPerSecond = 400;
// Indexes both the rows of the signal pane and the list decodeSignals() returns, so the two must
// keep the same order.
constexpr int EngineSpeedRow = 0; // of EngineData's signals in docs/demo.dbc
constexpr int GearRow = 2;

// `button` is the one that changed and `buttons` are those held after the event: a press passes
// left and left, a drag none and left, a release left and none.
void sendMouse(QWidget *widget, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, QPointF(at), QPointF(widget->mapToGlobal(at)), button, buttons, Qt::NoModifier);
    // Delivered before sendEvent() returns, so the caller can check the effect at once, and the
    // event may live on the stack.
    QApplication::sendEvent(widget, &event);
}

void sendWheel(QWidget *widget, QPoint at, int steps)
{
    // Qt counts wheel turns in eighths of a degree; 120 is 15 degrees, one notch of a usual wheel.
    // Positive steps turn it away from the user.
    QWheelEvent event(QPointF(at), QPointF(widget->mapToGlobal(at)), QPoint(), QPoint(0, 120 * steps), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &event);
}

// The newest frame of `id` at or before `timeUs` in the trace, decoded by
// the database: what a cursor at that time must show of its signal.
const TraceRecord *lastFrameOf(const TraceStore &store, quint32 id, qint64 timeUs)
{
    // The comparison comes before the decrement, so the unsigned serial isn't used below the first
    // one. With serials 0 to 2, endSerial() is 3 and the body sees 2, 1, 0; an empty store gives
    // no pass.
    for (quint64 s = store.endSerial(); s-- > store.firstSerial();) {
        const TraceRecord &r = store.at(s);
        // The first match from the end is taken as the newest, which relies on times not falling
        // as serials grow.
        if (r.id == id && r.timeUs <= timeUs)
            return &r;
    }
    return nullptr;
}

// The plot is as wide as the window, and its columns that have points show
// them, never more than two a column (and one either side). Frames of one
// read share their time, and reads are further apart than a column is wide.
bool drawsWhatItShows(const PlotWindow &plot, int k)
{
    const auto &times = plot.series(k).timesUs();
    // A copy, because std::unique below overwrites the elements it works on.
    std::vector<qint64> inSpan;
    std::copy_if(times.begin(), times.end(), std::back_inserter(inSpan),
                 [&plot](qint64 t) { return t >= plot.shownFromUs() && t <= plot.shownToUs(); });
    // Counts distinct times: 10, 10, 10, 25, 25 gives 2. std::unique drops only neighbouring
    // duplicates, so this relies on equal times being next to each other in the series.
    const int shown = int(std::unique(inSpan.begin(), inSpan.end()) - inSpan.begin());
    const int columns = plot.plotColumns();
    // The first condition fails if the axes haven't been laid out at the window's width yet. With
    // 600 columns, 40 distinct times need at least 20 points drawn and 5000 need at least 300;
    // more than 1202 is too many in either case.
    return columns > plot.width() / 2 && plot.drawnPoints(k) >= std::min(shown, columns) / 2
           && plot.drawnPoints(k) <= 2 * columns + 2;
}

int framesOfIdIn(const TraceStore &store, quint32 id, qint64 fromUs, qint64 toUs)
{
    // Both ends of the span count, as they do in the check of the CSV rows this number is compared
    // with.
    int n = 0;
    for (quint64 s = store.firstSerial(); s < store.endSerial(); ++s)
        n += store.at(s).id == id && store.at(s).timeUs >= fromUs && store.at(s).timeUs <= toUs;
    return n;
}

} // namespace

// The plot as a user of the demo meets it: the trace's signals and bytes of
// the simulated vehicle plotted, followed, panned, read and exported.
class PlotWindowTest : public SimTestCase
{
    Q_OBJECT

private slots:
    void demo_plotsEngineSpeedAndAByteFollowsPansReadsAndExports();
    void overview_withoutDbcPlotsTheBytesThatChanged();
    void parseBitRange_data();
    void parseBitRange();

private:
    // QVERIFY can't be used in a function that returns a value, so these helpers report a failure
    // as null and the caller verifies the pointer.
    TraceWindow *openTrace();
    PlotWindow *plotSignals(TraceWindow *trace, const QList<int> &signalRows);
};

TraceWindow *PlotWindowTest::openTrace()
{
    s->view.window.showTrace();
    TraceWindow *trace = s->view.window.traceWindow();
    return trace && trace->isVisible() ? trace : nullptr;
}

// Selects a frame of EngineData in the trace, then the given rows of its
// signals, and plots them through the signal pane's action.
PlotWindow *PlotWindowTest::plotSignals(TraceWindow *trace, const QList<int> &signalRows)
{
    // Leaves the frames of EngineData in the trace, so that row 0 is one whichever frame came
    // first.
    trace->applyFilter(QStringLiteral("123"));
    if (!QTest::qWaitFor([&] { return trace->traceModel().rowCount() > 0; }, WaitMs))
        return nullptr;
    trace->traceView()->selectRow(0);
    QTableView *pane = trace->signalView();
    // The row constants hold only for the four signals of EngineData, which need the database
    // loaded beforehand.
    if (pane->model()->rowCount() != 4)
        return nullptr;
    pane->clearSelection();
    // Select without Clear adds to the selection; selectRow() would replace the row chosen before.
    for (int row : signalRows)
        pane->selectionModel()->select(pane->model()->index(row, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QAction *plot = trace->findChild<QAction *>(QStringLiteral("actionPlotSignals"));
    // One action serves both the signal pane and the overview, so it has to be found in the two of
    // them.
    if (!plot || plot->text() != QStringLiteral("绘图") || !pane->actions().contains(plot)
        || !trace->overviewView()->actions().contains(plot))
        return nullptr;
    plot->trigger();
    PlotWindow *window = trace->findChild<PlotWindow *>(QStringLiteral("plotWindow"));
    return window && window->isVisible() ? window : nullptr;
}

void PlotWindowTest::demo_plotsEngineSpeedAndAByteFollowsPansReadsAndExports()
{
    SimulatedHub::Traffic engine;
    engine.kind = SimulatedHub::Traffic::Kind::Engine;
    engine.framesPerSecond = EngineFramesPerSecond;
    s->hub.setTraffic(engine);
    TraceWindow *trace = openTrace();
    QVERIFY(trace);
    QString reason;
    // Must come before plotSignals(), which picks its signals from the rows the database provides.
    QVERIFY2(s->view.window.frameCapture().loadDbc(QStringLiteral(DEMO_DBC), &reason), qPrintable(reason));
    const TraceStore &store = s->view.window.traceStore();
    // Enough frames for the checks of drawn points to have something to count.
    QTRY_VERIFY_WITH_TIMEOUT(store.size() >= 200, WaitMs);

    PlotWindow *plot = plotSignals(trace, {EngineSpeedRow, GearRow});
    QVERIFY(plot);
    plot->zoomToAll(); // the points spread over the columns, for the check below
    // Adds a third series by ID and byte, typed as a user would, next to the two chosen from the
    // database.
    auto *bits = plot->findChild<QLineEdit *>(QStringLiteral("plotAddBits"));
    QTest::keyClicks(bits, QStringLiteral("124:6"));
    QTest::keyClick(bits, Qt::Key_Return);
    QCOMPARE(plot->seriesCount(), 3);
    // At once, the axes made anew laid out at the window's size.
    for (int k = 0; k < plot->seriesCount(); ++k)
        QVERIFY2(drawsWhatItShows(*plot, k), qPrintable(QString::number(k)));
    // The three forms of a label: a signal with its unit, one without a unit, and raw data named
    // by hexadecimal ID and byte number.
    QCOMPARE(PlotWindow::label(plot->series(0).source()), QStringLiteral("EngineData.EngineSpeed (rpm)"));
    QCOMPARE(PlotWindow::label(plot->series(1).source()), QStringLiteral("EngineData.Gear"));
    QCOMPARE(PlotWindow::label(plot->series(2).source()), QStringLiteral("124 字节6"));

    // Stacked, each on its own axis with its unit; the gear in steps with its texts.
    QCustomPlot *canvas = plot->plotWidget();
    QCOMPARE(canvas->axisRectCount(), 3);
    QCOMPARE(canvas->axisRect(0)->axis(QCPAxis::atLeft)->label(), QStringLiteral("EngineData.EngineSpeed (rpm)"));
    // The cast gives null for a ticker of another kind, so the check below proves that the axis
    // shows texts and not plain numbers.
    const auto gearTicks = canvas->axisRect(1)->axis(QCPAxis::atLeft)->ticker().dynamicCast<QCPAxisTickerText>();
    QVERIFY(gearTicks);
    QCOMPARE(gearTicks->ticks().value(1), QStringLiteral("First"));
    // A gear holds its value until the next frame, so no slope may be drawn between two of them;
    // the speed is joined by straight lines.
    QCOMPARE(canvas->graph(1)->lineStyle(), QCPGraph::lsStepLeft);
    QCOMPARE(canvas->graph(0)->lineStyle(), QCPGraph::lsLine);

    // All of it shown, then followed with that span: the newest frame is
    // at the right edge, and no more points are drawn than two a pixel column.
    auto *follow = plot->findChild<QPushButton *>(QStringLiteral("plotFollow"));
    QCOMPARE(follow->text(), QStringLiteral("跟随"));
    QVERIFY(!plot->following() && !follow->isChecked());
    plot->findChild<QPushButton *>(QStringLiteral("plotZoomAll"))->click();
    QVERIFY(!plot->following());
    QCOMPARE(plot->shownFromUs(), plot->series(0).timesUs().front());
    follow->click();
    QVERIFY(plot->following());
    // Taken after following began. The right edge must pass this time, which takes a frame that
    // arrived later.
    const qint64 seen = store.at(store.endSerial() - 1).timeUs;
    QTRY_VERIFY_WITH_TIMEOUT(plot->shownToUs() > seen, WaitMs);
    QVERIFY(plot->series(0).size() > 100);
    for (int k = 0; k < plot->seriesCount(); ++k)
        QVERIFY2(drawsWhatItShows(*plot, k), qPrintable(QString::number(k)));

    // Dragged to the right, it shows earlier times and holds still.
    QCPAxisRect *top = canvas->axisRect(0);
    // Lies in the top axis rect; the drag, the wheel and the cursor below all use this point.
    const QPoint middle = top->rect().center();
    // The span and its end are read right before the drag. The mouse events are sent directly,
    // with no event loop in between to let the followed view move on.
    const qint64 spanBefore = plot->shownToUs() - plot->shownFromUs();
    const qint64 toBefore = plot->shownToUs();
    sendMouse(canvas, QEvent::MouseButtonPress, middle, Qt::LeftButton, Qt::LeftButton);
    sendMouse(canvas, QEvent::MouseMove, middle + QPoint(200, 0), Qt::NoButton, Qt::LeftButton);
    sendMouse(canvas, QEvent::MouseButtonRelease, middle + QPoint(200, 0), Qt::LeftButton, Qt::NoButton);
    QVERIFY(!plot->following());
    QVERIFY(!follow->isChecked());
    // The 200 pixels are a share of the axis width: on 1000 pixels they make a fifth of the span.
    // Asking for just a tenth leaves room for plots up to nearly 2000 pixels wide.
    QVERIFY(plot->shownToUs() < toBefore - spanBefore / 10);
    const qint64 heldFrom = plot->shownFromUs();
    const qint64 heldTo = plot->shownToUs();
    const quint64 framesThen = store.endSerial();
    // Lets over 100 new frames arrive, which would have moved a view that still followed.
    QTRY_VERIFY_WITH_TIMEOUT(store.endSerial() > framesThen + 100, WaitMs);
    // Called directly, so the comparison doesn't hang on when the plot next updates by itself.
    plot->refresh();
    QCOMPARE(plot->shownFromUs(), heldFrom);
    QCOMPARE(plot->shownToUs(), heldTo);

    // The wheel zooms in around the mouse.
    sendWheel(canvas, middle, 1);
    // One notch has to shorten the span by more than a tenth. Multiplying before dividing keeps
    // the integer arithmetic exact enough.
    QVERIFY(plot->shownToUs() - plot->shownFromUs() < (heldTo - heldFrom) * 9 / 10);

    // The cursor reads each series at the time under the mouse.
    sendMouse(canvas, QEvent::MouseMove, middle, Qt::NoButton, Qt::NoButton);
    const qint64 at = plot->cursorTimeUs();
    QVERIFY(at > plot->shownFromUs() && at < plot->shownToUs());
    // The cursor must show the last value received by then, so the frame is sought in the store
    // and decoded here, apart from the plot's own series.
    const TraceRecord *engineFrame = lastFrameOf(store, 0x123, at);
    const TraceRecord *vehicleFrame = lastFrameOf(store, 0x124, at);
    QVERIFY(engineFrame && vehicleFrame);
    const DbcMessage *engineData = s->view.window.frameCapture().dbc().message(0x123, false);
    const QString rpm = formatSignalValue(decodeSignals(*engineData, engineFrame->data, 8).at(EngineSpeedRow));
    const QString text = plot->cursorText();
    QVERIFY2(text.contains(QStringLiteral("EngineData.EngineSpeed (rpm)：%1").arg(rpm)), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("124 字节6：%1").arg(vehicleFrame->data[6])), qPrintable(text));

    // Out of it: the picture and the points shown.
    QTemporaryDir dir;
    {
        // Set up before the click, since the file dialog is answered while click() runs; the block
        // ends it before the next answer is made. The name has no extension, yet speed.png is read
        // below: the export has to add it.
        FileDialogAnswer answer(s->view.boxes, dir.filePath(QStringLiteral("speed")));
        plot->findChild<QPushButton *>(QStringLiteral("plotExportPng"))->click();
        QVERIFY(answer.answered);
    }
    const QImage picture(dir.filePath(QStringLiteral("speed.png")));
    QVERIFY(!picture.isNull());
    QCOMPARE(picture.size(), canvas->size());
    {
        FileDialogAnswer answer(s->view.boxes, dir.filePath(QStringLiteral("speed.csv")));
        plot->findChild<QPushButton *>(QStringLiteral("plotExportCsv"))->click();
        QVERIFY(answer.answered);
    }
    QFile csv(dir.filePath(QStringLiteral("speed.csv")));
    QVERIFY(csv.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = csv.readAll().split('\n');
    // Splitting at \n leaves the \r, so this also checks that lines end in CRLF.
    QCOMPARE(lines.first(), QByteArray("time,id,message,signal,value,unit\r"));
    int speedRows = 0;
    int byteRows = 0;
    for (const QByteArray &line : lines) {
        const QList<QByteArray> fields = line.trimmed().split(',');
        // Skips the header and the empty piece after the last line end. Trimming takes no commas,
        // so a row with an empty unit still has six fields.
        if (fields.size() != 6 || fields[0] == "time")
            continue;
        // The file gives seconds from the plot's time base. Rounding is needed because the product
        // may fall just short of a whole microsecond, and cutting it off would then move the row
        // by one.
        const qint64 us = plot->timeBaseUs() + qint64(std::llround(fields[0].toDouble() * 1e6));
        QVERIFY2(us >= plot->shownFromUs() && us <= plot->shownToUs(), line.constData());
        speedRows += fields[3] == "EngineSpeed";
        // Raw data is named by start bit and length: byte 6 starts at bit 6 * 8 = 48 and has 8
        // bits.
        byteRows += fields[1] == "124" && fields[3] == "48|8";
    }
    // Can be exact although frames still arrive: the view has held still since the drag, and newer
    // frames lie after its end.
    QCOMPARE(speedRows, framesOfIdIn(store, 0x123, plot->shownFromUs(), plot->shownToUs()));
    QCOMPARE(byteRows, framesOfIdIn(store, 0x124, plot->shownFromUs(), plot->shownToUs()));

    // Shared, all on one axis with a legend; following again, it catches up.
    plot->setSharedAxis(true);
    QCOMPARE(canvas->axisRectCount(), 1);
    QCOMPARE(canvas->axisRect(0)->graphs().size(), 3);
    follow->click();
    QVERIFY(plot->following());
    const qint64 newest = store.at(store.endSerial() - 1).timeUs;
    QTRY_VERIFY_WITH_TIMEOUT(plot->shownToUs() >= newest, WaitMs);
}

void PlotWindowTest::overview_withoutDbcPlotsTheBytesThatChanged()
{
    TraceWindow *trace = openTrace();
    QVERIFY(trace);
    // Values of the middle byte. The bytes around it stay 01 and 02, so it is the one byte that
    // changes, and no database is loaded to name any signal.
    const QList<int> second = {0x10, 0x11, 0x12, 0x30};
    for (int value : second) {
        const CanFrame frame = makeCanFrame(0x300, false, false, QByteArray::fromHex("01") + char(value) + char(2));
        s->hub.passToPc(frame, 0);
    }
    // Four frames of one ID make a single row in the overview.
    QTRY_COMPARE_WITH_TIMEOUT(trace->overviewView()->model()->rowCount(), 1, WaitMs);
    QTRY_COMPARE(s->view.window.traceStore().size(), qsizetype(second.size()));
    // Brings the overview up to date with all four frames before its row is plotted.
    trace->refresh();
    trace->overviewView()->selectRow(0);
    trace->findChild<QAction *>(QStringLiteral("actionPlotSignals"))->trigger();
    PlotWindow *plot = trace->findChild<PlotWindow *>(QStringLiteral("plotWindow"));
    QVERIFY(plot);
    QCOMPARE(plot->seriesCount(), 1);
    QCOMPARE(PlotWindow::label(plot->series(0).source()), QStringLiteral("300 字节1"));
    // Checks the order too: the values must stand as they were received.
    QCOMPARE(plot->series(0).values(), (std::vector<double>{0x10, 0x11, 0x12, 0x30}));
    plot->zoomToAll();
    QCOMPARE(plot->shownFromUs(), plot->series(0).timesUs().front());
    QCOMPARE(plot->shownToUs(), plot->series(0).timesUs().back());
}

void PlotWindowTest::parseBitRange_data()
{
    // In the refused rows the last four columns are placeholders; the test returns before
    // comparing them.
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<quint32>("id");
    QTest::addColumn<bool>("extended");
    QTest::addColumn<int>("startBit");
    QTest::addColumn<int>("length");

    // A single number after the colon is a byte: 2 gives start bit 2 * 8 = 16 and length 8. With a
    // bar, as in 12|4, the numbers are the start bit and the length themselves.
    QTest::newRow("a byte") << "123:2" << true << 0x123u << false << 16 << 8;
    QTest::newRow("bits") << "123:12|4" << true << 0x123u << false << 12 << 4;
    QTest::newRow("spaced, lower case") << " 7ff : 7 " << true << 0x7FFu << false << 56 << 8;
    QTest::newRow("extended") << "12345678:0" << true << 0x12345678u << true << 0 << 8;
    QTest::newRow("all 64 bits") << "1:0|64" << true << 0x1u << false << 0 << 64;
    // Standard IDs end at 7FF. This one is refused and not taken for an extended ID, unlike the
    // eight digits of 12345678 above.
    QTest::newRow("standard ID too big") << "800:0" << false << 0u << false << 0 << 0;
    QTest::newRow("extended ID too big") << "20000000:0" << false << 0u << false << 0 << 0;
    QTest::newRow("byte 8") << "123:8" << false << 0u << false << 0 << 0;
    // Five bits from bit 60 would take bits 60 to 64, one more than eight bytes hold.
    QTest::newRow("past bit 63") << "123:60|5" << false << 0u << false << 0 << 0;
    QTest::newRow("no bits") << "123:0|0" << false << 0u << false << 0 << 0;
    QTest::newRow("no byte") << "123" << false << 0u << false << 0 << 0;
    QTest::newRow("not hex") << "xyz:1" << false << 0u << false << 0 << 0;
}

void PlotWindowTest::parseBitRange()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QString error;
    const std::optional<PlotSource> source = PlotWindow::parseBitRange(text, &error);
    QCOMPARE(source.has_value(), valid);
    // A refusal must come with a message, and a success must leave it empty.
    QCOMPARE(error.isEmpty(), valid);
    if (!valid)
        return;
    // QTEST compares with the column of that name in the current row, so these columns need no
    // QFETCH.
    QTEST(source->id, "id");
    QTEST(source->extended, "extended");
    QTEST(source->signal.startBit, "startBit");
    QTEST(source->signal.length, "length");
    QVERIFY(source->isRaw());
}

// Creates a QApplication, which the widgets need, unlike a main without a GUI.
QTEST_MAIN(PlotWindowTest)
#include "tst_plotwindow.moc"
