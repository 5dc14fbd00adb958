/*
 * Drives the ASC, TRC and CSV formats with one shared table of frames and with hand-written texts.
 * Table frames go through logged() and written() into a file, which is read back by our own reader
 * or by a Python script run with runPython(); the other way round, a script writes the file and
 * our reader takes it in. readAll() drains a reader into items, and compareFrame() holds each item
 * against its table entry. Helpers that use the QVERIFY macros can only leave themselves, so their
 * callers ask QTest::currentTestFailed() before going on. initTestCase() fixes the time zone
 * first, since the expected local dates depend on it.
 */
#include "logformats/logformat.h"

#include <QBuffer>
#include <QDateTime>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <time.h>

// The text formats of other tools (ASC, TRC, python-can's CSV): what our
// writers write our readers read back, python-can reads ours and we read
// python-can's, and a broken file is named line by line.
class TextFormatsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void roundTrip_keepsWhatTheFormatHolds_data();
    void roundTrip_keepsWhatTheFormatHolds();
    void pythonCan_readsOurFiles_data();
    void pythonCan_readsOurFiles();
    void pythonCanFiles_readByUs_data();
    void pythonCanFiles_readByUs();
    void times_ofEachNotation_data();
    void times_ofEachNotation();
    void brokenInput_namedByLine_data();
    void brokenInput_namedByLine();
};

// What python-can's times of a format are: since the epoch, since the first
// frame, or since the first frame's millisecond, cut.
enum class Times { Absolute, FromFirst, FromFirstMillisecond };
// Lets Times be a column of a test table and be fetched by QFETCH. The macro has to stand outside
// any namespace, and so the enum stands outside the unnamed one below.
Q_DECLARE_METATYPE(Times)

namespace {

// One expected frame, which owns its bytes; logged() lends out pointers into them.
struct Frame
{
    // Microseconds since the epoch.
    qint64 timeUs;
    QByteArray interface;
    bool received;
    quint32 id;
    bool extended;
    bool remote;
    int remoteLength; // -1: none
    QByteArray data;

    // A remote frame without a length counts as 0 bytes: -1 gives 0, 4 gives 4. A data frame has
    // as many as its data, whatever remoteLength says.
    int length() const { return remote ? qMax(0, remoteLength) : int(data.size()); }
};

// The last three digits, 456, lie below the millisecond, so a time cut to milliseconds differs
// from the one written.
constexpr qint64 T0 = 1700000000123456; // 14 Nov 2023 22:13:20.123456 UTC
constexpr qint64 Day = 86400000000;

// Standard and extended, data and remote, 0 to 8 bytes, every kind of
// interface, both directions; the first is a data frame.
const QList<Frame> &frames()
{
    // Times never go back, and two frames share one, so their order in the file has to be kept.
    // 0x7FF and 0x1FFFFFFF are the highest standard and extended IDs; 0x1F is extended though it
    // would fit a standard ID, so the flag cannot be told from the value. Where remote frames are
    // dropped, the first entry still remains as expected[0], from which relative times are
    // counted.
    static const QList<Frame> table = {
        {T0, "hub", true, 0x123, false, false, -1, QByteArray::fromHex("1122334455667788")},
        {T0 + 1, "can0", false, 0x1F, true, false, -1, {}},
        {T0 + 1500, "can3", false, 0x7FF, false, true, -1, {}},
        {T0 + 2007, "hub", true, 0x1ABCDEF0, true, true, 4, {}},
        {T0 + 3600000000 + 999, "can4", true, 0x1FFFFFFF, true, false, -1, QByteArray::fromHex("0102030405")},
        {T0 + 3600000000 + 999, "can1", false, 0x100, false, false, -1, QByteArray::fromHex("FF00")},
        {T0 + Day + 999999, "uart", false, 0x000, false, false, -1, QByteArray(1, '\0')},
        {T0 + Day + 1000000, "can2", false, 0x0AB, false, true, 8, {}},
    };
    return table;
}

// The frame in the form a writer takes. The result must not outlive f.
LoggedFrame logged(const Frame &f)
{
    LoggedFrame l;
    l.timeUs = f.timeUs;
    l.interface = f.interface.constData();
    l.id = f.id;
    l.extended = f.extended;
    l.remote = f.remote;
    l.remoteLength = f.remoteLength;
    // Points into f's own bytes without copying them. For a frame without data, dataLength is 0
    // and nothing is to be read there.
    l.data = reinterpret_cast<const quint8 *>(f.data.constData());
    l.dataLength = int(f.data.size());
    l.received = f.received;
    return l;
}

// The whole file as bytes. One writer makes the header, all frames in list order and the footer,
// so whatever it keeps from one call to the next holds for the file.
QByteArray written(const LogFormat &format, const QList<Frame> &list)
{
    const std::unique_ptr<LogWriter> writer = format.writer();
    QByteArray file = writer->header();
    for (const Frame &f : list)
        writer->append(file, logged(f));
    file += writer->footer();
    return file;
}

// Reads on from where the reader stands up to its end. The End item is left out, so the size is
// the number of frames and unreadable lines together; for another pass the caller has to call
// rewind().
QList<LogReader::Item> readAll(LogReader &reader)
{
    QList<LogReader::Item> items;
    for (LogReader::Item item = reader.next(); item.kind != LogReader::Item::End; item = reader.next())
        items << item;
    return items;
}

// What python-can says of a frame, as pythoncan_read.py prints it.
struct PythonFrame
{
    // Text and not a number, as a format without channels is expected to give "-" here.
    QString channel;
    quint32 id = 0;
    bool extended = false;
    bool remote = false;
    int length = 0;
    QByteArray data;
    bool received = true;
    qint64 timeUs = 0;
};

// Runs python-can's side; a failure fails the test.
void runPython(const QStringList &arguments, const QByteArray &input, QByteArray *output)
{
    // The verify macros return from this function alone and need it to return void, which is why
    // the output leaves through a pointer. After a failure *output is untouched.
    QProcess python;
    python.start(QStringLiteral(PYTHON3), arguments);
    QVERIFY2(python.waitForStarted(), qPrintable(python.errorString()));
    python.write(input);
    // Ends the script's standard input once the bytes are written; a script that reads to the end
    // of its input would otherwise wait until the timeout.
    python.closeWriteChannel();
    // Waits with the event loop running, which lets QProcess pass on the input and collect the
    // output. After 60 seconds the test fails.
    QTRY_VERIFY_WITH_TIMEOUT(python.state() == QProcess::NotRunning, 60000);
    // The exit code means something only after a normal exit, so that is asked first. What the
    // script wrote to its error output becomes the failure message.
    QVERIFY2(python.exitStatus() == QProcess::NormalExit && python.exitCode() == 0,
             python.readAllStandardError().constData());
    *output = python.readAllStandardOutput();
}

// Appends one PythonFrame for each line of eight fields: channel, ID in hex, extended, remote,
// length, data in hex, direction, seconds.
void pythonRead(const QString &path, QList<PythonFrame> *read)
{
    QByteArray output;
    runPython({QStringLiteral(PYTHONCAN_READ), path}, {}, &output);
    for (const QByteArray &line : output.split('\n')) {
        const QList<QByteArray> f = line.split(' ');
        // The output's last line break leaves an empty piece, which has one field and is dropped
        // here. A frame line with another number of fields is dropped too and shows in the
        // caller's comparison of sizes.
        if (f.size() != 8)
            continue;
        PythonFrame p;
        p.channel = QString::fromLatin1(f[0]);
        p.id = f[1].toUInt(nullptr, 16);
        p.extended = f[2] == "1";
        p.remote = f[3] == "1";
        p.length = f[4].toInt();
        // "-" stands for no data, so that the field is there in each line.
        p.data = f[5] == "-" ? QByteArray() : QByteArray::fromHex(f[5]);
        p.received = f[6] == "R";
        // Near 1700000000 seconds neighbouring doubles are about 0.24 us apart, so the product may
        // fall just short of the whole microsecond. Rounding brings it back where cutting would
        // lose one.
        p.timeUs = qRound64(f[7].toDouble() * 1e6);
        *read << p;
    }
}

// python-can takes floats of seconds: a microsecond either way is its rounding.
constexpr qint64 FloatSlackUs = 1;

} // namespace

// Local time an hour off UTC, with summer time, whatever the machine's zone
// (a rule, not a zone file): a local date read as UTC shows.
void TextFormatsTest::initTestCase()
{
    // In this notation the sign counts westward, so CET-1 is an hour ahead of UTC. Summer time
    // runs from the last Sunday in March to the last Sunday in October.
    qputenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3");
    // Makes the C library take up the new TZ; it has to come before the first use of local time.
    tzset();
    // Shows that Qt follows the rule in winter and in summer. In a zone equal to UTC the later
    // tests could not tell a local date from a UTC one.
    QCOMPARE(QDateTime(QDate(2023, 11, 14), QTime(12, 0)).offsetFromUtc(), 3600);
    QCOMPARE(QDateTime(QDate(2023, 7, 14), QTime(12, 0)).offsetFromUtc(), 7200);
}

// The frame read against the one written, all but its time; a format that
// names neither channel nor direction reads every frame as received on the hub.
static void compareFrame(const LogReader::Item &item, const Frame &want, bool namesInterfaces)
{
    // Comes first, as the entry is only worth comparing if the item is a frame.
    QCOMPARE(item.kind, LogReader::Item::Frame);
    const CanFrame &got = item.entry.frame;
    QCOMPARE(got.id, want.id);
    QCOMPARE(got.extended, want.extended);
    QCOMPARE(got.remote, want.remote);
    // Also compares a remote frame's length, with a missing one taken as 0.
    QCOMPARE(got.length(), want.length());
    if (!want.remote)
        QCOMPARE(got.data, want.data);
    QCOMPARE(item.entry.interface, namesInterfaces ? want.interface : QByteArray(ReceivedInterface));
    QCOMPARE(got.isReceived(), namesInterfaces ? want.received : true);
}

void TextFormatsTest::roundTrip_keepsWhatTheFormatHolds_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<bool>("namesInterfaces"); // and directions
    // All three write times to the microsecond.
    QTest::newRow("asc") << "asc" << true;
    QTest::newRow("trc") << "trc" << true;
    QTest::newRow("csv") << "csv" << false;
}

// Writes the table, reads it back with our own reader and asks for the same frames with exactly
// the same times, on a first pass and again after rewind().
void TextFormatsTest::roundTrip_keepsWhatTheFormatHolds()
{
    QFETCH(QString, format);
    QFETCH(bool, namesInterfaces);
    const LogFormat &f = formatForPath(QStringLiteral("capture.") + format);
    // formatForPath() returns a reference and so cannot answer with null; the name shows whether
    // the extension led to the right format.
    QCOMPARE(QLatin1String(f.name), format);
    QByteArray file = written(f, frames());
    // The buffer works on file itself and the reader on the buffer, so they are declared in this
    // order and destroyed in the reverse one.
    QBuffer device(&file);
    QVERIFY(device.open(QIODevice::ReadOnly));
    const std::unique_ptr<LogReader> reader = f.reader(device);

    for (int pass = 0; pass < 2; ++pass) {
        const QList<LogReader::Item> items = readAll(*reader);
        // Keeps the index into frames() within range below; an unreadable line counts as an item
        // and would show here or in compareFrame().
        QCOMPARE(items.size(), frames().size());
        for (int i = 0; i < items.size(); ++i) {
            const Frame &want = frames()[i];
            const LogReader::Item &item = items[i];
            compareFrame(item, want, namesInterfaces);
            // A failed comparison in compareFrame() returns only from there; without this the loop
            // would go on with the next frame.
            if (QTest::currentTestFailed())
                return;
            const CanFrame &got = item.entry.frame;
            QCOMPARE(got.timeUs, want.timeUs);
            // What the frame is written as again is what it was.
            const LoggedFrame again = loggedFrame(got);
            // A length of 0 and no length come back alike: -1 gives NoRemoteLength, while 4 and 8
            // stay as they are.
            QCOMPARE(again.remoteLength, want.remote && want.remoteLength > 0 ? want.remoteLength : NoRemoteLength);
        }
        QVERIFY(reader->rewind());
    }
}

void TextFormatsTest::pythonCan_readsOurFiles_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<int>("channelShift"); // python-can's channel is channelNumber() plus this
    QTest::addColumn<bool>("namesChannels");
    QTest::addColumn<Times>("times");
    QTest::addColumn<bool>("readsRemote");
    QTest::newRow("asc") << "asc" << -1 << true << Times::Absolute << true;
    // python-can 4.1 reads offsets as times, bus n as channel n and no RR line.
    QTest::newRow("trc") << "trc" << 0 << true << Times::FromFirst << false;
    // The shift plays no part in this row: without channel names the expected channel is "-".
    QTest::newRow("csv") << "csv" << 0 << false << Times::Absolute << true;
}

// Writes the whole table to a file, lets python-can read it and compares what the script prints
// with the frames that python-can is able to read.
void TextFormatsTest::pythonCan_readsOurFiles()
{
    QFETCH(QString, format);
    QFETCH(int, channelShift);
    QFETCH(bool, namesChannels);
    QFETCH(Times, times);
    QFETCH(bool, readsRemote);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("ours.") + format);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(written(*formatNamed(format), frames()));
    // Flushes the file; Python opens it by its path and would otherwise find part of it missing.
    file.close();

    QList<Frame> expected;
    // All frames are in the file, but for TRC the three remote ones are not expected back, which
    // leaves five of eight.
    for (const Frame &f : frames())
        if (readsRemote || !f.remote)
            expected << f;
    QList<PythonFrame> read;
    pythonRead(path, &read);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(read.size(), expected.size());
    for (int i = 0; i < read.size(); ++i) {
        const Frame &want = expected[i];
        const PythonFrame &got = read[i];
        QCOMPARE(got.id, want.id);
        QCOMPARE(got.extended, want.extended);
        QCOMPARE(got.remote, want.remote);
        QCOMPARE(got.length, want.length());
        QCOMPARE(got.data, want.remote ? QByteArray() : want.data);
        // For ASC a frame on interface number 1 is expected on channel "0", for TRC on channel
        // "1".
        QCOMPARE(got.channel, namesChannels ? QString::number(channelNumber(want.interface) + channelShift)
                                            : QStringLiteral("-"));
        QCOMPARE(got.received, namesChannels ? want.received : true);
        // With FromFirst the frame at T0 + 1 is expected at 1 us and the one an hour later at
        // 3600000999 us.
        const qint64 wantUs = times == Times::FromFirst ? want.timeUs - expected[0].timeUs : want.timeUs;
        QVERIFY2(qAbs(got.timeUs - wantUs) <= FloatSlackUs,
                 qPrintable(QStringLiteral("frame %1: %2 for %3").arg(i).arg(got.timeUs).arg(wantUs)));
    }
}

void TextFormatsTest::pythonCanFiles_readByUs_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<bool>("namesChannels");
    QTest::addColumn<Times>("times");
    QTest::addColumn<bool>("writesRemote");
    // python-can 4.1's ASC block starts at the first frame's millisecond,
    // cut, while its times count from the frame itself.
    QTest::newRow("asc") << "asc" << true << Times::FromFirstMillisecond << true;
    // Its TRC start means nothing; it writes no remote frame.
    QTest::newRow("trc") << "trc" << true << Times::FromFirst << false;
    QTest::newRow("csv") << "csv" << false << Times::Absolute << true;
}

// Gives the table to python-can as lines of text, lets it write the file and reads that file with
// the format its extension names.
void TextFormatsTest::pythonCanFiles_readByUs()
{
    QFETCH(QString, format);
    QFETCH(bool, namesChannels);
    QFETCH(Times, times);
    QFETCH(bool, writesRemote);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("python.") + format);

    QByteArray input;
    QList<Frame> expected;
    for (const Frame &f : frames()) {
        // T0 becomes 1700000000.123456. The fraction is filled up with zeros to six digits, as
        // 1234 us would otherwise read .1234 and not .001234. This holds for times from the epoch
        // on; before it the remainder would be negative.
        const QByteArray seconds = QByteArray::number(f.timeUs / 1000000) + '.'
                                   + QByteArray::number(f.timeUs % 1000000).rightJustified(6, '0');
        // python-can numbers channels from 0 and writes them from 1.
        const QByteArray channel = namesChannels ? QByteArray::number(channelNumber(f.interface) - 1) : "-";
        // Eight fields with a space between them, as in the lines pythonRead() takes apart, but
        // with the time first. Empty data is "-", so that no field is empty.
        input += seconds + ' ' + channel + ' ' + QByteArray::number(f.id, 16) + ' ' + (f.extended ? "1" : "0") + ' '
                 + (f.remote ? "1" : "0") + ' ' + QByteArray::number(f.length()) + ' '
                 + (f.data.isEmpty() ? QByteArray("-") : f.data.toHex()) + ' ' + (f.received ? "R" : "T") + '\n';
        // Remote frames are sent to the script in any case; only the expectation leaves them out
        // where python-can writes none.
        if (writesRemote || !f.remote)
            expected << f;
    }
    // The script's output is of no use here, but runPython() writes through the pointer without
    // asking whether there is one.
    QByteArray ignored;
    runPython({QStringLiteral(PYTHONCAN_WRITE), path}, input, &ignored);
    if (QTest::currentTestFailed())
        return;

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const std::unique_ptr<LogReader> reader = formatForPath(path).reader(file);
    const QList<LogReader::Item> items = readAll(*reader);
    QCOMPARE(items.size(), expected.size());
    for (int i = 0; i < items.size(); ++i) {
        const Frame &want = expected[i];
        const LogReader::Item &item = items[i];
        compareFrame(item, want, namesChannels);
        if (QTest::currentTestFailed())
            return;
        const CanFrame &got = item.entry.frame;
        qint64 gotUs = got.timeUs;
        qint64 wantUs = want.timeUs;
        // Both sides are counted from their own first frame, so the start written in the file has
        // no influence, and the first frame compares 0 with 0.
        if (times == Times::FromFirst) {
            gotUs -= items[0].entry.frame.timeUs;
            wantUs -= expected[0].timeUs;
        } else if (times == Times::FromFirstMillisecond) {
            // T0 ends in 456 us, so each frame is expected 456 us early: T0 + 1 at ...123001 and
            // not at ...123457.
            wantUs -= expected[0].timeUs % 1000;
        }
        QVERIFY2(qAbs(gotUs - wantUs) <= FloatSlackUs,
                 qPrintable(QStringLiteral("frame %1: %2 for %3").arg(i).arg(gotUs).arg(wantUs)));
    }
}

void TextFormatsTest::times_ofEachNotation_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<qint64>("timeUs");
    // 0 asks for the exact microsecond. Only the start time with ten decimals gets 5, since half a
    // step of 8.64 us is 4.32.
    QTest::addColumn<qint64>("slackUs");
    // Microseconds since the epoch of a local date, with summer time as QDateTime sees it. The
    // fraction is added afterwards, because QTime holds no more than milliseconds.
    const auto local = [](int y, int mo, int d, int h, int mi, int s, int us) {
        return QDateTime(QDate(y, mo, d), QTime(h, mi, s)).toMSecsSinceEpoch() * 1000 + us;
    };
    // The frame comes 2 us after the date, so the last digits of the expected time show that date
    // and offset were added: 123000 + 2 gives 123002.
    const QByteArray ascFrame = "   0.000002 1  123             Rx   d 0\n";
    QTest::newRow("asc, python-can's 12-hour clock") << "asc" << "date Tue Nov 14 10:13:20.123 PM 2023\n" + ascFrame
                                                     << local(2023, 11, 14, 22, 13, 20, 123002) << qint64(0);
    // In July the zone is two hours ahead, so this is 20:13:20 UTC.
    QTest::newRow("asc, 24-hour clock, microseconds, summer time")
        << "asc" << "date Fri Jul 14 22:13:20.123456 2023\n" + ascFrame << local(2023, 7, 14, 22, 13, 20, 123458)
        << qint64(0);
    QTest::newRow("asc, German names, no fraction")
        << "asc" << "date Do Dez 14 09:05:07 2023\n" + ascFrame << local(2023, 12, 14, 9, 5, 7, 2) << qint64(0);
    // 12 AM is hour 0 and 12:30 pm is hour 12. The expected time tests only the block's date, but
    // the header's has to be readable too, as an unreadable line would be a second item.
    QTest::newRow("asc, midnight and noon on a 12-hour clock")
        << "asc" << "date Tue Nov 14 12:00:01 AM 2023\nBegin Triggerblock Tue Nov 14 12:30:00.5 pm 2023\n" + ascFrame
        << local(2023, 11, 14, 12, 30, 0, 500002) << qint64(0);
    QTest::newRow("asc, the block's date over the header's")
        << "asc" << "date Sat Jan 02 02:04:35.616 PM 2027\nBegin Triggerblock Tue Nov 14 10:13:20.123 PM 2023\n" + ascFrame
        << local(2023, 11, 14, 22, 13, 20, 123002) << qint64(0);
    // python-can 4.1 cuts its header's microseconds with a replace() that
    // takes the milliseconds too when they repeat them: 58.585585 reads 58.
    QTest::newRow("asc, python-can's date cut to its point")
        << "asc" << "date Sat Jan 02 03:22:58. PM 2027\n" + ascFrame << local(2027, 1, 2, 15, 22, 58, 2) << qint64(0);
    QTest::newRow("asc, no date: from the epoch") << "asc" << ascFrame << qint64(2) << qint64(0);
    // The offset column O counts milliseconds: the 0.002 of the frame below is 2 us.
    const QByteArray trcHead = ";$FILEVERSION=2.1\n;$COLUMNS=N,O,T,B,I,d,R,L,D\n";
    const QByteArray trcFrame = "      1         0.002 DT 1      0123 Rx -  0\n";
    // The start time counts days, here from 30 December 1899 in local time: 45244 is 14 November
    // 2023, and .5 is noon.
    QTest::newRow("trc, half a day") << "trc" << trcHead + ";$STARTTIME=45244.5\n" + trcFrame
                                     << local(2023, 11, 14, 12, 0, 0, 2) << qint64(0);
    // Ten decimals of a day are 8.64 us apart.
    QTest::newRow("trc, the monitor's ten decimals")
        << "trc" << trcHead + ";$STARTTIME=44548.6028595139\n" + trcFrame << local(2021, 12, 18, 14, 28, 7, 62002)
        << qint64(5);
    // Midnight local time in July is 22:00 UTC of the day before; taking the winter offset would
    // miss it by an hour.
    QTest::newRow("trc, a whole day in summer time")
        << "trc" << trcHead + ";$STARTTIME=45121\n" + trcFrame << local(2023, 7, 14, 0, 0, 0, 2) << qint64(0);
    QTest::newRow("trc, 0 for none") << "trc" << trcHead + ";$STARTTIME=0\n" + trcFrame << qint64(2) << qint64(0);
    QTest::newRow("trc, none") << "trc" << trcHead + trcFrame << qint64(2) << qint64(0);
    // 1841.7 ms after noon is 12:00:01 and 841700 us. Version 1.1 has no line of columns and no
    // bus.
    QTest::newRow("trc 1.1, tenths of a millisecond")
        << "trc" << QByteArray(";$FILEVERSION=1.1\n;$STARTTIME=45244.5\n     1)      1841.7  Rx         0123  0\n")
        << local(2023, 11, 14, 12, 0, 1, 841700) << qint64(0);
    const QByteArray csvHead = "timestamp,arbitration_id,extended,remote,error,dlc,data\n";
    QTest::newRow("csv, python-can's shortest float")
        << "csv" << csvHead + "1700000000.5,0x123,0,0,0,0,\n" << qint64(1700000000500000) << qint64(0);
    QTest::newRow("csv, an exponent") << "csv" << csvHead + "1.7e9,0x123,0,0,0,0,\n" << qint64(1700000000000000)
                                      << qint64(0);
    // 1.5 us becomes 2; cutting would give 1.
    QTest::newRow("csv, a small exponent, rounded")
        << "csv" << csvHead + "1.5e-06,0x123,0,0,0,0,\n" << qint64(2) << qint64(0);
    // The half of 123456.5 us goes up to 123457, where rounding to the even neighbour would give
    // 123456.
    QTest::newRow("csv, seven decimals, rounded")
        << "csv" << csvHead + "1700000000.1234565,0x123,0,0,0,0,\n" << qint64(1700000000123457) << qint64(0);
    // The whole part is 0 and carries no sign as a number, yet the fraction has to be taken as
    // negative.
    QTest::newRow("csv, before the epoch") << "csv" << csvHead + "-0.25,0x123,0,0,0,0,\n" << qint64(-250000)
                                           << qint64(0);
}

// Reads one text and compares the time of its single frame.
void TextFormatsTest::times_ofEachNotation()
{
    QFETCH(QString, format);
    QFETCH(QByteArray, text);
    QFETCH(qint64, timeUs);
    QFETCH(qint64, slackUs);
    QBuffer device(&text);
    QVERIFY(device.open(QIODevice::ReadOnly));
    const std::unique_ptr<LogReader> reader = formatNamed(format)->reader(device);
    const QList<LogReader::Item> items = readAll(*reader);
    // Header lines that were understood yield no item, so a second item means that one of them was
    // unreadable.
    QCOMPARE(items.size(), 1);
    QCOMPARE(items[0].kind, LogReader::Item::Frame);
    QVERIFY2(qAbs(items[0].entry.frame.timeUs - timeUs) <= slackUs,
             qPrintable(QString::number(items[0].entry.frame.timeUs - timeUs)));
}

// Expected items stand in file order. Lines passed over on purpose leave no trace, but they count
// in the line numbers, which start at 1 with the header.
void TextFormatsTest::brokenInput_namedByLine_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("items"); // F and the ID of each frame, U and the line of each unreadable line

    // 4 MiB without a line break, several times the block in which lines are read.
    const QByteArray huge(4 << 20, 'Z');
    const QByteArray asc = "date Tue Nov 14 10:13:20.123 PM 2023\n"
                           "base hex  timestamps absolute\n"
                           "internal events logged\n"
                           "Begin Triggerblock Tue Nov 14 10:13:20.123 PM 2023\n"; // lines 1 to 4
    // Only 125 is a received data frame; the text after its data does no harm. The other lines are
    // known kinds and so are not reported as unreadable.
    QTest::newRow("asc, what is no frame passed over")
        << "asc"
        << asc + "   0.000000 Start of measurement\n"
                 "// version 9.0.0\n"
                 "   0.1 CAN 1 Status:chip status error active\n"
                 "   0.2 1  Statistic: D 0 R 0 XD 0 XR 0 E 0 O 0 B 0.00%\n"
                 "   0.3 1  ErrorFrame\n"
                 "   0.4 CANFD   1 Rx 123  1 0 8  8 11 22 33 44 55 66 77 88 0 0 1000 0 0 0 0 0\n"
                 "   0.5 1  J1939TP FEE3p        6    0  0   -   Rx   d 23 A0 0F\n"
                 "   0.6 1  124             TxRq d 1 00\n"
                 "   0.7 1  125             Rx   d 1 00  Length = 1 BitCount = 2 ID = 293\n"
                 "End TriggerBlock\n"
        << "F125";
    QTest::newRow("asc, garbage lines")
        << "asc" << asc + "hello world\n   0.1 1  123 Rx d 0\n\x01\x02\x03\n" << "U5 F123 U7";
    // Three bytes where eight are announced, then an end before the d, then one before the length.
    QTest::newRow("asc, truncated lines")
        << "asc" << asc + "   0.1 1  123  Rx   d 8 11 22 33\n   0.2 1  124  Rx\n   0.3 1  125  Rx d\n   0.4 1  126 Rx d 0\n"
        << "U5 U6 U7 F126";
    // In turn: a standard ID over 7FF, an extended one over 1FFFFFFF, nine bytes, channel 0, and a
    // byte over FF. 7FF is still within range.
    QTest::newRow("asc, out of range")
        << "asc" << asc + "0.1 1 800 Rx d 0\n0.1 1 20000000x Rx d 0\n0.1 1 123 Rx d 9 1 2 3 4 5 6 7 8 9\n"
                          "0.1 0 123 Rx d 0\n0.1 1 123 Rx d 1 100\n0.1 1 7FF Rx d 0\n"
        << "U5 U6 U7 U8 U9 F7FF";
    // The first time overflows 64 bits by itself. The second is exactly the largest qint64 in
    // microseconds and overflows only when the start date is added.
    QTest::newRow("asc, overflowing times")
        << "asc" << asc + "99999999999999999999.000000 1 123 Rx d 0\n9223372036854.775807 1 124 Rx d 0\n0.5 1 125 Rx d 0\n"
        << "U5 U6 F125";
    // Dates have four-digit years: a frame of the year 11500 could not be written back.
    QTest::newRow("asc, beyond the year 9999")
        << "asc" << asc + "300000000000.000000 1 123 Rx d 0\n200000000000.000000 1 124 Rx d 0\n" << "U5 F124";
    // A refused header line changes nothing for those after it: the frame is still read, with its
    // ID in hex.
    QTest::newRow("asc, unreadable header lines")
        << "asc" << QByteArray("date Tue Foo 14 10:13:20.123 PM 2023\nbase oct\nBegin Triggerblock Tue Nov 34 10:13:20 2023\n"
                               "0.1 1 123 Rx d 0\n")
        << "U1 U2 U3 F123";
    QTest::newRow("asc, a huge line is one line")
        << "asc" << asc + huge + "\n   0.1 1  123 Rx d 1 00 " + huge + "\n   0.2 1  124 Rx d 0\n" << "U5 F123 F124";
    QTest::newRow("asc, decimal base")
        << "asc" << QByteArray("0.1 1 123 Rx d 0\nbase dec  timestamps absolute\n0.1 1 291 Rx d 2 17 255\n"
                               "0.1 1 2047 Rx d 1 AB\n")
        << "F123 F123 U4";

    const QByteArray trc = ";$FILEVERSION=2.1\n;$STARTTIME=45244.5\n;$COLUMNS=N,O,T,B,I,d,R,L,D\n"; // lines 1 to 3
    QTest::newRow("trc, what is no frame passed over")
        << "trc"
        << trc + ";   a comment\n"
                 "      1         1.000 ST 1         - Rx -  4    00 00 00 08\n"
                 "      2         1.100 EC 1         - Rx -  2    00 80\n"
                 "      3         1.200 ER 1         - Rx -  5    00 00 00 00 00\n"
                 "      4         1.300 EV 1  user event text\n"
                 "      5         1.400 FD 1      0123 Rx -  9    00 00 00 00 00 00 00 00 00 00 00 00\n"
                 "      6         1.500 DT 1      0124 Rx -  1    00\n"
        << "F124";
    // XX is a type the reader does not know and is reported, unlike ST or EV above.
    QTest::newRow("trc, garbage lines")
        << "trc" << trc + "hello world\n      1         1.000 XX 1      0123 Rx -  0\n      2         1.500 DT 1      0124 Rx -  0\n"
        << "U4 U5 F124";
    // More bytes than announced are as unreadable as fewer, where an ASC line may carry text after
    // its data.
    QTest::newRow("trc, truncated lines")
        << "trc" << trc + "      1         1.000 DT 1      0123 Rx -  8    11 22 33\n      2         1.500 DT 1\n"
                          "      3         1.600 DT 1      0125 Rx -  1    11 22\n      4         1.700 DT 1      0126 Rx -  0\n"
        << "U4 U5 U6 F126";
    QTest::newRow("trc, out of range")
        << "trc" << trc + "1 1.0 DT 1 0800 Rx - 0\n2 1.0 DT 1 20000000 Rx - 0\n3 1.0 DT 0 0123 Rx - 0\n"
                          "4 1.0 DT 1 0123 Rx - 9 1 2 3 4 5 6 7 8 9\n5 1.0 DT 1 0123 Up - 0\n6 1.0 DT 1 07FF Rx - 0\n"
        << "U4 U5 U6 U7 U8 F7FF";
    // 9223372036854775 ms just fit in a qint64 of microseconds, but not with the start time added.
    QTest::newRow("trc, overflowing times")
        << "trc" << trc + "1 99999999999999999999.000 DT 1 0123 Rx - 0\n2 9223372036854775.000 DT 1 0124 Rx - 0\n"
                          "3 1.000 DT 1 0125 Rx - 0\n"
        << "U4 U5 F125";
    // The first offset is some 9500 years, which ends past 9999 when counted from 2023; the
    // second, some 6300 years, ends before it.
    QTest::newRow("trc, beyond the year 9999")
        << "trc" << trc + "1 300000000000000.000 DT 1 0123 Rx - 0\n2 200000000000000.000 DT 1 0124 Rx - 0\n"
        << "U4 F124";
    // These columns lack the ID, the length and the data and are refused as a whole; the frame is
    // then read in the usual order of version 2.1.
    QTest::newRow("trc, unreadable settings")
        << "trc" << QByteArray(";$FILEVERSION=2.1\n;$STARTTIME=99999999999.5\n;$COLUMNS=N,O,T,B,d\n1 1.0 DT 1 0123 Rx - 0\n")
        << "U2 U3 F123";
    // Until a known version is named even a well-formed frame line is unreadable, and 3.0 does not
    // count as one.
    QTest::newRow("trc, no version yet, then one of no reader, then one")
        << "trc"
        << QByteArray("1 1.0 DT 1 0123 Rx - 0\n;$FILEVERSION=3.0\n2 1.0 DT 1 0124 Rx - 0\n;$FILEVERSION=2.1\n"
                      "3 1.0 DT 1 0125 Rx - 0\n")
        << "U1 U2 U3 F125";
    QTest::newRow("trc, a huge line is one line")
        << "trc" << trc + huge + "\n      1         1.000 DT 1      0123 Rx -  0\n" << "U4 F123";
    QTest::newRow("trc, version 1.1")
        << "trc" << QByteArray(";$FILEVERSION=1.1\n;$STARTTIME=45244.5\n"
                    "     1)        10.0  Rx         0123  2  11 22 \n"
                    "     2)        10.3  Warng  FFFFFFFF  4  00 00 00 08  BUSHEAVY \n"
                    "     3)        12.5  Tx     1ABCDEF0  4  RTR\n"
                    "     4)        13.0  Rx         0123  8  11\n"
                    "     5)        13.0  Rx         0123  1  11  22\n"
                               "     6         14.0  Rx         0124  0\n")
        << "F123 F1ABCDEF0 U6 U7 U8";
    QTest::newRow("trc, version 2.0 columns")
        << "trc" << QByteArray(";$FILEVERSION=2.0\n;$STARTTIME=45244.5\n;$COLUMNS=N,O,T,I,d,l,D\n"
                    "      1     17535.400 DT 00000100 Tx 8  00 00 00 00 00 00 00 00\n"
                               "      2     17540.300 ST          Rx    00 00 00 08\n")
        << "F100";

    const QByteArray csv = "timestamp,arbitration_id,extended,remote,error,dlc,data\n";
    // The error flag decides before the ID is judged: 0x20000080 is beyond 29 bits, yet the line
    // is not reported.
    QTest::newRow("csv, error frames passed over")
        << "csv" << csv + "1700000000.5,0x20000080,1,0,1,8,AAAAAAAAAAA=\n1.5e-06,0x123,0,0,0,0,\n" << "F123";
    QTest::newRow("csv, garbage lines")
        << "csv" << csv + "hello world\n1.0,0x123,0,0,0,1,AA==\n1.0,0x124,no,0,0,0,\n1.0,0x125,0,0,0,2,!!!!\n"
                          "1.0,0x12G,0,0,0,0,\n1.0,0x126,0,0,0,0,\n"
        << "U2 F123 U4 U5 U6 F126";
    QTest::newRow("csv, truncated lines")
        << "csv" << csv + "1700000000.5,0x123,0,0\n1700000000.5,0x124,0,0,0,3,AQI=\n1700000000.5,0x125,0,0,0,0,\n"
        << "U2 U3 F125";
    QTest::newRow("csv, out of range")
        << "csv" << csv + "1.0,0x800,0,0,0,0,\n1.0,0x20000000,1,0,0,0,\n1.0,0x123,0,0,0,9,AQIDBAUGBwgJ\n1.0,0x7ff,0,0,0,0,\n"
        << "U2 U3 U4 F7FF";
    // 9223372036855 is the first whole second whose microseconds no longer fit in a qint64.
    QTest::newRow("csv, overflowing times")
        << "csv" << csv + "1e300,0x123,0,0,0,0,\n9223372036855,0x124,0,0,0,0,\n1700000000.5,0x125,0,0,0,0,\n"
        << "U2 U3 F125";
    QTest::newRow("csv, the last line without its line break")
        << "csv" << csv + "1.0,0x123,0,0,0,0,\r\n1.0,0x124,0,0,0,0," << "F123 F124";
    // Lines read in blocks of a MiB: many lines cross from one to the next.
    QByteArray lines = csv;
    // Some 1.9 million bytes in all, which is past the first MiB. The IDs run through 0 to 7FF
    // again and again, so a lost or doubled line shifts those after it.
    for (int k = 0; k < 100000; ++k)
        lines += "1.0,0x" + QByteArray::number(k % 0x800, 16) + ",0,0,0,0,\n";
    QTest::newRow("csv, lines across blocks") << "csv" << lines + "x\n1.0,0x7ff,0,0,0,0,\n"
                                              << [] {
                                                     QStringList items;
                                                     for (int k = 0; k < 100000; ++k)
                                                         items << QStringLiteral("F%1").arg(k % 0x800, 0, 16).toUpper();
                                                     return (items << "U100002" << "F7FF").join(QLatin1Char(' '));
                                                 }();
    QTest::newRow("csv, a huge line is one line")
        << "csv" << csv + huge + "\n1700000000.5,0x123,0,0,0,0,\n" << "U2 F123";
}

// Turns what the reader yields into one string such as "U5 F123", so that kind, order and number
// are compared at once.
void TextFormatsTest::brokenInput_namedByLine()
{
    QFETCH(QString, format);
    QFETCH(QByteArray, text);
    QFETCH(QString, items);
    QBuffer device(&text);
    QVERIFY(device.open(QIODevice::ReadOnly));
    const std::unique_ptr<LogReader> reader = formatNamed(format)->reader(device);
    // A second pass reads the same: what the header said is read again.
    for (int pass = 0; pass < 2; ++pass) {
        QStringList seen;
        // IDs are written without leading zeros: 00000100 gives F100.
        for (const LogReader::Item &item : readAll(*reader))
            seen << (item.kind == LogReader::Item::Frame
                         ? QStringLiteral("F%1").arg(item.entry.frame.id, 0, 16).toUpper()
                         : QStringLiteral("U%1").arg(item.lineNumber));
        QCOMPARE(seen.join(QLatin1Char(' ')), items);
        QVERIFY(reader->rewind());
    }
}

// No widgets are used, so the test gets an application object without a GUI and runs without a
// display.
QTEST_GUILESS_MAIN(TextFormatsTest)
#include "tst_textformats.moc"
