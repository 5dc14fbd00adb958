/*
 * Checks that what one run of the program leaves behind is taken up by the next, through the
 * settings file they share. The restart tests build a Run, change its windows, close it and let it
 * go out of scope before building another, so what the later run shows has come from storage.
 * Other cases write that file by hand, put a folder in its place, or change a DBC file between two
 * runs. init() clears the stored state before each test, and initTestCase() first makes sure that
 * this state lies in the test home.
 */
#include "app/commandline.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/replaywindow.h"
#include "mainwindow/sendlistwindow.h"
#include "settings/windowsettings.h"
#include "support/scripteddialogs.h"
#include "trace/overviewmodel.h"
#include "trace/tracemodel.h"
#include "trace/tracewindow.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCommandLineParser>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QSpinBox>
#include <QSplitter>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// Serves both as the program name in parsed arguments and as the key to the settings, so Run and
// fileName() reach the same stored file.
const QString Application = QStringLiteral("canhub");

// A run of the program as main() makes it: settings restored unless the
// arguments say otherwise, the window shown, the tool windows that were
// open opened again.
struct Run
{
    // The order follows a real start: dialogs are in place before anything can ask for one,
    // settings are restored before the window shows, and the tool windows open after it.
    explicit Run(const QStringList &args = {})
    {
        window.setDialogs(dialogs);
        QCommandLineParser parser;
        prepareParser(parser, addProgramOptions);
        // parse() takes the first entry for the program's name and skips it, so without
        // Application the first real argument would be lost.
        parser.parse(QStringList{Application} + args);
        restoreSettings(settings, window, parser);
        window.show();
        settings.openRestoredTools();
    }

    // Searches all levels below the given widget by type and object name. It gives null when
    // nothing matches, and the callers use the result unchecked, so a renamed widget crashes the
    // test instead of failing it.
    template <typename W> W *find(QWidget *in, const char *name) const
    {
        return in->findChild<W *>(QLatin1String(name));
    }
    // Looks for a trace window without making one, so a null result tells that the run has none.
    // window.traceWindow() would not do for that, since it makes the window.
    TraceWindow *existingTrace() const { return window.findChild<TraceWindow *>(); }

    // Members are destroyed in reverse order: the window goes first, while the settings and
    // dialogs it was connected to still exist.
    ScriptedDialogs dialogs;
    WindowSettings settings{Application};
    MainWindow window;
};

// Creates the missing folders, then replaces the file's whole content; truncating matters when a
// shorter text follows a longer one. A failed check leaves only this helper: the failure is
// recorded, but the calling test runs on. The file is closed on return, so a reader started
// afterwards finds all the bytes.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// A send list row's cells, a check box as its state.
QString cells(const QTableWidget &rows, int k)
{
    // One text per column, joined by bars, so a single comparison covers the row. A ticked box
    // gives 2 and an unticked one 0, the values of Qt::CheckState. The row needs an item in each
    // column, since items are used unchecked.
    QStringList texts;
    for (int c = 0; c < SendListWindow::ColumnCount; ++c) {
        const QTableWidgetItem *item = rows.item(k, c);
        // An item without a check box has no value for this role, which is how text cells are told
        // from boxes.
        const QVariant check = item->data(Qt::CheckStateRole);
        texts << (check.isValid() ? QString::number(check.toInt()) : item->text());
    }
    return texts.join(QLatin1Char('|'));
}

// The signal table of the current row: its names and values as typed.
constexpr int SignalNameColumn = 0;
// The two column numbers repeat the layout of the send list's signal table and must change along
// with it.
constexpr int SignalValueColumn = 1;

// Gives the signals in table order as name=value, parted by spaces. A signal without a value still
// appears, as in "Checksum=". The table belongs to the current row, so select the row first.
QString signalValues(const SendListWindow &window)
{
    const QTableWidget *table = window.signalTable();
    QStringList values;
    for (int r = 0; r < table->rowCount(); ++r)
        values << table->item(r, SignalNameColumn)->text() + QLatin1Char('=') + table->item(r, SignalValueColumn)->text();
    return values.join(QLatin1Char(' '));
}

// Types a value into the signal table of the current row. The name must match exactly one cell;
// otherwise the check fails and nothing is set. Changing the item's text raises the table's change
// signals, as an edit by hand does.
void setSignal(SendListWindow &window, const QString &name, const QString &value)
{
    QTableWidget *table = window.signalTable();
    const QList<QTableWidgetItem *> found = table->findItems(name, Qt::MatchExactly);
    QVERIFY2(found.size() == 1, qPrintable(name));
    table->item(found.first()->row(), SignalValueColumn)->setText(value);
}

// Message 1280 is ID 0x500 with two bytes: Level fills byte 0, Mode the low four bits of byte 1.
// The tests cut and rename parts of this text, so " Lamp:" must occur once and Mode must stay the
// last line.
const QByteArray LampDbc = "VERSION \"\"\nNS_ :\nBS_:\nBU_: Hub\n\n"
                           "BO_ 1280 Lamp: 2 Hub\n"
                           " SG_ Level : 0|8@1+ (1,0) [0|200] \"%\" Hub\n"
                           " SG_ Mode : 8|4@1+ (1,0) [0|15] \"\" Hub\n";

} // namespace

// Qt Test calls initTestCase() once, then init() before each test and before each row of a test
// that has data, so no row sees what an earlier one stored.
class WindowSettingsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void restart_everythingAsLeft();
    void dbcRowsOfMessagesGone_restoredAsTheirBytes_data();
    void dbcRowsOfMessagesGone_restoredAsTheirBytes();
    void noRestore_startsAsOnAFirstRun();
    void unreadableFile_defaultsAndReplacedOnSave_data();
    void unreadableFile_defaultsAndReplacedOnSave();
    void storedValuesOfWrongType_passedOver();
    void baudOption_data();
    void baudOption();

private:
    // Asks a throwaway WindowSettings for its path, so the tests needn't know where the platform
    // keeps settings.
    QString fileName() const { return WindowSettings(Application).file().fileName(); }
};

// Each test starts as on a first run, however the one before it ended.
void WindowSettingsTest::init()
{
    const QString path = fileName();
    // The path may hold a file or, after the folder case, a directory. QFile::remove() does not
    // take a directory, so the second call clears that.
    QFile::remove(path);
    QDir(path).removeRecursively();
}

// Run outside CTest's fixture the suite would write the user's settings:
// it stops before any test.
void WindowSettingsTest::initTestCase()
{
    // This has to come before the first init(), which deletes whatever lies at the settings path.
    // When a check here fails, Qt Test runs none of the tests, and so no init() either.
    QVERIFY2(qEnvironmentVariableIsSet("CANHUB_TEST_HOME"), "run it through ctest, which gives it a home of its own");
    const QString home = QDir(qEnvironmentVariable("CANHUB_TEST_HOME")).canonicalPath();
    // The slash keeps a neighbour from passing: with home /tmp/a, the path /tmp/ab/x does not
    // start with /tmp/a/.
    QVERIFY2(fileName().startsWith(home + QLatin1Char('/')), qPrintable(fileName()));
}

// Changes something in each window during a first run, closes it, and compares a second run value
// by value. Sizes that the layout may adjust are read back from the first run and carried over in
// the three variables, instead of being written as constants.
void WindowSettingsTest::restart_everythingAsLeft()
{
    QRect mainGeometry;
    QList<int> splitterSizes;
    QRect traceGeometry;
    {
        // The block ends the first run completely before the second is built; both use the same
        // settings file.
        Run first;
        QVERIFY(!first.existingTrace());
        // Moved and grown, inside the screen whatever its size.
        const QRect screen = first.window.screen()->availableGeometry();
        // Grows by 40 by 30 but leaves 80 pixels spare each way. On an 800 by 600 screen the limit
        // is 720 by 520; placed 40 right and 30 down, the window then ends at 760 and 550, still
        // inside.
        const QSize grown = (first.window.size() + QSize(40, 30)).boundedTo(screen.size() - QSize(80, 80));
        first.window.setGeometry(QRect(screen.topLeft() + QPoint(40, 30), grown));

        TraceWindow *trace = first.window.traceWindow();
        first.window.showTrace();
        // The answer must be waiting before the click, which asks for a file at once. Its answered
        // flag then proves that the dialog was really asked.
        FileDialogAnswer dbc(first.dialogs, QStringLiteral(DEMO_DBC));
        first.find<QPushButton>(trace, "traceLoadDbc")->click();
        QVERIFY(dbc.answered);
        // Loading the same file a second time must not list it twice: the second run expects a
        // single path.
        QVERIFY(first.window.loadDbc(QStringLiteral(DEMO_DBC))); // named again, as with --dbc
        first.find<QLineEdit>(trace, "traceFilter")->setText(QStringLiteral("123 rx"));
        trace->setGeometry(QRect(700, 100, 800, 500));
        traceGeometry = trace->geometry();
        auto *split = first.find<QSplitter>(trace, "traceSplitter");
        // QSplitter fits these numbers to the space it has, so they are a request; the sizes to
        // compare with are read further down.
        split->setSizes({250, 120, 100});
        trace->traceView()->setColumnWidth(TraceDirectionColumn, 123);
        trace->overviewView()->sortByColumn(OverviewCountColumn, Qt::DescendingOrder);

        // Opened through its menu action, the send list is visible when the run ends and must be
        // visible in the next.
        first.window.findChild<QAction *>(QStringLiteral("actionShowSendList"))->trigger();
        SendListWindow *sendList = first.window.sendListWindow();
        sendList->addRow();
        // Row 0 is left untouched and so shows a new row's defaults after the restart, while row 1
        // gets a different value in nearly each column.
        sendList->addRow();
        QTableWidget *rows = sendList->table();
        // 12345678 is beyond the 11 bits of a standard ID, so the row also needs the Extended tick
        // that follows.
        rows->item(1, SendListWindow::Id)->setText(QStringLiteral("12345678"));
        rows->item(1, SendListWindow::Extended)->setCheckState(Qt::Checked);
        rows->item(1, SendListWindow::Enabled)->setCheckState(Qt::Unchecked);
        rows->item(1, SendListWindow::Data)->setText(QStringLiteral("AA BB"));
        rows->item(1, SendListWindow::Targets)->setText(QStringLiteral("can1,can3"));
        rows->item(1, SendListWindow::Period)->setText(QStringLiteral("250"));
        rows->item(1, SendListWindow::Count)->setText(QStringLiteral("7"));
        rows->setColumnWidth(SendListWindow::Targets, 140);
        auto *messages = first.find<QComboBox>(sendList, "sendListDbcMessage");
        messages->setCurrentIndex(messages->findText(QStringLiteral("VehicleData")));
        // Adding the message makes its row the current one; the setSignal() calls below rely on
        // that, as they act on the current row's signal table.
        first.find<QPushButton>(sendList, "sendListAddDbc")->click();
        QCOMPARE(rows->rowCount(), 3);
        setSignal(*sendList, QStringLiteral("VehicleSpeed"), QStringLiteral("88.5"));
        setSignal(*sendList, QStringLiteral("Counter"), QStringLiteral("5"));
        // From here on the cells of the DBC row itself are set. ID and data are left alone, as
        // they follow from the message and its signals.
        rows->item(2, SendListWindow::Enabled)->setCheckState(Qt::Unchecked);
        rows->item(2, SendListWindow::Targets)->setText(QStringLiteral("can2"));
        rows->item(2, SendListWindow::Period)->setText(QStringLiteral("40"));
        rows->item(2, SendListWindow::Count)->setText(QStringLiteral("3"));

        ReplayWindow *replay = first.window.replayWindow(); // made, never shown
        replay->pathField()->setText(QStringLiteral("/tmp/drive.log"));
        first.find<QDoubleSpinBox>(replay, "replaySpeed")->setValue(2.5);
        first.find<QCheckBox>(replay, "replayLoop")->setChecked(true);
        first.find<QSpinBox>(replay, "replayMaxPause")->setValue(500);
        // CAN2 ends up as the one ticked box, which the loop over the five boxes expects after the
        // restart.
        first.find<QCheckBox>(replay, "replayHubCan0")->setChecked(false);
        first.find<QCheckBox>(replay, "replayHubCan2")->setChecked(true);
        first.find<QLineEdit>(replay, "replayIds")->setText(QStringLiteral("100-1FF"));
        // Handles the layout requests still queued, so that sizes() gives the settled sizes. Read
        // earlier, they could differ from those in place when the window closes.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest); // as a user's splitter is
        splitterSizes = split->sizes();
        mainGeometry = first.window.geometry();
        first.window.close();

    }

    Run second;
    QCOMPARE(second.window.geometry(), mainGeometry);
    // The folder is the one of the DBC file picked in the dialog.
    QCOMPARE(second.window.lastUsedFolder(), QFileInfo(QStringLiteral(DEMO_DBC)).absolutePath());
    QCOMPARE(second.window.frameCapture().dbcPaths(), QStringList{QFileInfo(QStringLiteral(DEMO_DBC)).absoluteFilePath()});

    TraceWindow *trace = second.existingTrace();
    QVERIFY(trace);
    // The first run left the trace window open, so it must be shown again without being asked for.
    QVERIFY(trace->isVisible());
    QCOMPARE(trace->geometry(), traceGeometry);
    QCOMPARE(second.find<QLineEdit>(trace, "traceFilter")->text(), QStringLiteral("123 rx"));
    // Tries repeatedly, because the splitter reaches its final sizes only once the event loop has
    // laid out the new window.
    QTRY_COMPARE(second.find<QSplitter>(trace, "traceSplitter")->sizes(), splitterSizes);
    QCOMPARE(trace->traceView()->columnWidth(TraceDirectionColumn), 123);
    QCOMPARE(trace->overviewView()->horizontalHeader()->sortIndicatorSection(), int(OverviewCountColumn));
    QCOMPARE(trace->overviewView()->horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);

    // Searched for, not requested through sendListWindow(), so the test can't pass by making the
    // window itself.
    SendListWindow *sendList = second.window.findChild<SendListWindow *>();
    QVERIFY(sendList);
    QVERIFY(sendList->isVisible());
    QTableWidget *rows = sendList->table();
    QCOMPARE(rows->rowCount(), 3);
    QCOMPARE(sendList->list().rowCount(), 3);
    QCOMPARE(cells(*rows, 0), QStringLiteral("2|123|0|0|11 22 33 44 55 66 77 88|can0|100|0|0"));
    QCOMPARE(cells(*rows, 1), QStringLiteral("0|12345678|2|0|AA BB|can1,can3|250|7|0"));
    // Speed 88.5 is stored as 8850, which is 0x2292, low byte first: 92 22. Counter 5 stands in
    // byte 6, and the last byte is 00 because Checksum was given no value.
    QCOMPARE(cells(*rows, 2), QStringLiteral("0|124|0|0|92 22 00 00 00 00 05 00|can2|40|3|0"));
    QCOMPARE(rows->columnWidth(SendListWindow::Targets), 140);
    // The DBC row is one again: its signals show as set and take new values.
    QVERIFY(sendList->dbcRow(0).dbcMessage.isEmpty());
    // An empty name marks a row of plain bytes, so this shows that row 2 came back tied to its
    // message and not just with the right data.
    QCOMPARE(sendList->dbcRow(2).dbcMessage, QStringLiteral("VehicleData"));
    // The signal table follows the current row, so row 2 has to be selected before its signals can
    // be read or set.
    rows->setCurrentCell(2, SendListWindow::Data);
    QVERIFY(sendList->signalTable()->isVisibleTo(sendList));
    QCOMPARE(signalValues(*sendList), QStringLiteral("VehicleSpeed=88.5 Counter=5 Checksum="));
    setSignal(*sendList, QStringLiteral("Checksum"), QStringLiteral("255"));
    // Checksum 255 lands in the last byte as FF; the other bytes keep what the restored signals
    // gave them.
    QCOMPARE(rows->item(2, SendListWindow::Data)->text(), QStringLiteral("92 22 00 00 00 00 05 FF"));

    ReplayWindow *replay = second.window.findChild<ReplayWindow *>();
    QVERIFY(replay);
    // The window was made but not shown in the first run: its fields are restored, yet it stays
    // hidden.
    QVERIFY(!replay->isVisible());
    QCOMPARE(replay->pathField()->text(), QStringLiteral("/tmp/drive.log"));
    QCOMPARE(second.find<QDoubleSpinBox>(replay, "replaySpeed")->value(), 2.5);
    QVERIFY(second.find<QCheckBox>(replay, "replayLoop")->isChecked());
    QVERIFY(!second.find<QCheckBox>(replay, "replayFastest")->isChecked());
    QCOMPARE(second.find<QSpinBox>(replay, "replayMaxPause")->value(), 500);
    for (int n = 0; n < 5; ++n)
        QCOMPARE(second.find<QCheckBox>(replay, qPrintable(QStringLiteral("replayHubCan%1").arg(n)))->isChecked(),
                 n == 2);
    QCOMPARE(second.find<QLineEdit>(replay, "replayIds")->text(), QStringLiteral("100-1FF"));

    // The form itself starts as drawn, whatever it showed when left.
    QCOMPARE(second.window.findChild<QComboBox *>(QStringLiteral("BaudBox"))->currentText(), QStringLiteral("9600"));
}

// Each case says what happens to the DBC file between the runs. In rowsOfDbc, character k stands
// for row k: "10" means row 0 is tied to its message again and row 1 holds only bytes.
void WindowSettingsTest::dbcRowsOfMessagesGone_restoredAsTheirBytes_data()
{
    QTest::addColumn<bool>("removed");
    QTest::addColumn<QByteArray>("changed");
    QTest::addColumn<QString>("rowsOfDbc"); // per row: whether it is a DBC row again
    QTest::addColumn<QString>("named");     // the rows the line on standard error names
    QTest::newRow("file gone") << true << QByteArray() << QStringLiteral("00") << QStringLiteral("第1行 Lamp、第2行 Lamp");
    // Works on a copy, as replace() changes the array it is called on.
    QTest::newRow("message renamed") << false << QByteArray(LampDbc).replace(" Lamp:", " Light:")
                                     << QStringLiteral("00") << QStringLiteral("第1行 Lamp、第2行 Lamp");
    // Cutting the text before Mode leaves Lamp with Level alone. Row 0 sets Level and still fits;
    // row 1 sets Mode and falls back to its bytes.
    QTest::newRow("a signal set gone") << false << LampDbc.left(LampDbc.indexOf(" SG_ Mode")) << QStringLiteral("10")
                                       << QStringLiteral("第2行 Lamp");
    QTest::newRow("unchanged") << false << LampDbc << QStringLiteral("11") << QString();
}

// Stores two DBC rows, changes or removes the file, and restores. The rows must keep their bytes
// in each case; whether they are still DBC rows depends on the message and the signals they set
// being there.
void WindowSettingsTest::dbcRowsOfMessagesGone_restoredAsTheirBytes()
{
    QFETCH(bool, removed);
    QFETCH(QByteArray, changed);
    QFETCH(QString, rowsOfDbc);
    QFETCH(QString, named);
    QTemporaryDir folder;
    const QString dbc = folder.filePath(QStringLiteral("lamp.dbc"));
    writeFile(dbc, LampDbc);
    {
        Run first;
        QVERIFY(first.window.loadDbc(dbc));
        first.window.findChild<QAction *>(QStringLiteral("actionShowSendList"))->trigger();
        SendListWindow *sendList = first.window.sendListWindow();
        // The two rows set different signals of the same message, so losing one signal affects one
        // row only.
        QVERIFY(sendList->addDbcRow(QStringLiteral("Lamp"), {{QStringLiteral("Level"), QStringLiteral("50")}}));
        QVERIFY(sendList->addDbcRow(QStringLiteral("Lamp"), {{QStringLiteral("Mode"), QStringLiteral("3")}}));
        sendList->table()->item(0, SendListWindow::Period)->setText(QStringLiteral("40"));
        first.window.close();
    }
    if (removed)
        QVERIFY(QFile::remove(dbc));
    else
        writeFile(dbc, changed);

    // The second run is put together by hand because the list of problems that restore() returns
    // is needed, which Run does not keep.
    ScriptedDialogs dialogs;
    WindowSettings settings(Application);
    MainWindow window;
    window.setDialogs(dialogs);
    const QStringList problems = settings.restore(window);
    // Picks out the problems about the send list. There is one line for all affected rows
    // together, or none.
    const QStringList aboutRows = problems.filter(QStringLiteral("发送列表"));
    QCOMPARE(aboutRows.size(), named.isEmpty() ? 0 : 1);
    if (!named.isEmpty())
        QVERIFY2(aboutRows.first().endsWith(named), qPrintable(aboutRows.first()));
    // A removed file adds one problem of its own, on top of the line about the rows.
    QCOMPARE(problems.size(), aboutRows.size() + (removed ? 1 : 0));

    SendListWindow *sendList = window.findChild<SendListWindow *>();
    QVERIFY(sendList);
    QTableWidget *rows = sendList->table();
    QCOMPARE(rows->rowCount(), 2);
    // As it was sent, whichever it is now; a row of bytes takes a new ID.
    QCOMPARE(cells(*rows, 0), QStringLiteral("2|500|0|0|32 00|can0|40|0|0"));
    // Mode 3 gives 03 in byte 1, as Level 50, 0x32, gives 32 in byte 0 of the row above. The
    // period is still the default of 100.
    QCOMPARE(cells(*rows, 1), QStringLiteral("2|500|0|0|00 03|can0|100|0|0"));
    for (int k = 0; k < rows->rowCount(); ++k) {
        const bool ofDbc = rowsOfDbc.at(k) == QLatin1Char('1');
        QCOMPARE(sendList->dbcRow(k).dbcMessage, ofDbc ? QStringLiteral("Lamp") : QString());
        // A DBC row takes its ID from the message, so the cell is locked; the cast gives both
        // sides of the comparison the type bool.
        QCOMPARE(bool(rows->item(k, SendListWindow::Id)->flags() & Qt::ItemIsEditable), !ofDbc);
    }
}

// Three runs: the first stores a changed state, the second starts with --no-restore and must
// ignore it, and the third restores normally. The third finds the second run's state, which shows
// that an unrestored run still saves and replaces what was there.
void WindowSettingsTest::noRestore_startsAsOnAFirstRun()
{
    QSize startSize;
    {
        Run first;
        startSize = first.window.size();
        first.window.resize(startSize + QSize(50, 30));
        first.window.showTrace();
        QVERIFY(first.window.loadDbc(QStringLiteral(DEMO_DBC)));
        first.window.close();
    }
    {
        Run clean({QStringLiteral("--no-restore")});
        QVERIFY(!clean.existingTrace());
        QVERIFY(clean.window.frameCapture().dbcPaths().isEmpty());
        QCOMPARE(clean.window.size(), startSize);
        clean.window.close(); // leaves its own state, as any run
    }
    Run after;
    QVERIFY(!after.existingTrace());
    QCOMPARE(after.window.size(), startSize);
}

void WindowSettingsTest::unreadableFile_defaultsAndReplacedOnSave_data()
{
    QTest::addColumn<bool>("directory");
    QTest::addColumn<QByteArray>("content");
    // The length is given because the bytes contain nulls, at which the constructor would
    // otherwise stop.
    QTest::newRow("garbage") << false << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\n[trace\nopen\n", 27);
    // The first section is well formed, but the unclosed [trace line makes the file as a whole
    // count as unreadable.
    QTest::newRow("a section never closed") << false << QByteArray("[mainWindow]\ngeometry=@Invalid()\n[trace\nopen=true\n");
    QTest::newRow("a folder in its place") << true << QByteArray();
}

// A file that can't be read must be reported by name and leave the defaults in force. Closing that
// run then writes a good file, which the next run reads without a problem.
void WindowSettingsTest::unreadableFile_defaultsAndReplacedOnSave()
{
    QFETCH(bool, directory);
    QFETCH(QByteArray, content);
    if (directory)
        QVERIFY(QDir().mkpath(fileName()));
    else
        writeFile(fileName(), content);
    {
        Run broken;
        const QString problem = broken.settings.file().problem();
        QVERIFY2(problem.contains(fileName()), qPrintable(problem));
        QVERIFY(!broken.existingTrace());
        // Opening the trace window gives the run something to save, by which the next one proves
        // that saving worked.
        broken.window.showTrace();
        if (directory)
            QDir(fileName()).removeRecursively(); // the user mends it while the program runs
        broken.window.close();
    }
    Run mended;
    QVERIFY2(mended.settings.file().problem().isEmpty(), qPrintable(mended.settings.file().problem()));
    QVERIFY(mended.existingTrace());
}

// A file edited by hand, or by another version: each value that does not
// fit is passed over, and the rest restored.
void WindowSettingsTest::storedValuesOfWrongType_passedOver()
{
    // The text is valid as a file, so problem() stays empty. Of the values, the filter alone fits
    // and must arrive, even though it stands beside bad ones in its section.
    writeFile(fileName(), "[mainWindow]\ngeometry=not a geometry\n"
                          "[trace]\nopen=maybe\nsplitter=3\ntraceColumns=a, b, -5\noverviewSortColumn=99\n"
                          "filter=~7DF\n"
                          "[sendList]\nrows=5\ncolumns=wide\n"
                          "[replay]\nreplaySpeed=fast\nreplayMaxPause=-3\n"
                          "[dbc]\nfiles=/nonexistent/car.dbc\n");
    Run run;
    QVERIFY(run.settings.file().problem().isEmpty());
    TraceWindow *trace = run.existingTrace();
    QVERIFY(trace);
    // The window exists because its section held a filter to restore, but "maybe" does not count
    // as open.
    QVERIFY(!trace->isVisible());
    QCOMPARE(run.find<QLineEdit>(trace, "traceFilter")->text(), QStringLiteral("~7DF"));
    // The list with words and -5 must not reach the columns, where it could collapse one.
    QVERIFY(trace->traceView()->columnWidth(TraceTimeColumn) > 0);
    QCOMPARE(run.window.findChild<SendListWindow *>()->table()->rowCount(), 0);
    auto *replay = run.window.findChild<ReplayWindow *>();
    QCOMPARE(run.find<QDoubleSpinBox>(replay, "replaySpeed")->value(), 1.0);
    QCOMPARE(run.find<QSpinBox>(replay, "replayMaxPause")->value(), 0);
    QVERIFY(run.window.frameCapture().dbcPaths().isEmpty());
}

// "taken" is the expected result of applyRequestedBaud(), "shown" the text of the box afterwards.
// A refused rate leaves the box at 9600, whether it is a number the form lacks or no number.
void WindowSettingsTest::baudOption_data()
{
    QTest::addColumn<QString>("rate");
    QTest::addColumn<bool>("taken");
    QTest::addColumn<QString>("shown");
    QTest::newRow("115200") << QStringLiteral("115200") << true << QStringLiteral("115200");
    QTest::newRow("1200") << QStringLiteral("1200") << true << QStringLiteral("1200");
    QTest::newRow("not on the form") << QStringLiteral("57600") << false << QStringLiteral("9600");
    QTest::newRow("no number") << QStringLiteral("fast") << false << QStringLiteral("9600");
}

// Applies the option to a bare window, without restoring settings, so the box starts from the
// form's own value.
void WindowSettingsTest::baudOption()
{
    QFETCH(QString, rate);
    QFETCH(bool, taken);
    QFETCH(QString, shown);
    MainWindow window;
    QCommandLineParser parser;
    prepareParser(parser, addProgramOptions);
    QVERIFY(parser.parse({Application, QStringLiteral("/dev/ttyUSB0"), QStringLiteral("--baud"), rate}));
    QCOMPARE(applyRequestedBaud(window, parser), taken);
    QCOMPARE(window.findChild<QComboBox *>(QStringLiteral("BaudBox"))->currentText(), shown);
}

// Supplies main() with a QApplication, which the widgets need. The moc file is included because
// the Q_OBJECT class is defined in this source file.
QTEST_MAIN(WindowSettingsTest)
#include "tst_windowsettings.moc"
