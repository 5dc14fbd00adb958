/*
 * Builds small log files, opens them by the menu, by openLog(), directly in a LogTrace or by
 * command-line options, and checks the trace window, its state line and the message boxes. Loading
 * goes on in the event loop after the opening call returns, so the tests wait for the loader's
 * outcome or for a box before they read results. File dialogs and boxes both go through f->boxes,
 * which answers or records them without blocking. The window and hub are new for each test
 * function, but the temporary directory is shared by the whole suite.
 */
#include "app/commandline.h"
#include "logformats/logformat.h"
#include "support/hubtestcase.h"
#include "support/scripteddialogs.h"
#include "trace/logtrace.h"
#include "trace/tracemodel.h"
#include "trace/tracewindow.h"

#include <QAction>
#include <QCheckBox>
#include <QCommandLineParser>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A whole second, so the microseconds of a frame's clock time are those of its offset.
constexpr qint64 StartUs = 1700000000000000; // the log's first frame, microseconds since the epoch

struct Logged
{
    qint64 offsetUs;
    const char *interface;
    quint32 id;
    bool extended;
    const char *data;
    bool received;
};

// The middle frame differs from its neighbours in channel, ID length and direction, so a format
// that loses or swaps one of these is noticed. The outer two share an ID, which gives the filter
// check two rows to keep.
const Logged Frames[] = {
    {0, "can1", 0x123, false, "11 22", true},
    {250000, "can0", 0x1ABCDEF0, true, "01 02 03", false},
    {1500000, "can1", 0x123, false, "33", true},
};

QByteArray writtenLog(const LogFormat &format)
{
    const std::unique_ptr<LogWriter> writer = format.writer();
    QByteArray out = writer->header();
    for (const Logged &l : Frames) {
        // fromHex() skips the blanks, so "11 22" becomes two bytes.
        CanFrame frame = makeCanFrame(l.id, l.extended, false, QByteArray::fromHex(l.data));
        frame.timeUs = StartUs + l.offsetUs;
        LoggedFrame logged = loggedFrame(frame);
        // Set after loggedFrame(), so that the table's channel and direction are the ones written.
        logged.interface = l.interface;
        logged.received = l.received;
        writer->append(out, logged);
    }
    return out + writer->footer();
}

QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    // A short write counts as a failure too. The empty path then acts as a cancelled dialog in
    // openThroughMenu(), and the caller's check fails.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return {};
    return path;
}

// Line k lies k microseconds after the first: k = 12 gives "(1700000000.000012) can0 123#11". The
// six digits hold for n up to 1000000.
QByteArray candumpLines(int n)
{
    QByteArray out;
    for (int k = 0; k < n; ++k)
        out += "(1700000000." + QByteArray::number(k).rightJustified(6, '0') + ") can0 123#11\n";
    return out;
}

} // namespace

// Log files opened in trace windows of their own beside the live one, the
// test playing the hub.
class LogTraceTest : public HubTestCase
{
    Q_OBJECT

public:
    LogTraceTest() : HubTestCase(Port::Open) {}

private slots:
    void eachFormat_opensInAWindowOfItsOwn_data();
    void eachFormat_opensInAWindowOfItsOwn();
    void unreadableParts_countedAndNamed_data();
    void unreadableParts_countedAndNamed();
    void noLog_saysSoInABox_data();
    void noLog_saysSoInABox();
    void slices_showProgressAndCancelKeepsWhatWasRead();
    void openOption_opensEachFile();

private:
    // A closed trace is still listed until it is deleted, so checks for its absence have to wait.
    QList<LogTrace *> logTraces() const { return f->window.findChildren<LogTrace *>(); }
    // Through the frame log's context menu, as a user opens it.
    LogTrace *openThroughMenu(const QString &path);
    QString stateText(const LogTrace &log) const
    {
        return log.window().findChild<QLabel *>(QStringLiteral("logState"))->text();
    }
    // Files of earlier rows stay here until the suite ends; writing a name again replaces its
    // contents.
    QTemporaryDir dir;
};

// Gives null unless the action has its menu text, belongs to the frame log's table, asked for a
// file and left exactly one trace. One QVERIFY on the result therefore covers the whole way
// through the menu.
LogTrace *LogTraceTest::openThroughMenu(const QString &path)
{
    QAction *action = f->window.findChild<QAction *>(QStringLiteral("actionOpenLog"));
    if (!action || action->text() != QStringLiteral("打开日志…")
        || !f->find<QTableWidget>("table")->actions().contains(action))
        return nullptr;
    // Queued before the trigger, because the dialog asks for its answer while trigger() is still
    // running; with none waiting it would be cancelled.
    FileDialogAnswer answer(f->boxes, path);
    action->trigger();
    const QList<LogTrace *> logs = logTraces();
    return answer.answered && logs.size() == 1 ? logs.first() : nullptr;
}

void LogTraceTest::eachFormat_opensInAWindowOfItsOwn_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QStringList>("channels"); // of each frame
    QTest::addColumn<QStringList>("directions");

    const QStringList kept = {"can1", "can0", "can1"};
    const QStringList both = {"接收", "发送", "接收"};
    QTest::newRow("candump") << "candump" << kept << both;
    QTest::newRow("asc") << "asc" << kept << both;
    QTest::newRow("trc") << "trc" << kept << both;
    QTest::newRow("blf") << "blf" << kept << both;
    // The file names neither: all received on the hub.
    QTest::newRow("csv") << "csv" << QStringList{"hub", "hub", "hub"} << QStringList{"接收", "接收", "接收"};
}

// Its own frames, times from its first frame or on the clock, its filter,
// its name in the title; the live trace holds none of them.
void LogTraceTest::eachFormat_opensInAWindowOfItsOwn()
{
    QFETCH(QString, format);
    QFETCH(QStringList, channels);
    QFETCH(QStringList, directions);
    const LogFormat &logFormat = *formatNamed(format);
    const QString name = QStringLiteral("capture.") + QLatin1String(logFormat.suffix);
    LogTrace *log = openThroughMenu(writeFile(dir, name, writtenLog(logFormat)));
    QVERIFY(log);
    QTRY_COMPARE(log->loader().outcome(), LogLoader::Outcome::Done);
    TraceWindow &window = log->window();
    QVERIFY(window.isVisible());
    QVERIFY2(window.windowTitle().startsWith(name + QStringLiteral(" — ")), qPrintable(window.windowTitle()));
    QCOMPARE(stateText(*log), QStringLiteral("读入 3 帧"));
    QVERIFY(!window.findChild<QProgressBar *>(QStringLiteral("logProgress"))->isVisible());
    QCOMPARE(f->window.traceStore().size(), 0);
    // Opened again from its own trace's menu, or the live one's.
    QVERIFY(window.traceView()->actions().contains(f->window.openLogAction()));
    QVERIFY(f->window.traceWindow()->traceView()->actions().contains(f->window.openLogAction()));

    const TraceModel &model = window.traceModel();
    QCOMPARE(model.rowCount(), 3);
    // The offsets 0, 250000 and 1500000 µs, written as seconds with six decimals.
    const QStringList times = {"0.000000", "0.250000", "1.500000"};
    for (int r = 0; r < 3; ++r) {
        QCOMPARE(model.index(r, TraceTimeColumn).data().toString(), times[r]);
        QCOMPARE(model.index(r, TraceChannelColumn).data().toString(), channels[r]);
        QCOMPARE(model.index(r, TraceDirectionColumn).data().toString(), directions[r]);
    }
    QCOMPARE(model.index(1, TraceIdColumn).data().toString(), QStringLiteral("1ABCDEF0"));
    QCOMPARE(model.index(2, TraceDataColumn).data().toString(), QStringLiteral("33"));

    window.findChild<QCheckBox *>(QStringLiteral("logWallClock"))->setChecked(true);
    QCOMPARE(model.index(1, TraceTimeColumn).data().toString(), traceClockText(StartUs + 250000));
    // Pins the text to a known value, where the line before only compares two results of the
    // program. 1700000000 s is 20 s past a full minute, and the frame adds 250000 µs. Hour and
    // minute are left unchecked.
    QVERIFY(traceClockText(StartUs + 250000).endsWith(QStringLiteral(":20.250000")));

    // "123" matches the first and third frames; 1ABCDEF0 does not contain it.
    window.findChild<QLineEdit *>(QStringLiteral("traceFilter"))->setText(QStringLiteral("123"));
    QCOMPARE(model.rowCount(), 2);

    // Closed, it takes its frames with it.
    QPointer<LogTrace> gone(log);
    // Deletion may come only after close() has returned, so the QPointer is polled until it turns
    // null. `log`, `window` and `model` must not be used from here on.
    window.close();
    QTRY_VERIFY(!gone);
}

void LogTraceTest::unreadableParts_countedAndNamed_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("state");

    const QByteArray good = candumpLines(3);
    // The lines are bad, three good ones, bad, an empty one, bad. The empty sixth line is counted
    // in the numbering but not reported, which leaves 1, 5 and 7.
    QTest::newRow("a few lines") << "few.log" << "bad\n" + good + "bad\n\nbad\n"
                                 << QStringLiteral("读入 3 帧；3 行无法读取，已跳过：第 1、5、7 行");
    QByteArray many = good;
    for (int k = 0; k < 7; ++k)
        many += "bad\n";
    // After three good lines the bad ones are 4 to 10. Five are named and the ellipsis stands for
    // 9 and 10, while the count still says 7.
    QTest::newRow("more than are named") << "many.log" << many
                                         << QStringLiteral("读入 3 帧；7 行无法读取，已跳过：第 4、5、6、7、8、… 行");
    const QByteArray blf = writtenLog(*formatNamed(QStringLiteral("blf")));
    // The 64 stray bytes follow a complete log, so all three frames are read and the damage starts
    // at the offset blf.size().
    QTest::newRow("a binary log's damage")
        << "damaged.blf" << blf + QByteArray(64, '\xff')
        << QStringLiteral("读入 3 帧；文件从第 %1 字节起无法读取，其后未读").arg(blf.size());
}

void LogTraceTest::unreadableParts_countedAndNamed()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, state);
    LogTrace *log = openThroughMenu(writeFile(dir, name, bytes));
    QVERIFY(log);
    QTRY_COMPARE(log->loader().outcome(), LogLoader::Outcome::Done);
    QCOMPARE(stateText(*log), state);
    QCOMPARE(log->window().traceModel().rowCount(), 3);
    // Damage beside readable frames belongs in the state line alone, without a box.
    QCOMPARE(f->boxes.boxes.size(), 0);
}

void LogTraceTest::noLog_saysSoInABox_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes"); // empty: no such file
    QTest::addColumn<QString>("message");

    // The suffix decides which format the message names, here candump for .log. With no frame
    // read, the box also carries the count and the numbers of the skipped lines.
    QTest::newRow("text") << "notes.log" << QByteArray("hello\nworld\n")
                          << QStringLiteral("不是 candump 格式的 CAN 日志：读入 0 帧；2 行无法读取，已跳过：第 1、2 行");
    QTest::newRow("binary") << "image.blf" << QByteArray(100, 'x') << QStringLiteral("不是 blf 格式的 CAN 日志");
    QTest::newRow("missing") << "missing.asc" << QByteArray() << QStringLiteral("无法打开");
}

// The window goes, and a box says why.
void LogTraceTest::noLog_saysSoInABox()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    // No test writes missing.asc into the shared directory, so this path has no file behind it.
    const QString path = bytes.isEmpty() ? dir.filePath(name) : writeFile(dir, name, bytes);
    // Two ways are allowed: openLog() refuses at once, or it returns true with one trace open that
    // fails while loading. Both must end in a single box.
    QVERIFY(!f->window.openLog(path) || logTraces().size() == 1);
    QTRY_COMPARE(f->boxes.boxes.size(), 1);
    QVERIFY2(f->boxes.onlyText().contains(message), qPrintable(f->boxes.onlyText()));
    QCOMPARE(f->boxes.boxes.first().icon, QMessageBox::Critical);
    // The failed trace may be deleted after the box was recorded, hence the wait.
    QTRY_VERIFY(logTraces().isEmpty());
}

// Read a slice at a time, the event loop turning in between: the bar moves,
// and a cancel keeps the frames read so far.
void LogTraceTest::slices_showProgressAndCancelKeepsWhatWasRead()
{
    // Three full slices and ten lines over, so the loader has to come back several times.
    const QString path = writeFile(dir, QStringLiteral("long.log"), candumpLines(3 * ItemsPerSlice + 10));
    auto *log = new LogTrace(&f->window, f->boxes);
    // With no time allowed, a slice is expected to end after ItemsPerSlice lines, whatever the
    // speed of the machine.
    log->loader().setSliceMs(0);
    QSignalSpy progress(&log->loader(), &LogLoader::progress);
    QVERIFY(log->open(path));
    // open() only starts the reading; no frame is in before the event loop turns.
    QCOMPARE(log->loader().framesRead(), quint64(0));
    QTRY_COMPARE(progress.count(), 1);
    QCOMPARE(log->loader().framesRead(), quint64(ItemsPerSlice));
    QProgressBar *bar = log->window().findChild<QProgressBar *>(QStringLiteral("logProgress"));
    QVERIFY(bar->isVisible());
    // One slice out of a little more than three is in, so the bar stands strictly between its
    // ends.
    QVERIFY(bar->value() > 0 && bar->value() < bar->maximum());

    // click() runs the cancel before it returns, so no further slice gets in and the outcome can
    // be compared without waiting.
    log->window().findChild<QPushButton *>(QStringLiteral("logCancel"))->click();
    QCOMPARE(log->loader().outcome(), LogLoader::Outcome::Cancelled);
    QCOMPARE(stateText(*log), QStringLiteral("已取消，读入 %1 帧").arg(ItemsPerSlice));
    QVERIFY(!bar->isVisible());
    QCOMPARE(log->frames().trace().size(), ItemsPerSlice);

    // Not cancelled, it reads on to the end.
    auto *whole = new LogTrace(&f->window, f->boxes);
    whole->loader().setSliceMs(0);
    QSignalSpy steps(&whole->loader(), &LogLoader::progress);
    QVERIFY(whole->open(path));
    QTRY_COMPARE(whole->loader().outcome(), LogLoader::Outcome::Done);
    // The three full slices report progress; the last ten lines end in Done without a signal of
    // their own.
    QCOMPARE(steps.count(), 3);
    QCOMPARE(whole->frames().trace().size(), 3 * ItemsPerSlice + 10);
}

// Each file in a window of its own, decoded with the DBC files given too.
void LogTraceTest::openOption_opensEachFile()
{
    const QByteArray log = writtenLog(*formatNamed(QStringLiteral("candump")));
    // 291 is 0x123, the ID of the first logged frame, so the message cell of row 0 must read
    // Engine.
    const QByteArray dbc = "VERSION \"\"\nBO_ 291 Engine: 2 Hub\n SG_ Speed : 0|16@1+ (1,0) [0|65535] \"\" Hub\n";
    QCommandLineParser parser;
    addProgramOptions(parser);
    // parse() returns false on a bad option, where process() would end the test program. The first
    // entry stands for the program's name and is not read as an option.
    QVERIFY(parser.parse({QStringLiteral("canhub"), QStringLiteral("--dbc"), writeFile(dir, QStringLiteral("engine.dbc"), dbc),
                          QStringLiteral("--open"), writeFile(dir, QStringLiteral("a.log"), log),
                          QStringLiteral("--open"), writeFile(dir, QStringLiteral("b.log"), log)}));
    QVERIFY(loadRequestedDbc(f->window, parser));
    QVERIFY(openRequestedLogs(f->window, parser));
    QStringList titles;
    for (LogTrace *opened : logTraces()) {
        QTRY_COMPARE(opened->loader().outcome(), LogLoader::Outcome::Done);
        QVERIFY(opened->window().isVisible());
        QCOMPARE(opened->window().traceModel().index(0, TraceMessageColumn).data().toString(), QStringLiteral("Engine"));
        // The title starts with the file name and a blank, so the part before the first blank is
        // the name; this needs file names without blanks.
        titles << opened->window().windowTitle().section(QLatin1Char(' '), 0, 0);
    }
    // Only the set of names matters, not the order in which the traces are found.
    titles.sort();
    QCOMPARE(titles, QStringList({"a.log", "b.log"}));
}

// The Q_OBJECT class is defined in a .cpp, so its moc output is included below. QTEST_MAIN creates
// the QApplication that the widgets need.
QTEST_MAIN(LogTraceTest)
#include "tst_logtrace.moc"
