/*
 * Checks that traffic from a simulated hub ends up complete and in order in two places: a log file
 * recorded from the window and read back by a Python script, and the trace window. Both tests take
 * the same path: note the hub's next traffic number, start a burst with setTraffic(), wait for a
 * count to be reached, then rebuild the expected frames with trafficFrame() and compare. The
 * number must be read before the burst starts, since the expected IDs and data derive from it.
 */
#include "simsession.h"
#include "support/scripteddialogs.h"
#include "trace/overviewmodel.h"
#include "trace/tracemodel.h"
#include "trace/tracewindow.h"

#include <QAction>
#include <QDir>
#include <QLineEdit>
#include <QTableView>
#include <QProcess>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

namespace {

constexpr double TrafficRate = 600; // frames per second

// One second of traffic unless CANHUB_CAPTURE_SECONDS asks for a longer capture.
int captureFrames()
{
    // An unset or non-numeric variable reads as 0, which qMax lifts to 1, so the default capture
    // is 600 frames; a value of 10 gives 6000.
    const int seconds = qMax(1, qEnvironmentVariableIntValue("CANHUB_CAPTURE_SECONDS"));
    return int(TrafficRate) * seconds;
}

// Compares the whole text, the ellipsis included, and gives nullptr when nothing matches. Callers
// trigger the result at once, so a renamed menu entry has to be renamed here too.
QAction *tableAction(const HubFixture &view, const QString &text)
{
    const auto actions = view.find<QTableWidget>("table")->actions();
    for (QAction *a : actions)
        if (a->text() == text)
            return a;
    return nullptr;
}

} // namespace

// The simulated hub's traffic recorded from the window's frame log menu and
// read back with python-can: every frame the log numbered, in order.
class RecordingSessionTest : public SimTestCase
{
    Q_OBJECT

private slots:
    void traffic_readBackFrameForFrame_data();
    void traffic_readBackFrameForFrame();
    // QtTest pairs a data function with its test by name, so the second test needs this forwarder
    // to run over the same rows.
    void traffic_tracedFrameForFrameAndOneIdFound_data() { traffic_readBackFrameForFrame_data(); }
    void traffic_tracedFrameForFrameAndOneIdFound();
};

void RecordingSessionTest::traffic_readBackFrameForFrame_data()
{
    QTest::addColumn<bool>("extended");
    QTest::addColumn<bool>("remote");
    QTest::addColumn<int>("dataLength");

    QTest::newRow("standard data") << false << false << 8;
    QTest::newRow("extended data") << true << false << 3;
    // A remote frame carries no data, so this row also covers the empty data field in the script's
    // output.
    QTest::newRow("standard remote") << false << true << 0;
}

void RecordingSessionTest::traffic_readBackFrameForFrame()
{
    QFETCH(bool, extended);
    QFETCH(bool, remote);
    QFETCH(int, dataLength);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("capture.log"));
    const int count = captureFrames();

    // The answer has to be in place before trigger(), because the dialog must have been dealt with
    // by the time trigger() returns.
    FileDialogAnswer answer(s->view.boxes, path);
    tableAction(s->view, QStringLiteral("开始记录…"))->trigger();
    QVERIFY(answer.answered);

    const quint32 before = s->state.frameCount;
    const quint32 firstTraffic = s->hub.nextTrafficNumber();
    SimulatedHub::Traffic traffic;
    traffic.framesPerSecond = TrafficRate;
    traffic.count = count;
    traffic.extended = extended;
    traffic.remote = remote;
    traffic.dataLength = dataLength;
    s->hub.setTraffic(traffic);
    // The limit grows with the capture: at 600 frames a second one frame takes about 1.7 ms, so 2
    // ms each on top of WaitMs covers it.
    QTRY_COMPARE_WITH_TIMEOUT(s->state.frameCount, before + quint32(count), WaitMs + 2 * count);
    QVERIFY(s->roundTrip());
    // Compared again after the round trip, so that a surplus frame arriving behind the expected
    // ones fails the test.
    QCOMPARE(s->state.frameCount, before + quint32(count));

    tableAction(s->view, QStringLiteral("停止记录"))->trigger();
    QCOMPARE(s->view.receiveLines().last(),
             QStringLiteral("停止记录：%1，已写入 %2 帧").arg(QDir::toNativeSeparators(path)).arg(count));

    QProcess python;
    python.start(QStringLiteral(READLOG_PYTHON), {QStringLiteral(READLOG_SCRIPT), path});
    QVERIFY2(python.waitForFinished(120000), "python3 did not finish");
    QVERIFY2(python.exitCode() == 0, python.readAllStandardError().constData());
    const QStringList read = QString::fromUtf8(python.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    QCOMPARE(read.size(), count);

    double lastTime = 0;
    for (int k = 0; k < count; ++k) {
        const CanFrame frame = trafficFrame(firstTraffic + quint32(k), extended, remote, dataLength);
        // channel id extended remote data direction seconds
        const QStringList fields = read.at(k).split(' ');
        // Single spaces separate the fields, so empty data is printed as "-" to keep the later
        // fields in place.
        QCOMPARE(fields.size(), 7);
        QCOMPARE(fields[0], QStringLiteral("hub"));
        QCOMPARE(fields[1].toUInt(nullptr, 16), frame.id);
        QCOMPARE(fields[2], QString::number(extended));
        QCOMPARE(fields[3], QString::number(remote));
        QCOMPARE(fields[4], frame.data.isEmpty() ? QStringLiteral("-") : QString::fromLatin1(frame.data.toHex().toUpper()));
        QCOMPARE(fields[5], QStringLiteral("R"));
        // Times may repeat but not run backwards: two frames with the same stamp pass.
        QVERIFY(fields[6].toDouble() >= lastTime);
        lastTime = fields[6].toDouble();
    }
}

// The trace, opened with Ctrl+T, holds the traffic frame for frame; one ID
// typed into its filter is the only one shown, and in the overview with
// its count and period.
void RecordingSessionTest::traffic_tracedFrameForFrameAndOneIdFound()
{
    QFETCH(bool, extended);
    QFETCH(bool, remote);
    QFETCH(int, dataLength);
    constexpr int Count = 300;
    // A key press reaches the shortcut only in an active window, so activation is awaited before
    // Ctrl+T is sent.
    s->view.window.show();
    s->view.window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&s->view.window));
    QTest::keyClick(&s->view.window, Qt::Key_T, Qt::ControlModifier);
    auto *trace = s->view.window.findChild<TraceWindow *>(QStringLiteral("traceWindow"));
    QVERIFY(trace && trace->isVisible());
    // Rows already in the trace stay there, so frame k of the burst is expected at rowsBefore + k.
    const int rowsBefore = trace->traceModel().rowCount();

    const quint32 firstTraffic = s->hub.nextTrafficNumber();
    SimulatedHub::Traffic traffic;
    traffic.framesPerSecond = TrafficRate;
    traffic.count = Count;
    traffic.extended = extended;
    traffic.remote = remote;
    traffic.dataLength = dataLength;
    s->hub.setTraffic(traffic);
    QTRY_COMPARE_WITH_TIMEOUT(trace->traceModel().rowCount(), rowsBefore + Count, WaitMs + 2 * Count);
    for (int k = 0; k < Count; ++k) {
        const CanFrame frame = trafficFrame(firstTraffic + quint32(k), extended, remote, dataLength);
        const int row = rowsBefore + k;
        QCOMPARE(trace->traceModel().index(row, TraceIdColumn).data().toString(), traceIdText(frame.id, extended));
        QCOMPARE(trace->traceModel().index(row, TraceLengthColumn).data().toInt(), frame.length());
    }

    // Takes frame 150 of the 300. Other frames may carry the same ID, so the filter may leave more
    // than one row, but each must show this ID.
    const CanFrame wanted = trafficFrame(firstTraffic + Count / 2, extended, remote, dataLength);
    const QString id = traceIdText(wanted.id, extended);
    trace->findChild<QLineEdit *>(QStringLiteral("traceFilter"))->setText(id);
    const int shown = trace->traceModel().rowCount();
    QVERIFY(shown >= 1);
    for (int row = 0; row < shown; ++row)
        QCOMPARE(trace->traceModel().index(row, TraceIdColumn).data().toString(), id);
    trace->refresh();
    const QAbstractItemModel *overview = trace->overviewView()->model();
    QCOMPARE(overview->rowCount(), 1);
    QCOMPARE(overview->index(0, OverviewIdColumn).data().toString(), id);
    QCOMPARE(overview->index(0, OverviewCountColumn).data().toInt(), shown);
}

QTEST_MAIN(RecordingSessionTest)
#include "tst_e2e_recording.moc"
