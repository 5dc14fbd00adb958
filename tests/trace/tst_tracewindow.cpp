/*
 * Drives the trace window inside the real main window while the test acts as the hub: it sends
 * link bytes and waits until the store, the models and the views show them. The bytes become
 * frames in the window's trace store, which fills whether or not the trace window is open, and the
 * trace window draws its rows from there. Arrival takes time, so counts are awaited with QTRY
 * macros, while effects of a click or a new filter are compared at once. openTrace has to succeed
 * before row or the trace pointer is used.
 */
#include "app/commandline.h"
#include "support/eventcount.h"
#include "support/scripteddialogs.h"
#include "support/hubtestcase.h"
#include "support/onscreen.h"
#include "trace/overviewmodel.h"
#include "trace/tracemodel.h"
#include "trace/tracewindow.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QBrush>
#include <QCommandLineParser>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The payload is hex text: a flag byte (80 extended, 40 remote), one more byte, the ID in two
// bytes or four when extended, then the data.
QByteArray canFrame(const char *payload)
{
    return makeFrame(Command::CanFrame, hex(payload));
}

// One bit is flipped in the last byte but one, behind ID and data. The frame therefore still shows
// its ID and bytes but counts as a checksum error.
QByteArray damaged(const char *payload)
{
    QByteArray frame = canFrame(payload);
    frame[frame.size() - 2] = char(frame.at(frame.size() - 2) ^ 0x01);
    return frame;
}

// Frames with rising IDs in one block of bytes, to be sent at once. Past 7FF the ID starts again
// at 0, so frame 2048 has ID 000 when firstId is 0.
QByteArray standardFrames(int n, int firstId = 0)
{
    QByteArray bytes;
    for (int k = 0; k < n; ++k)
        bytes += encodeLinkFrame(makeCanFrame(quint32(firstId + k) & StandardIdMask, false, false, hex("01 02")));
    return bytes;
}

} // namespace

// The trace window on the real window, the test playing the hub.
class TraceWindowTest : public HubTestCase
{
    Q_OBJECT

public:
    TraceWindowTest() : HubTestCase(Port::Open) {}

private slots:
    void everyKindOfFrame_inTraceOverviewExportAndCopy();
    void filter_showsOneIdAndRefusesWhatItCannotRead();
    void displayOff_traceKeepsEveryFrame();
    void scrolledUp_holdsStillThenFollowsAgain();
    void followed_barRepaintsOnlyWhenItsSliderMoves();
    void pause_freezesTheViewWhileFramesAreStored();
    void closed_keepsWhatItHoldsAndWhatCameMeanwhile();
    void traceOption_opensItAtStart();
    void dbc_namesMessagesDecodesTheSelectedFrameAndExportsCsv();
    void dbc_fileWithAnErrorLoadsNothingAndSaysWhere();

private:
    TraceWindow *openTrace();
    QStringList row(int r) const;
    void sendFromWindow(const QString &id, const QString &data, quint8 targets);

    // Set by openTrace and not owned here: the window is a child of the main window.
    TraceWindow *trace = nullptr;
};

// Through the frame log's context menu, as a user opens it.
TraceWindow *TraceWindowTest::openTrace()
{
    QAction *action = f->window.findChild<QAction *>(QStringLiteral("actionShowTrace"));
    // Wrong text, shortcut or place gives a null pointer, so the test that called fails at its
    // QVERIFY.
    if (!action || action->text() != QStringLiteral("帧跟踪") || action->shortcut() != QKeySequence(QStringLiteral("Ctrl+T"))
        || !f->find<QTableWidget>("table")->actions().contains(action))
        return nullptr;
    action->trigger();
    // Looked up after the trigger, because the window does not exist before it is first asked for.
    trace = f->window.findChild<TraceWindow *>(QStringLiteral("traceWindow"));
    return trace && trace->isVisible() ? trace : nullptr;
}

QStringList TraceWindowTest::row(int r) const
{
    QStringList cells;
    const TraceModel &model = trace->traceModel();
    // Time and interval depend on when the frames arrived, so they are left out. What remains is
    // direction, channel, ID, type, length and data, which puts the ID at index 2.
    for (int c = TraceDirectionColumn; c < TraceIntervalColumn; ++c)
        if (c != TraceMessageColumn)
            cells << model.index(r, c).data().toString();
    return cells;
}

void TraceWindowTest::sendFromWindow(const QString &id, const QString &data, quint8 targets)
{
    // Sets all five boxes, clearing the ones not wanted: 0x05 ticks FwCan0 and FwCan2.
    for (int k = 0; k < 5; ++k)
        f->check(qPrintable(QStringLiteral("FwCan%1").arg(k)), targets & (1u << k));
    f->click("forwardDate");
    f->choose("FrameFormat", QStringLiteral("Dataframe"));
    // This spelling and the object names are looked up in the window's form and have to match it
    // as they stand.
    f->choose("FrameType", QStringLiteral("stdandard"));
    f->setText("FrameID", id);
    f->setText("textEdit_2", data);
    f->click("sendButton");
}

void TraceWindowTest::everyKindOfFrame_inTraceOverviewExportAndCopy()
{
    QVERIFY(openTrace());
    sendFromWindow(QStringLiteral("123"), QStringLiteral("11 22"), 0x05);
    f->hub.send(canFrame("00 00 01 23 aa bb cc") + canFrame("80 00 1a bc de f0 01 02 03") + canFrame("40 00 03 22")
                + damaged("00 00 01 25 03") + canFrame("00 00 01 23 aa bc cc"));
    // The sent frame and the five from the hub; the damaged one has a row too.
    QTRY_COMPARE(trace->traceModel().rowCount(), 6);
    // From here the hub sends bare bytes without a link frame around them: four of ID, then eight
    // of data. The switch waits until the framed ones have arrived.
    f->state.transparentOn = true;
    f->choose("TransFrameType", QStringLiteral("extended"));
    f->hub.send(hex("12 34 56 78 01 02 03 04 05 06 07 08"));
    QTRY_COMPARE(trace->traceModel().rowCount(), 7);

    const QList<QStringList> expected = {
        {"发送", "can0,can2", "123", "标准数据帧", "2", "11 22"},
        {"接收", "hub", "123", "标准数据帧", "3", "AA BB CC"},
        {"接收", "hub", "1ABCDEF0", "扩展数据帧", "3", "01 02 03"},
        {"接收", "hub", "322", "标准远程帧", "0", ""},
        {"接收", "hub", "125", "标准数据帧（损坏）", "1", "03"},
        {"接收", "hub", "123", "标准数据帧", "3", "AA BC CC"},
        {"接收", "hub", "12345678", "扩展数据帧", "8", "01 02 03 04 05 06 07 08"},
    };
    for (int r = 0; r < expected.size(); ++r)
        QCOMPARE(row(r), expected.at(r));
    // The second hub 123, after row 1, so there is an interval to show.
    QVERIFY(!trace->traceModel().index(5, TraceIntervalColumn).data().toString().isEmpty());
    QTRY_VERIFY2(f->window.statusText().contains(QStringLiteral("校验错 1")), qPrintable(f->window.statusText()));

    // The overview: one row per channel and ID, the damaged frame in none.
    QTableView *overview = trace->overviewView();
    // The sent frame counts on can0 and on can2, the two hub 123 share a row, and three more hub
    // IDs make six.
    QTRY_COMPARE(overview->model()->rowCount(), 6);
    QStringList seen;
    for (int r = 0; r < overview->model()->rowCount(); ++r)
        seen << overview->model()->index(r, OverviewChannelColumn).data().toString() + QLatin1Char(' ')
                    + overview->model()->index(r, OverviewIdColumn).data().toString() + QLatin1Char(' ')
                    + overview->model()->index(r, OverviewCountColumn).data().toString();
    // The order of the overview's rows is not what is tested here.
    seen.sort();
    QCOMPARE(seen, QStringList({"can0 123 1", "can2 123 1", "hub 123 2", "hub 12345678 1", "hub 1ABCDEF0 1",
                                "hub 322 1"}));

    // Copied and exported as candump log lines; python-can reads the export.
    trace->traceView()->selectRow(1);
    QTest::keyClick(trace->traceView(), Qt::Key_C, Qt::ControlModifier);
    // Only the end is compared, as the line begins with the time of arrival.
    QVERIFY2(QApplication::clipboard()->text().endsWith(QStringLiteral(" hub 123#AABBCC R\n")),
             qPrintable(QApplication::clipboard()->text()));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("export"));
    // Has to exist before the click, which opens the file dialog this answers.
    FileDialogAnswer answer(f->boxes, path);
    trace->findChild<QPushButton *>(QStringLiteral("traceExport"))->click();
    QVERIFY(answer.answered);
    QVERIFY2(trace->infoText().contains(QStringLiteral("1 个损坏的帧未导出")), qPrintable(trace->infoText()));
    QProcess python;
    // The path was given without an ending, so the export itself must have added .log.
    python.start(QStringLiteral(READLOG_PYTHON), {QStringLiteral(READLOG_SCRIPT), path + QStringLiteral(".log")});
    QVERIFY(python.waitForFinished(60000));
    QVERIFY2(python.exitCode() == 0, python.readAllStandardError().constData());
    QStringList read;
    // The first six fields: channel, ID, extended, remote, data (- for none) and direction.
    // Anything after them is left out.
    for (const QString &line : QString::fromUtf8(python.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts))
        read << line.section(QLatin1Char(' '), 0, 5);
    // Seven lines from seven rows: the sent frame is written once for each of its two channels,
    // and the damaged one not at all.
    QCOMPARE(read, QStringList({"can0 123 0 0 1122 T", "can2 123 0 0 1122 T", "hub 123 0 0 AABBCC R",
                                "hub 1ABCDEF0 1 0 010203 R", "hub 322 0 1 - R", "hub 123 0 0 AABCCC R",
                                "hub 12345678 1 0 0102030405060708 R"}));
}

void TraceWindowTest::filter_showsOneIdAndRefusesWhatItCannotRead()
{
    QVERIFY(openTrace());
    // Standard IDs 100 to 131 and one extended ID, 51 frames together.
    f->hub.send(standardFrames(50, 0x100) + canFrame("80 00 1a bc de f0 01"));
    QTRY_COMPARE(trace->traceModel().rowCount(), 51);
    auto *field = trace->findChild<QLineEdit *>(QStringLiteral("traceFilter"));
    QVERIFY(field);
    QTest::keyClicks(field, QStringLiteral("120"));
    QCOMPARE(trace->traceModel().rowCount(), 1);
    QCOMPARE(row(0).at(2), QStringLiteral("120"));
    QCOMPARE(trace->overviewView()->model()->rowCount(), 1);

    // The field now holds “120 zz”. The filter that could last be read stays in force, so the one
    // row remains, and the field shows the fault by style and tooltip.
    QTest::keyClicks(field, QStringLiteral(" zz"));
    QCOMPARE(trace->traceModel().rowCount(), 1);
    QVERIFY(!field->styleSheet().isEmpty());
    QVERIFY2(field->toolTip().contains(QStringLiteral("“zz”")), qPrintable(field->toolTip()));

    // The IDs 100 to 131 all give 100 under the mask 700 and are removed; the extended ID is of
    // the other type and stays.
    field->setText(QStringLiteral("~100:700"));
    QVERIFY(field->styleSheet().isEmpty());
    QCOMPARE(trace->traceModel().rowCount(), 1);
    QCOMPARE(row(0).at(2), QStringLiteral("1ABCDEF0"));
    field->clear();
    QCOMPARE(trace->traceModel().rowCount(), 51);
}

// Frames the frame log leaves out while the display is off are traced.
void TraceWindowTest::displayOff_traceKeepsEveryFrame()
{
    constexpr int Frames = 3000;
    // Turns the display off before anything is sent.
    f->click("startOrstop");
    f->hub.send(standardFrames(Frames));
    // Waits on the store, since the trace window is not open yet.
    QTRY_COMPARE_WITH_TIMEOUT(f->window.traceStore().size(), qsizetype(Frames), 20000);
    QCOMPARE(f->state.frameCount, 0u);
    QVERIFY(openTrace());
    // All frames came before the window was opened, so it has to read them from the store.
    QCOMPARE(trace->traceModel().rowCount(), Frames);
    // The last frame is number 2999, and 2999 - 2048 = 951, shown as 3B7.
    QCOMPARE(row(Frames - 1).at(2), QStringLiteral("%1").arg((Frames - 1) & StandardIdMask, 3, 16, QLatin1Char('0')).toUpper());
}

void TraceWindowTest::scrolledUp_holdsStillThenFollowsAgain()
{
    QVERIFY(openTrace());
    QScrollBar *bar = trace->traceView()->verticalScrollBar();
    f->hub.send(standardFrames(500));
    QTRY_COMPARE(trace->traceModel().rowCount(), 500);
    QTRY_COMPARE(bar->value(), bar->maximum());
    // Otherwise the value 100 set below would be the bottom, and the view would keep following.
    QVERIFY(bar->maximum() > 100);

    bar->setValue(100);
    f->hub.send(standardFrames(500));
    QTRY_COMPARE(trace->traceModel().rowCount(), 1000);
    // Waits until the bar's range has taken in the new rows; before that an unchanged value would
    // prove nothing.
    QTRY_VERIFY(bar->maximum() > 600);
    QCOMPARE(bar->value(), 100);

    // Back at the bottom the view follows again.
    bar->setValue(bar->maximum());
    f->hub.send(standardFrames(10));
    QTRY_COMPARE(trace->traceModel().rowCount(), 1010);
    QTRY_COMPARE(bar->value(), bar->maximum());
}

// Rows coming in at the bottom of a long trace leave the slider where it
// is: the bar repaints when the user moves it, not for every refresh.
void TraceWindowTest::followed_barRepaintsOnlyWhenItsSliderMoves()
{
    QVERIFY(openTrace());
    QScrollBar *bar = trace->traceView()->verticalScrollBar();
    f->hub.send(standardFrames(3000));
    QTRY_COMPARE_WITH_TIMEOUT(trace->traceModel().rowCount(), 3000, 20000);
    QTRY_COMPARE(bar->value(), bar->maximum());
    // Any repaint still due has to be over before the counting starts.
    QTRY_COMPARE(onScreen(bar), paintedNow(bar));

    EventCount barPaints(bar, QEvent::Paint);
    EventCount rowPaints(trace->traceView()->viewport(), QEvent::Paint);
    const int maximum = bar->maximum();
    f->hub.send(standardFrames(10));
    QTRY_COMPARE(trace->traceModel().rowCount(), 3010);
    // Once the rows have been painted the refresh is known to have reached the screen, so a count
    // of zero for the bar means something.
    QTRY_VERIFY(rowPaints.count > 0);
    // The range did grow. Ten rows on top of three thousand are too few to shift the drawn slider.
    QVERIFY(bar->maximum() > maximum);
    QCOMPARE(bar->value(), bar->maximum());
    // Qt 5 raises a view's scroll bars above its viewport at each of its
    // relayouts, and so repaints them whatever they show.
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    QCOMPARE(barPaints.count, 0);
#endif
    // What stands on the screen equals a fresh painting, so leaving the repaint out has left
    // nothing stale.
    QCOMPARE(onScreen(bar), paintedNow(bar));

    // A move this large has to show, and proves that the counter does see paints.
    bar->setValue(bar->maximum() / 2);
    QTRY_VERIFY(barPaints.count > 0);
    QTRY_COMPARE(onScreen(bar), paintedNow(bar));
}

void TraceWindowTest::pause_freezesTheViewWhileFramesAreStored()
{
    QVERIFY(openTrace());
    auto *pause = trace->findChild<QPushButton *>(QStringLiteral("tracePause"));
    QVERIFY(pause);
    f->hub.send(standardFrames(20));
    QTRY_COMPARE(trace->traceModel().rowCount(), 20);
    pause->click();
    // The button names what the next click does: continue.
    QCOMPARE(pause->text(), QStringLiteral("继续"));
    f->hub.send(standardFrames(30));
    QTRY_COMPARE(f->window.traceStore().size(), qsizetype(50));
    // Asked for outright, so that the rows standing still cannot be put down to a refresh that was
    // not yet due.
    trace->refresh();
    QCOMPARE(trace->traceModel().rowCount(), 20);
    pause->click();
    QCOMPARE(pause->text(), QStringLiteral("暂停"));
    // Compared at once: resuming brings in the 30 stored frames within the click.
    QCOMPARE(trace->traceModel().rowCount(), 50);
}

void TraceWindowTest::closed_keepsWhatItHoldsAndWhatCameMeanwhile()
{
    // Sent before the trace window exists; the store keeps them for it.
    f->hub.send(standardFrames(5));
    QTRY_COMPARE(f->window.traceStore().size(), qsizetype(5));
    QVERIFY(openTrace());
    QCOMPARE(trace->traceModel().rowCount(), 5);
    trace->close();
    f->hub.send(standardFrames(7));
    QTRY_COMPARE(f->window.traceStore().size(), qsizetype(12));
    // Closing hides the window but keeps it and its rows. While closed it takes in nothing,
    // although the store has 12.
    QCOMPARE(trace->traceModel().rowCount(), 5);
    QVERIFY(openTrace());
    QCOMPARE(trace->traceModel().rowCount(), 12);
}

void TraceWindowTest::traceOption_opensItAtStart()
{
    QCommandLineParser without;
    addProgramOptions(without);
    // The first argument stands for the program name, as parse expects it.
    QVERIFY(without.parse({QStringLiteral("canhub")}));
    showRequestedTrace(f->window, without);
    // Without the option the window is not even created.
    QVERIFY(!f->window.findChild<TraceWindow *>(QStringLiteral("traceWindow")));

    QCommandLineParser parser;
    addProgramOptions(parser);
    QVERIFY(parser.parse({QStringLiteral("canhub"), QStringLiteral("--trace")}));
    showRequestedTrace(f->window, parser);
    auto *window = f->window.findChild<TraceWindow *>(QStringLiteral("traceWindow"));
    QVERIFY(window && window->isVisible());
}

namespace {

const char *const EngineDbc = R"(VERSION ""
NS_ :
	BA_
BS_:
BU_: Hub Panel

BO_ 291 Engine: 3 Hub
 SG_ Speed : 0|16@1+ (0.5,0) [0|100] "km/h" Panel
 SG_ Mode : 16|8@1+ (1,0) [0|3] "" Panel

BO_ 2596069104 Body: 3 Hub
 SG_ Temp : 7|8@0- (1,-40) [-40|85] "degC" Panel

CM_ SG_ 291 Speed "Vehicle speed";
BA_ "GenMsgCycleTime" BO_ 291 100;
VAL_ 291 Mode 0 "Off" 1 "On" ;
)";

// Returns an empty path when the file could not be written in full. The file is closed on return,
// so a reader finds all of it.
QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &text)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        return {};
    return path;
}

} // namespace

// Loaded from the command line as --dbc does: the message names in the trace
// and the overview, the selected frame's signals, and the shown rows' signals
// as CSV.
void TraceWindowTest::dbc_namesMessagesDecodesTheSelectedFrameAndExportsCsv()
{
    QTemporaryDir dir;
    const QString path = writeFile(dir, QStringLiteral("engine.dbc"), EngineDbc);
    QCommandLineParser parser;
    addProgramOptions(parser);
    QVERIFY(parser.parse({QStringLiteral("canhub"), QStringLiteral("--dbc"), path}));
    QVERIFY(loadRequestedDbc(f->window, parser));
    QVERIFY(openTrace());
    QCOMPARE(trace->windowTitle(), QStringLiteral("帧跟踪 — engine.dbc"));
    QVERIFY(!trace->traceView()->isColumnHidden(TraceMessageColumn));
    QVERIFY(trace->signalView()->isVisible());

    // Engine within its ranges, Body below its minimum, an ID the file does not know, and Engine
    // above its maxima.
    f->hub.send(canFrame("00 00 01 23 10 00 01") + canFrame("80 00 1a bc de f0 ff") + canFrame("00 00 03 21 01")
                + canFrame("00 00 01 23 ff 00 07"));
    QTRY_COMPARE(trace->traceModel().rowCount(), 4);
    const auto message = [this](int r) { return trace->traceModel().index(r, TraceMessageColumn).data().toString(); };
    QCOMPARE(message(0), QStringLiteral("Engine"));
    QCOMPARE(message(1), QStringLiteral("Body"));
    QCOMPARE(message(2), QString());
    // Three rows for four frames: the two of ID 123 share one.
    QTRY_VERIFY(trace->overviewView()->model()->rowCount() == 3);
    QStringList names;
    for (int r = 0; r < 3; ++r)
        names << trace->overviewView()->model()->index(r, OverviewMessageColumn).data().toString();
    names.sort();
    QCOMPARE(names, QStringList({"", "Body", "Engine"}));

    const QAbstractItemModel *signalRows = trace->signalView()->model();
    const auto signalRow = [signalRows](int r) {
        QStringList cells;
        for (int c = 0; c < signalRows->columnCount(); ++c)
            cells << signalRows->index(r, c).data().toString();
        return cells;
    };
    trace->traceView()->selectRow(0);
    QCOMPARE(signalRows->rowCount(), 2);
    // Name, value with unit, raw value and value name. The bytes 10 00 are raw 16, and 16 * 0.5 =
    // 8.0.
    QCOMPARE(signalRow(0), QStringList({"Speed", "8.0 km/h", "16", ""}));
    QCOMPARE(signalRows->index(0, 0).data(Qt::ToolTipRole).toString(), QStringLiteral("Vehicle speed"));
    QCOMPARE(signalRow(1), QStringList({"Mode", "1", "1", "On"}));
    trace->traceView()->selectRow(1);
    // The byte ff is -1 as a signed number, and -1 - 40 = -41.
    QCOMPARE(signalRow(0), QStringList({"Temp", "-41 degC", "-1", ""}));
    // Below the minimum of -40, so the value has a colour of its own.
    QVERIFY(signalRows->index(0, 1).data(Qt::ForegroundRole).value<QBrush>().style() != Qt::NoBrush);
    trace->traceView()->selectRow(3);
    QCOMPARE(signalRow(0), QStringList({"Speed", "127.5 km/h", "255", ""}));
    QVERIFY(signalRows->index(0, 1).data(Qt::ForegroundRole).isValid()); // above its maximum of 100
    trace->traceView()->selectRow(2);
    // No message has this ID, and the signals of the row selected before must not stay.
    QCOMPARE(signalRows->rowCount(), 0);

    const QString csv = dir.filePath(QStringLiteral("signals.csv"));
    QString reason;
    QVERIFY2(trace->exportSignals(csv, &reason), qPrintable(reason));
    QFile file(csv);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    // Two signals for each Engine frame, one for Body and none for the unknown ID make the five.
    QCOMPARE(lines.size(), 7); // header, 5 signals, nothing after the last line end
    // Lines end in CR LF; splitting at the LF leaves the CR.
    QCOMPARE(lines[0], QByteArray("time,id,message,signal,value,unit,wallclock\r"));
    QVERIFY2(lines[1].contains(",123,Engine,Speed,8.0,km/h,"), lines[1].constData());
    QVERIFY2(lines[2].contains(",123,Engine,Mode,1,,"), lines[2].constData());
    QVERIFY2(lines[3].contains(",1ABCDEF0,Body,Temp,-41,degC,"), lines[3].constData());
    // 7 is outside the range of Mode and has no name, and is still written.
    QVERIFY2(lines[5].contains(",123,Engine,Mode,7,,"), lines[5].constData());

    // The first column as the trace shows it, the last as the log export
    // writes the same frame.
    const QList<QByteArray> fields = lines[1].chopped(1).split(',');
    QCOMPARE(QString::fromLatin1(fields.first()), trace->traceModel().index(0, TraceTimeColumn).data().toString());
    const QString log = dir.filePath(QStringLiteral("shown.log"));
    QVERIFY2(trace->exportShown(log, &reason), qPrintable(reason));
    QFile logFile(log);
    QVERIFY(logFile.open(QIODevice::ReadOnly));
    const QByteArray firstLine = logFile.readLine();
    // A log line starts with the time in brackets, so the wallclock field must match it digit for
    // digit.
    QVERIFY2(firstLine.startsWith("(" + fields.last() + ") hub 123#"), firstLine.constData());
}

void TraceWindowTest::dbc_fileWithAnErrorLoadsNothingAndSaysWhere()
{
    QTemporaryDir dir;
    const QString good = writeFile(dir, QStringLiteral("engine.dbc"), EngineDbc);
    QByteArray broken(EngineDbc);
    // A byte order is 0 or 1, so the 3 makes this line unreadable.
    broken.replace("SG_ Mode : 16|8@1+", "SG_ Mode : 16|8@3+");
    const QString bad = writeFile(dir, QStringLiteral("broken.dbc"), broken);
    // Loaded first, so that the failed load has something it could wrongly replace.
    QVERIFY(f->window.loadDbc(good));
    QVERIFY(!f->window.loadDbc(bad));
    QCOMPARE(f->boxes.boxes.size(), 1);
    QVERIFY2(f->boxes.boxes.first().text.contains(QStringLiteral("broken.dbc 第9行")), qPrintable(f->boxes.boxes.first().text));
    f->boxes.boxes.clear();
    QVERIFY(openTrace());
    QCOMPARE(trace->windowTitle(), QStringLiteral("帧跟踪 — engine.dbc"));
    // Engine and Body of the first file are both still there.
    QCOMPARE(trace->dbc().messages().size(), 2);
}

// Supplies main with an application object. The moc output is included because the Q_OBJECT class
// is defined in this source, not in a header.
QTEST_MAIN(TraceWindowTest)
#include "tst_tracewindow.moc"
