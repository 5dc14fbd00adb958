/*
 * Runs the real window against a scripted hub and compares the recorded file with what was sent
 * and received. A table of entries describes frames by their typed fields or wire bytes; run()
 * puts one through the window, and readLog() turns the file back into fields that are compared
 * with the entry's expected lines. The tests share the fixture f, which holds window, hub and
 * message boxes, and the temporary folder dir. A recording has to start before the frames it
 * should hold and be stopped, or ended by closing port or window, before its file is read in full.
 */
#include "app/commandline.h"
#include "session/receivetiming.h"
#include "session/arrivaltimes.h"
#include "session/wallclock.h"
#include "support/scripteddialogs.h"
#include "support/hubtestcase.h"

#include <QAction>
#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QProcess>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>

namespace {

// How a frame reaches the log: typed and sent, or passed on by the hub.
enum class Kind { Sent, Received, TransparentSent, TransparentReceived };

// One way for a frame to reach the log and the lines it must leave there. The kind decides which
// fields count: sent kinds use the typed texts, received kinds the wire bytes, and unused fields
// stay empty.
struct Entry
{
    const char *name;
    Kind kind;
    QString format, type, id, data; // typed; for transparent frames also TransFrameType
    // Bit k stands for channel k: 0x03 is can0 and can1, 0x10 is can4. With no bit set the
    // expected interface is uart.
    quint8 targets = 0;             // forwarding targets saved before sending
    int offset = 0;                 // transparent ID offset, typed and set in the hub
    QByteArray wire;                // what the hub sends, in one write
    // Counts frames, not lines: a frame sent to two channels is one entry in the window but two
    // lines in the file.
    int rows = 1;                   // frame log entries it makes
    QStringList lines;              // expected log lines without their time
};

// Wraps a payload given as hex text in a complete link frame. The payload is two leading bytes, an
// ID of two or four bytes, then the data.
QByteArray canFrame(const char *payload)
{
    return makeFrame(Command::CanFrame, hex(payload));
}

const QList<Entry> &entries()
{
    // Some tests pick entries by position: 0 is a sent frame that makes two lines, 5 and 6 are
    // received frames that make one each. New entries belong at the end, or those tests change
    // their meaning.
    static const QList<Entry> list = {
        {"sent standard, 8 bytes, two channels", Kind::Sent, "Dataframe", "stdandard", "123", "11 22 33 44 55 66 77 88",
         0x03, 0, {}, 1, {"can0 123#1122334455667788 T", "can1 123#1122334455667788 T"}},
        {"sent extended, 2 bytes", Kind::Sent, "Dataframe", "extended", "12345678", "aa bb", 0x10, 0, {}, 1,
         {"can4 12345678#AABB T"}},
        {"sent standard remote", Kind::Sent, "RemoteFrame", "stdandard", "7FF", "", 0x04, 0, {}, 1, {"can2 7FF#R T"}},
        {"sent without target", Kind::Sent, "Dataframe", "stdandard", "100", "", 0x00, 0, {}, 1, {"uart 100# T"}},
        {"sent extended remote, every channel", Kind::Sent, "RemoteFrame", "extended", "1FFFFFFF", "", 0x1F, 0, {}, 1,
         {"can0 1FFFFFFF#R T", "can1 1FFFFFFF#R T", "can2 1FFFFFFF#R T", "can3 1FFFFFFF#R T", "can4 1FFFFFFF#R T"}},
        {"received standard, no data", Kind::Received, {}, {}, {}, {}, 0, 0, canFrame("00 00 01 23"), 1,
         {"hub 123# R"}},
        {"received standard, 1 byte", Kind::Received, {}, {}, {}, {}, 0, 0, canFrame("00 00 00 05 aa"), 1,
         {"hub 005#AA R"}},
        {"received standard, 5 bytes", Kind::Received, {}, {}, {}, {}, 0, 0, canFrame("00 02 07 ff 01 02 03 04 05"), 1,
         {"hub 7FF#0102030405 R"}},
        {"received standard, 8 bytes", Kind::Received, {}, {}, {}, {}, 0, 0,
         canFrame("00 00 01 23 11 22 33 44 55 66 77 88"), 1, {"hub 123#1122334455667788 R"}},
        {"received extended, 3 bytes", Kind::Received, {}, {}, {}, {}, 0, 0, canFrame("80 00 1a bc de f0 01 02 03"), 1,
         {"hub 1ABCDEF0#010203 R"}},
        {"received extended remote", Kind::Received, {}, {}, {}, {}, 0, 0, canFrame("c0 00 00 00 01 00"), 1,
         {"hub 00000100#R R"}},
        {"received two frames in one read", Kind::Received, {}, {}, {}, {}, 0, 0,
         canFrame("00 00 03 21 01") + canFrame("40 00 03 22"), 2, {"hub 321#01 R", "hub 322#R R"}},
        {"transparent sent standard, offset 5", Kind::TransparentSent, {}, "stdandard", "7FF",
         "01 02 03 04 05 06 07 08", 0, 5, {}, 1, {"uart 7FF#0102030405060708 T"}},
        {"transparent sent extended, offset 0", Kind::TransparentSent, {}, "extended", "1", "01 02 03 04 05 06 07 08",
         0, 0, {}, 1, {"uart 00000001#0102030405060708 T"}},
        {"transparent received standard, offset 5", Kind::TransparentReceived, {}, "stdandard", {}, {}, 0, 5,
         hex("e0 ff 01 02 03 04 05 06 07 08"), 1, {"hub 7FF#0102030405060708 R"}},
        {"transparent received extended, two chunks", Kind::TransparentReceived, {}, "extended", {}, {}, 0, 0,
         hex("12 34 56 78 01 02 03 04 05 06 07 08 00 00 00 09 11 12 13 14 15 16 17 18"), 2,
         {"hub 12345678#0102030405060708 R", "hub 00000009#1112131415161718 R"}},
    };
    return list;
}

// One line of a log file, or of the expected lines (time 0).
struct Line
{
    // Stays -1 when a text matches neither pattern, which sets a malformed line apart from an
    // expected one.
    qint64 timeUs = -1;
    QString interface, id, frame, direction;
};

// Splits one log line into its fields, with or without a time. A text that fits neither form gives
// a Line with empty fields, so the comparison fails there instead of the line being passed over.
Line parseLine(const QString &text)
{
    // The pattern is strict on purpose: uppercase hex, an ID of exactly 3 or 8 digits, whole data
    // bytes, and R with at most one length digit. The anchors refuse anything extra on the line.
    static const QRegularExpression timed(
        QStringLiteral("^\\((\\d+)\\.(\\d{6})\\) (\\S+) ([0-9A-F]{3}|[0-9A-F]{8})#(R\\d?|(?:[0-9A-F]{2})*) ([RT])$"));
    static const QRegularExpression untimed(
        QStringLiteral("^(\\S+) ([0-9A-F]{3}|[0-9A-F]{8})#(R\\d?|(?:[0-9A-F]{2})*) ([RT])$"));
    Line line;
    QRegularExpressionMatch m = timed.match(text);
    if (m.hasMatch()) {
        // Exactly six digits are required after the point, so they count as microseconds without
        // scaling: (2.000005) gives 2000005.
        line.timeUs = m.captured(1).toLongLong() * 1000000 + m.captured(2).toLongLong();
        line.interface = m.captured(3);
        line.id = m.captured(4);
        line.frame = m.captured(5);
        line.direction = m.captured(6);
        return line;
    }
    m = untimed.match(text);
    if (m.hasMatch()) {
        line.timeUs = 0;
        line.interface = m.captured(1);
        line.id = m.captured(2);
        line.frame = m.captured(3);
        line.direction = m.captured(4);
    }
    return line;
}

// Reads a whole log file. A file that cannot be opened gives an empty list, which the callers
// notice by the number of lines.
QList<Line> readLog(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QList<Line> lines;
    const QList<QByteArray> texts = file.readAll().split('\n');
    // The newline that ends the last line leaves an empty piece after the split, which is no line.
    // Malformed lines are kept and counted.
    for (const QByteArray &text : texts)
        if (!text.isEmpty())
            lines << parseLine(QString::fromLatin1(text));
    return lines;
}

// Joins the expected lines of all entries in order, so that index i here is line i of a recording
// made by running the same list.
QStringList expectedLines(const QList<Entry> &list)
{
    QStringList lines;
    for (const Entry &e : list)
        lines << e.lines;
    return lines;
}

} // namespace

// Lets an Entry travel in a test table column. The macro specialises a Qt template and so has to
// stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Entry)

// Recording the frame log to a file that CAN tools read, through the real
// window on the test bench.
class RecordingTest : public HubTestCase
{
    Q_OBJECT

public:
    // The port is open when a test begins, so frames can flow without further setup.
    RecordingTest() : HubTestCase(Port::Open) {}

private slots:
    void entry_recordedFieldByField_data();
    void entry_recordedFieldByField();
    void outsideReaders_readWhatWasSent();
    void times_ownToEachFrameAndNeverGoBack();
    void contextMenu_startsAndStopsWithStatusLines();
    void contextMenu_dialogStartsInHomeThenInLastRecordingsFolder();
    void contextMenu_cancelledDialogRecordsNothing();
    void contextMenu_nameWithoutExtensionGetsLog();
    void stop_withNothingRecorded();
    void portClose_endsTheFile();
    void windowClose_endsTheFile();
    void displayPause_recordingKeepsEveryFrame();
    void displayPauseInTransparentMode_recordingKeepsEveryChunk();
    void statusBar_showsPortDisplayRecordingAndTraffic();
    void closeInTheMiddleOfAStream_recordsWhatArrived();
    void recordOption_recordsFromTheStart();
    void failure_stopsWithErrorBox_data();
    void failure_stopsWithErrorBox();
    void recordingOff_writesNothing();
    void receiveWindow_savesAsText();

private:
    void prepare() override;
    void run(const Entry &e);
    // The file name is part of some expectations: the status bar shows capture.log, and the
    // extension test types capture.
    QString logPath() const { return dir->filePath(QStringLiteral("capture.log")); }
    QAction *tableAction(const QString &text) const;

    // Destroying the QTemporaryDir deletes the folder with its files. It is separate from the
    // fixture, so a log can still be read after the window is gone.
    std::unique_ptr<QTemporaryDir> dir;
};

void RecordingTest::prepare()
{
    // Replaces the folder of an earlier test; the tests that expect no file at all need it to
    // start empty.
    dir.reset(new QTemporaryDir);
    QVERIFY(dir->isValid());
}

// Each entry through its real path: the send button in either mode, or bytes
// the hub sends over the line.
void RecordingTest::run(const Entry &e)
{
    // Counted from the present value, so that one test can run several entries in a row.
    const quint32 rowsBefore = f->state.frameCount;
    // Set for each entry, in both directions, so that a transparent entry does not leave its mode
    // behind for the next one.
    f->state.transparentOn = e.kind == Kind::TransparentSent || e.kind == Kind::TransparentReceived;
    f->state.transIdOffset = e.offset;
    switch (e.kind) {
    case Kind::Sent:
        // All five boxes are set, not just the wanted ones, because the ticks of the previous
        // entry are still there.
        for (int k = 0; k < 5; ++k)
            f->check(qPrintable(QStringLiteral("FwCan%1").arg(k)), e.targets & (1u << k));
        // Saves the ticked targets. It has to come before the send button, or the frame would go
        // out with the targets saved earlier.
        f->click("forwardDate");
        f->choose("FrameFormat", e.format);
        f->choose("FrameType", e.type);
        f->setText("FrameID", e.id);
        f->setText("textEdit_2", e.data);
        f->click("sendButton");
        break;
    case Kind::TransparentSent:
        f->choose("TransFrameType", e.type);
        f->choose("FrameType", e.type);
        f->setText("FrameID", e.id);
        f->setText("OffsetBit", QString::number(e.offset));
        f->setText("textEdit_2", e.data);
        f->click("sendButton");
        break;
    case Kind::TransparentReceived:
        // The type has to be chosen before the bytes arrive, as it decides where the stream is
        // cut: 24 bytes are two extended chunks of 12.
        f->choose("TransFrameType", e.type);
        f->hub.send(e.wire);
        break;
    case Kind::Received:
        f->hub.send(e.wire);
        break;
    }
    // Waits for the window to take the frames in, so the caller may stop the recording right
    // after. A failed check here leaves just run(); the calling test goes on to its next
    // statement.
    QTRY_COMPARE(f->state.frameCount, rowsBefore + quint32(e.rows));
    QCOMPARE(f->boxes.boxes.size(), 0);
}

// Finds an action of the frame table by its exact text, ellipsis included, and returns null if
// there is none.
QAction *RecordingTest::tableAction(const QString &text) const
{
    const auto actions = f->find<QTableWidget>("table")->actions();
    for (QAction *a : actions)
        if (a->text() == text)
            return a;
    return nullptr;
}

void RecordingTest::entry_recordedFieldByField_data()
{
    QTest::addColumn<Entry>("entry");
    for (const Entry &e : entries())
        QTest::newRow(e.name) << e;
}

void RecordingTest::entry_recordedFieldByField()
{
    QFETCH(Entry, entry);
    QVERIFY(f->window.startRecording(logPath()));
    // The two clock readings enclose the entry, and the logged times have to fall between them.
    const qint64 before = wallClockMicros();
    run(entry);
    const qint64 after = wallClockMicros();
    // Stopping writes the lines still waiting, so the file is read after it.
    f->window.stopRecording();

    // A frame received is stamped with its last byte's arrival, the bytes
    // before it spread back at the line's pace: the pseudo-terminal hands
    // them over at once, so its first frame may seem to come before the write.
    const qint64 spreadUs = qRound64(lineByteUs(9600, 1) * double(entry.wire.size()));
    const QList<Line> lines = readLog(logPath());
    QCOMPARE(lines.size(), entry.lines.size());
    for (int i = 0; i < lines.size(); ++i) {
        const Line expected = parseLine(entry.lines.at(i));
        QCOMPARE(lines[i].interface, expected.interface);
        QCOMPARE(lines[i].id, expected.id);
        QCOMPARE(lines[i].frame, expected.frame);
        QCOMPARE(lines[i].direction, expected.direction);
        QVERIFY2(lines[i].timeUs >= before - spreadUs && lines[i].timeUs <= after, qPrintable(entry.lines.at(i)));
        // The first line is compared with itself, which avoids index -1.
        QVERIFY(lines[i].timeUs >= lines[qMax(0, i - 1)].timeUs);
        // The lines of one frame sent to several channels share their time.
        if (entry.kind != Kind::Received)
            QCOMPARE(lines[i].timeUs, lines[0].timeUs);
    }
}

// python-can's LogReader and can-utils' log2asc read the same file, frame
// for frame, as it was sent and received.
void RecordingTest::outsideReaders_readWhatWasSent()
{
    QVERIFY(f->window.startRecording(logPath()));
    // All entries go into a single recording, so the readers also have to cope with interfaces, ID
    // widths and remote frames mixed in one file.
    for (const Entry &e : entries())
        run(e);
    f->window.stopRecording();
    const QStringList expected = expectedLines(entries());
    const QList<Line> recorded = readLog(logPath());
    QCOMPARE(recorded.size(), expected.size());

    QProcess python;
    // Both macros have to expand to string literals, as QStringLiteral takes nothing else.
    python.start(QStringLiteral(READLOG_PYTHON), {QStringLiteral(READLOG_SCRIPT), logPath()});
    QVERIFY2(python.waitForFinished(60000), "python3 did not finish");
    // On failure the script's error output becomes the test message.
    QVERIFY2(python.exitCode() == 0, python.readAllStandardError().constData());
    const QStringList read = QString::fromUtf8(python.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    QCOMPARE(read.size(), expected.size());

    // log2asc numbers its channels from 1 in the order of this list, so can0 is 1, uart is 6 and
    // hub is 7. The check below subtracts 1 to get back to the name.
    const QStringList interfaces = {"can0", "can1", "can2", "can3", "can4", "uart", "hub"};
    QProcess log2asc;
    log2asc.start(QStringLiteral("log2asc"), QStringList{QStringLiteral("-I"), logPath()} + interfaces);
    QVERIFY2(log2asc.waitForFinished(60000), "log2asc did not finish");
    QCOMPARE(log2asc.exitCode(), 0);
    // Matches frame lines alone, so the header lines of the ASC format drop out. The groups are
    // seconds, microseconds, channel, ID, x for extended, direction, d or r, length and data.
    static const QRegularExpression ascLine(
        QStringLiteral("^\\s*(\\d+)\\.(\\d{6}) (\\d+)\\s+([0-9A-F]+)(x?)\\s+(Rx|Tx)\\s+([dr]) (\\d+)((?: [0-9A-F]{2})*)\\s*$"));
    QList<QRegularExpressionMatch> asc;
    const QStringList ascTexts = QString::fromLatin1(log2asc.readAllStandardOutput()).split('\n');
    for (const QString &text : ascTexts) {
        const QRegularExpressionMatch m = ascLine.match(text);
        if (m.hasMatch())
            asc << m;
    }
    // A frame line the pattern could not read would be missing here, so the count is checked
    // before the lists are compared by index.
    QCOMPARE(asc.size(), expected.size());

    for (int i = 0; i < expected.size(); ++i) {
        const Line want = parseLine(expected.at(i));
        // The width of the ID tells the frame type: 00000001 is an extended frame, 001 a standard
        // one.
        const bool extended = want.id.size() == 8;
        const bool remote = want.frame.startsWith('R');
        const QString data = remote ? QString() : want.frame;
        const quint32 id = want.id.toUInt(nullptr, 16);

        // channel id extended remote data direction seconds
        const QStringList fields = read.at(i).split(' ');
        QCOMPARE(fields.size(), 7);
        QCOMPARE(fields[0], want.interface);
        QCOMPARE(fields[1].toUInt(nullptr, 16), id);
        QCOMPARE(fields[2], QString::number(extended));
        QCOMPARE(fields[3], QString::number(remote));
        // The script prints a dash for empty data, which keeps the number of fields at seven.
        QCOMPARE(fields[4] == QLatin1String("-") ? QString() : fields[4], data);
        QCOMPARE(fields[5], want.direction);
        // The seconds pass through a double and are then cut to whole microseconds, which can lose
        // one.
        QVERIFY(qAbs(qint64(fields[6].toDouble() * 1e6) - recorded[i].timeUs) <= 1);

        const QRegularExpressionMatch &m = asc.at(i);
        QCOMPARE(interfaces.at(m.captured(3).toInt() - 1), want.interface);
        QCOMPARE(m.captured(4).toUInt(nullptr, 16), id);
        QCOMPARE(m.captured(5) == QLatin1String("x"), extended);
        QCOMPARE(m.captured(6), want.direction == QLatin1String("R") ? QStringLiteral("Rx") : QStringLiteral("Tx"));
        QCOMPARE(m.captured(7), remote ? QStringLiteral("r") : QStringLiteral("d"));
        QCOMPARE(m.captured(9).remove(' '), data);
        // The ASC times count from the first frame of the file, so they are compared with the
        // distance to the first recorded line.
        QCOMPARE(m.captured(1).toLongLong() * 1000000 + m.captured(2).toLongLong(),
                 recorded[i].timeUs - recorded[0].timeUs);
    }
}

// Frames of one read keep the times their bytes arrived, not the time the
// quiet timer let them through, even when a frame sent in between is
// written first.
void RecordingTest::times_ownToEachFrameAndNeverGoBack()
{
    QVERIFY(f->window.startRecording(logPath()));
    // Wall time at which the table first changed, meaning the moment the window handled the first
    // frame. Later changes leave it alone.
    qint64 handled = 0;
    QObject::connect(f->find<QTableWidget>("table")->model(), &QAbstractItemModel::dataChanged, &f->window,
                     [&handled] {
                         if (!handled)
                             handled = wallClockMicros();
                     });
    // One write, so the three frames can arrive in a single read and still need times of their
    // own.
    f->hub.send(canFrame("00 00 01 01 01") + canFrame("00 00 01 02 02") + canFrame("00 00 01 03 03"));
    QTRY_COMPARE(f->state.frameCount, 3u);
    // The first entry goes to two channels, so it adds one to the frame count but two lines to the
    // file: 3 + 2 + 1 makes the six lines expected below.
    run(entries().first());
    f->hub.send(canFrame("00 00 01 04 04"));
    QTRY_COMPARE(f->state.frameCount, 5u);
    f->window.stopRecording();

    const QList<Line> lines = readLog(logPath());
    QCOMPARE(lines.size(), 6);
    // At most the line's time for the bytes between them (12 bytes a frame
    // at 9600 baud), and none before the port opened: the pseudo-terminal
    // hands the three over at once, right after the opening.
    const qint64 frameUs = qRound64(12 * lineByteUs(9600, 1));
    QVERIFY2(lines[2].timeUs - lines[0].timeUs <= 2 * frameUs,
             qPrintable(QString::number(lines[2].timeUs - lines[0].timeUs)));
    // The quiet timer runs a whole quiet time after the arrival; half of it
    // leaves room for a coarse timer that fires early.
    QVERIFY2(handled - lines[0].timeUs >= RxQuietMs * 1000 / 2,
             qPrintable(QStringLiteral("arrival %1 us before handling").arg(handled - lines[0].timeUs)));
    for (int i = 1; i < lines.size(); ++i)
        QVERIFY(lines[i].timeUs >= lines[i - 1].timeUs);
}

void RecordingTest::contextMenu_startsAndStopsWithStatusLines()
{
    auto *table = f->find<QTableWidget>("table");
    // With this policy Qt builds the context menu from the table's own actions, so triggering an
    // action does the same as picking it in the menu.
    QCOMPARE(table->contextMenuPolicy(), Qt::ActionsContextMenu);
    QAction *start = tableAction(QStringLiteral("开始记录…"));
    QAction *stop = tableAction(QStringLiteral("停止记录"));
    QVERIFY(start && stop);
    QVERIFY(start->isEnabled());
    QVERIFY(!stop->isEnabled());

    // Has to exist before the action is triggered: the dialog opens within trigger(), which
    // returns once it has been answered.
    FileDialogAnswer answer(f->boxes, logPath());
    start->trigger();
    QVERIFY(answer.answered);
    QVERIFY(f->window.frameRecorder().isRecording());
    QVERIFY(!start->isEnabled());
    QVERIFY(stop->isEnabled());
    const QString shown = QDir::toNativeSeparators(logPath());
    QCOMPARE(f->receiveLines().last(), QStringLiteral("开始记录：%1").arg(shown));

    f->hub.send(canFrame("00 00 01 23 01") + canFrame("00 00 01 24 02"));
    QTRY_COMPARE(f->state.frameCount, 2u);
    stop->trigger();
    // The stop line gives the number of frames written, and the actions swap their enabled state
    // back.
    QCOMPARE(f->receiveLines().last(), QStringLiteral("停止记录：%1，已写入 2 帧").arg(shown));
    QVERIFY(start->isEnabled());
    QVERIFY(!stop->isEnabled());
    QCOMPARE(readLog(logPath()).size(), 2);
}

// The dialog is always given a folder: Qt's own remembers the last folder
// any Qt program visited, and one left at /proc hangs the dialog listing it.
void RecordingTest::contextMenu_dialogStartsInHomeThenInLastRecordingsFolder()
{
    // An empty answer cancels the dialog. What counts here is the folder it was opened with.
    FileDialogAnswer first(f->boxes, QString());
    tableAction(QStringLiteral("开始记录…"))->trigger();
    QVERIFY(first.answered);
    QCOMPARE(first.directory, QDir::homePath());

    // Started without the dialog on purpose: the folder is remembered from any recording that
    // starts, not just from a name picked by hand.
    QVERIFY(f->window.startRecording(logPath()));
    f->window.stopRecording();
    FileDialogAnswer second(f->boxes, QString());
    tableAction(QStringLiteral("开始记录…"))->trigger();
    QVERIFY(second.answered);
    QCOMPARE(second.directory, QFileInfo(logPath()).absolutePath());
}

void RecordingTest::contextMenu_nameWithoutExtensionGetsLog()
{
    FileDialogAnswer answer(f->boxes, dir->filePath(QStringLiteral("capture")));
    tableAction(QStringLiteral("开始记录…"))->trigger();
    QVERIFY(answer.answered);
    QVERIFY(f->window.frameRecorder().isRecording());
    // The typed name is capture, and the recorder has to report the path with .log added.
    QCOMPARE(f->window.frameRecorder().fileName(), logPath());
    f->window.stopRecording();
}

void RecordingTest::contextMenu_cancelledDialogRecordsNothing()
{
    // Taken before the dialog opens, to show that cancelling adds no status line either.
    const QString before = f->receiveText();
    FileDialogAnswer answer(f->boxes, QString());
    tableAction(QStringLiteral("开始记录…"))->trigger();
    QVERIFY(answer.answered);
    QVERIFY(!f->window.frameRecorder().isRecording());
    QCOMPARE(f->receiveText(), before);
    // No file may be created before a name has been confirmed.
    QCOMPARE(QDir(dir->path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
}

void RecordingTest::stop_withNothingRecorded()
{
    QVERIFY(f->window.startRecording(logPath()));
    f->window.stopRecording();
    QCOMPARE(f->receiveLines().last(),
             QStringLiteral("停止记录：%1，已写入 0 帧").arg(QDir::toNativeSeparators(logPath())));
    QFile file(logPath());
    QVERIFY(file.exists());
    // An empty recording leaves a file of zero bytes: no header is written, and the file is not
    // removed.
    QCOMPARE(file.size(), 0);
    QCOMPARE(f->boxes.boxes.size(), 0);
}

void RecordingTest::portClose_endsTheFile()
{
    QVERIFY(f->window.startRecording(logPath()));
    // Entry 5 is a received frame with one line, which is the count the stop line must give.
    run(entries().at(5));
    // Closing the port has to end the recording by itself; nothing here calls stopRecording().
    f->closePort();
    QVERIFY(!f->window.frameRecorder().isRecording());
    QCOMPARE(f->receiveLines().last(),
             QStringLiteral("停止记录：%1，已写入 1 帧").arg(QDir::toNativeSeparators(logPath())));
    QCOMPARE(readLog(logPath()).size(), 1);
}

void RecordingTest::windowClose_endsTheFile()
{
    QVERIFY(f->window.startRecording(logPath()));
    run(entries().at(5));
    run(entries().at(0));
    // Destroys the whole fixture and the window with it. The pending lines have to reach the file
    // on the way: one from entry 5 and two from entry 0.
    f.reset();
    QCOMPARE(readLog(logPath()).size(), 3);
}

// While the display is off the frame log waits with the frames, and keeps
// only the newest once there are too many; a recording holds every one, once.
void RecordingTest::displayPause_recordingKeepsEveryFrame()
{
    constexpr int Frames = 5000; // more than the receive path holds back
    QByteArray stream;
    // The masked counter makes the frames tell their order: IDs run from 000 to 7FF and start
    // again at frame 2048.
    for (int k = 0; k < Frames; ++k)
        stream += encodeLinkFrame(makeCanFrame(quint32(k) & StandardIdMask, false, false, hex("01 02")));
    // With the display off the frame count stands still, so the bytes passed on by the port reader
    // show when the stream has arrived.
    qint64 read = 0;
    QObject::connect(&f->session.reader(), &PortReader::bytesRead,
                     [&read](const QByteArray &bytes) { read += bytes.size(); });
    QVERIFY(f->window.startRecording(logPath()));

    f->click("startOrstop");
    f->hub.send(stream);
    QTRY_COMPARE_WITH_TIMEOUT(read, qint64(stream.size()), 20000);
    QCOMPARE(f->state.frameCount, 0u);
    f->click("startOrstop");
    // Sent after the display is on again. Its data FF marks the end of the recording, and it must
    // come after the held frames.
    f->hub.send(canFrame("00 00 01 23 ff"));
    // No exact count is expected, because the window may have dropped older frames during the
    // pause. The file is what has to be complete.
    QTRY_VERIFY(f->state.frameCount > 0);
    f->window.stopRecording();

    const QList<Line> lines = readLog(logPath());
    // One line more than the stream has frames: a frame recorded both on arrival and on release
    // would show up here as a surplus.
    QCOMPARE(lines.size(), Frames + 1);
    for (int k = 0; k < Frames; ++k)
        QCOMPARE(lines[k].id, QStringLiteral("%1").arg(k & StandardIdMask, 3, 16, QLatin1Char('0')).toUpper());
    QCOMPARE(lines.last().frame, QStringLiteral("FF"));
}

// In transparent mode the raw path never logs the chunks that come while the
// display is off; a recording holds each of them, once, cut as the raw path
// cuts them, wherever the reads cut them.
void RecordingTest::displayPauseInTransparentMode_recordingKeepsEveryChunk()
{
    constexpr int Chunks = 3000; // 30 KB
    f->choose("TransFrameType", QStringLiteral("stdandard"));
    f->state.transparentOn = true;
    // Builds a chunk that can be recognised later: 0x123 gives 23 01 and then eight data bytes 23.
    // Three bits of the high byte are kept, which wraps the ID after 7FF.
    const auto chunk = [](int k) {
        QByteArray bytes(StandardChunkSize, char(k));
        bytes[0] = char(k & 0xFF); // the ID low byte first
        bytes[1] = char((k >> 8) & 0x07);
        return bytes;
    };
    QByteArray stream;
    for (int k = 0; k < Chunks; ++k)
        stream += chunk(k);
    qint64 read = 0;
    QObject::connect(&f->session.reader(), &PortReader::bytesRead,
                     [&read](const QByteArray &bytes) { read += bytes.size(); });
    QVERIFY(f->window.startRecording(logPath()));
    // Logged with the display on, so the recording starts with a chunk that took the normal path
    // and the pause begins at a chunk border.
    f->hub.send(chunk(0x7FF));
    QTRY_COMPARE(f->state.frameCount, 1u);

    f->click("startOrstop");
    f->hub.send(stream.left(7)); // a read may end inside a chunk
    // The chunk before the pause and these seven bytes make 17. Waiting for them forces a read to
    // end inside a chunk, so the rest has to be joined to it.
    QTRY_COMPARE(read, qint64(StandardChunkSize + 7));
    f->hub.send(stream.mid(7));
    QTRY_COMPARE_WITH_TIMEOUT(read, qint64(StandardChunkSize + stream.size()), 20000);
    QCOMPARE(f->state.frameCount, 1u);
    f->click("startOrstop");
    f->hub.send(chunk(0x123));
    // Just the chunk sent after the pause is added: the 3000 before it do not reach the frame log,
    // though the recording has them.
    QTRY_COMPARE(f->state.frameCount, 2u);
    f->window.stopRecording();

    const QList<Line> lines = readLog(logPath());
    QCOMPARE(lines.size(), Chunks + 2);
    QCOMPARE(lines.first().id, QStringLiteral("7FF"));
    for (int k = 0; k < Chunks; ++k) {
        QCOMPARE(lines[k + 1].id, QStringLiteral("%1").arg(k & StandardIdMask, 3, 16, QLatin1Char('0')).toUpper());
        QCOMPARE(lines[k + 1].frame, QString::fromLatin1(QByteArray(MaxCanDataBytes, char(k)).toHex().toUpper()));
    }
    QCOMPARE(lines.last().id, QStringLiteral("123"));
}

void RecordingTest::statusBar_showsPortDisplayRecordingAndTraffic()
{
    // Reads the status text anew at each call. Its parts are, in order, the port, the display, the
    // recording and the traffic.
    const auto status = [this] { return f->window.statusText().split(QStringLiteral(" | ")); };
    QCOMPARE(status().first(), QStringLiteral("%1 9600 8N1").arg(f->hub.slavePath()));
    QCOMPARE(status().at(2), QStringLiteral("未记录"));

    QVERIFY(f->window.startRecording(logPath()));
    f->click("startOrstop");
    // While a recording runs, the text for a paused display has to say that frames are still being
    // recorded.
    QCOMPARE(status().at(1), QStringLiteral("显示：关（仍在记录）"));
    f->click("startOrstop");
    QCOMPARE(status().at(1), QStringLiteral("显示：开"));
    QByteArray damaged = canFrame("00 00 01 25 03");
    // Flips one bit of the checksum, the byte before the closing one. The frame keeps its length
    // and its end, so the next frame is still found.
    damaged[damaged.size() - 2] = char(damaged.at(damaged.size() - 2) ^ 0x01);
    f->hub.send(canFrame("00 00 01 23 01") + damaged + canFrame("00 00 01 24 02"));
    // The damaged frame is counted as received too, which makes three, and it adds one checksum
    // error without any bytes being dropped.
    QTRY_COMPARE(f->state.frameCount, 3u);
    // The number of frames written is left open, since it depends on when the last timed write
    // took place.
    QTRY_VERIFY2(status().at(2).startsWith(QStringLiteral("记录：capture.log，已写入 ")), qPrintable(status().at(2)));
    QTRY_VERIFY2(status().at(3).contains(QStringLiteral("，校验错 1，")), qPrintable(status().at(3)));
    QTRY_VERIFY2(status().at(3).startsWith(QStringLiteral("接收 3 帧，发送 0 帧，")), qPrintable(status().at(3)));
    QVERIFY(status().at(3).endsWith(QStringLiteral("丢弃 0 字节")));

    f->closePort();
    QCOMPARE(status().first(), QStringLiteral("未连接"));
    QCOMPARE(status().at(2), QStringLiteral("未记录"));
}

// The quiet timer has not run yet when the port closes, or the window.
void RecordingTest::closeInTheMiddleOfAStream_recordsWhatArrived()
{
    // The first pass closes the port, the second the window. Both have to take in the bytes still
    // waiting before the file is closed.
    for (const bool closeWindow : {false, true}) {
        if (closeWindow) {
            // The old fixture is destroyed first; assigning the new one directly would build it
            // while the old one still exists. A new one is needed because the first pass closed
            // the port.
            f.reset();
            f = std::make_unique<HubFixture>();
            QVERIFY(f->openPort());
        }
        QVERIFY(f->window.startRecording(logPath()));
        // Nothing waits for the frames to be handled before the close, which is the point of the
        // test.
        f->hub.send(canFrame("00 00 01 01 01") + canFrame("00 00 01 02 02") + canFrame("00 00 01 03 03"));
        if (closeWindow)
            f.reset();
        else
            f->closePort();
        // Both passes use the same path, so three lines instead of six also show that a new
        // recording replaces the old content.
        QCOMPARE(readLog(logPath()).size(), 3);
    }
}

void RecordingTest::recordOption_recordsFromTheStart()
{
    QCommandLineParser without;
    addProgramOptions(without);
    // The first argument is the program name, which the parser skips. Without the option no
    // recording may start.
    QVERIFY(without.parse({QStringLiteral("canhub")}));
    startRequestedRecording(f->window, without);
    QVERIFY(!f->window.frameRecorder().isRecording());

    QCommandLineParser parser;
    addProgramOptions(parser);
    QVERIFY(parser.parse({QStringLiteral("canhub"), QStringLiteral("--record"), logPath()}));
    // Starts the recording as the program does after reading its command line; the frame that
    // follows has to be in the file.
    startRequestedRecording(f->window, parser);
    QVERIFY(f->window.frameRecorder().isRecording());
    QCOMPARE(f->window.frameRecorder().fileName(), logPath());
    run(entries().at(5));
    f->window.stopRecording();
    QCOMPARE(readLog(logPath()).size(), 1);
}

// Unwritable from the start, a full disk, or a file deleted while recording:
// the recording stops with a box naming the file and why, and the window
// goes on logging.
void RecordingTest::failure_stopsWithErrorBox_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("removeFile");
    QTest::addColumn<bool>("starts");
    QTest::addColumn<QString>("reason");

    QTest::newRow("no such folder") << QStringLiteral("missing/capture.log") << false << false
                                    << QStringLiteral("No such file or directory");
    // An empty name resolves to the temporary folder itself, which exists but cannot be opened for
    // writing.
    QTest::newRow("a folder") << QString() << false << false << QStringLiteral("Is a directory");
    // This device opens normally and refuses every write for lack of space, so the failure comes
    // after the start. The row is added where the device exists.
    if (QFile::exists(QStringLiteral("/dev/full")))
        QTest::newRow("full disk") << QStringLiteral("/dev/full") << false << true
                                   << QStringLiteral("No space left on device");
    // On Linux, writing to a deleted file that is still open succeeds, so no write error gives
    // this away and the recorder has to notice it some other way.
    QTest::newRow("file removed") << QStringLiteral("capture.log") << true << true << QStringLiteral("文件已被删除");
}

void RecordingTest::failure_stopsWithErrorBox()
{
    QFETCH(QString, path);
    QFETCH(bool, removeFile);
    QFETCH(bool, starts);
    QFETCH(QString, reason);
    // Absolute paths are used as they are, the others are placed in the temporary folder.
    const QString file = path.startsWith('/') ? path : dir->filePath(path);
    const QString shown = QDir::toNativeSeparators(file);

    QCOMPARE(f->window.startRecording(file), starts);
    if (!starts) {
        // A failed start is reported before startRecording() returns, so this needs no waiting,
        // unlike the later failures.
        QCOMPARE(f->boxes.boxes.size(), 1);
        QCOMPARE(f->boxes.boxes[0].title, QStringLiteral("Error"));
        QVERIFY2(f->boxes.onlyText().contains(shown), qPrintable(f->boxes.onlyText()));
        QVERIFY2(f->boxes.onlyText().contains(reason), qPrintable(f->boxes.onlyText()));
        QVERIFY(!f->window.frameRecorder().isRecording());
        QVERIFY(!f->receiveText().contains(QStringLiteral("开始记录")));
        return;
    }
    // Gives the recorder something to write, so that the full disk can show itself.
    run(entries().at(5));
    if (removeFile)
        QVERIFY(QFile::remove(file));
    // The failure comes up with a later write or check, once the event loop has run.
    QTRY_COMPARE(f->boxes.boxes.size(), 1);
    QCOMPARE(f->boxes.boxes[0].title, QStringLiteral("Error"));
    QVERIFY2(f->boxes.onlyText().contains(shown), qPrintable(f->boxes.onlyText()));
    QVERIFY2(f->boxes.onlyText().contains(reason), qPrintable(f->boxes.onlyText()));
    QVERIFY(!f->window.frameRecorder().isRecording());
    QVERIFY(f->receiveText().contains(QStringLiteral("停止记录：%1").arg(shown)));

    // run() expects no open boxes, so the reported one has to be cleared first.
    f->boxes.clear();
    run(entries().at(6));
    // Entry 6 has the ID 005 and follows entry 5 in the table, which shows that the window still
    // logs after the recording has failed.
    QCOMPARE(f->logRowTexts(1).at(4), QStringLiteral("0x0005"));
}

void RecordingTest::recordingOff_writesNothing()
{
    const QString oldCurrent = QDir::currentPath();
    // With the temporary folder as the current one, a file written under a relative name would
    // turn up in the listing below.
    QVERIFY(QDir::setCurrent(dir->path()));
    for (const Entry &e : entries())
        run(e);
    // Restored before the checks, as a failing one returns and would leave the process in a folder
    // about to be deleted.
    QDir::setCurrent(oldCurrent);
    QVERIFY(!f->window.frameRecorder().isRecording());
    QCOMPARE(QDir(dir->path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
    // Neither the start nor the stop line may appear; both contain this word.
    QVERIFY(!f->receiveText().contains(QStringLiteral("记录")));
}

void RecordingTest::receiveWindow_savesAsText()
{
    f->hub.send(canFrame("00 00 01 23 01"));
    QTRY_COMPARE(f->state.frameCount, 1u);
    // Text outside ASCII, so that saving in a narrower encoding than UTF-8 would be noticed.
    f->window.receiveView().appendStatusLine(QStringLiteral("中文状态行"));

    // The caller owns the menu that is returned, so the smart pointer deletes it at the end.
    std::unique_ptr<QMenu> menu(f->window.receiveWindowMenu(QPoint()));
    QStringList texts;
    QAction *save = nullptr;
    const auto actions = menu->actions();
    for (QAction *a : actions) {
        texts << a->text();
        if (a->text() == QStringLiteral("保存为文本…"))
            save = a;
    }
    // If the entry is missing, the message lists the texts the menu does have.
    QVERIFY2(save, qPrintable(texts.join('|')));
    QVERIFY2(actions.size() > 3, qPrintable(texts.join('|'))); // the standard copy and select entries come first
    QCOMPARE(actions.last(), save);

    const QString path = dir->filePath(QStringLiteral("receive.txt"));
    FileDialogAnswer answer(f->boxes, path);
    save->trigger();
    QVERIFY(answer.answered);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The file has to equal the window's text exactly, with nothing added at the end or converted.
    QCOMPARE(QString::fromUtf8(file.readAll()), f->receiveText());
    QVERIFY(f->receiveText().contains(QStringLiteral("中文状态行")));
}

// The window and its widgets need a full GUI application.
QTEST_MAIN(RecordingTest)
#include "tst_recording.moc"
