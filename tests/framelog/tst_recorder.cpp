/*
 * Checks the way from link bytes to log text in separate steps: link frames and transparent chunks
 * are decoded to a CanFrame, turned into a LoggedFrame by loggedFrame(), and LoggedFrames built by
 * hand are written out as text lines. Two further tests check that the clock behind the time
 * stamps does not step back, and that FrameRecorder leaves whole lines behind when its file cannot
 * grow. The table tests come in pairs: Qt Test runs the function ending in _data first and then
 * the test once per row, so column names must match the names fetched.
 */
#include "capture/recorder.h"
#include "logformats/candump.h"
#include "session/wallclock.h"
#include "protocol/linkframe.h"
#include "support/sessionfixture.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/resource.h>

// The log line of one frame, and what a link frame or a transparent chunk
// holds as a CAN frame.
class RecorderTest : public QObject
{
    Q_OBJECT

private slots:
    void logLine_isCandumpText_data();
    void logLine_isCandumpText();
    void linkFrame_givesItsCanFrame_data();
    void linkFrame_givesItsCanFrame();
    void chunk_givesItsCanFrame_data();
    void chunk_givesItsCanFrame();
    void wallClock_neverGoesBack();
    void fullDisk_saysWhyAndKeepsWholeLines();
};

void RecorderTest::logLine_isCandumpText_data()
{
    QTest::addColumn<qint64>("timeUs");
    QTest::addColumn<int>("interface");
    QTest::addColumn<quint32>("id");
    QTest::addColumn<bool>("extended");
    QTest::addColumn<bool>("remote");
    QTest::addColumn<int>("remoteLength");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<bool>("received");
    QTest::addColumn<QByteArray>("line");

    // A negative interface number makes the test use ReceivedInterface, which prints as hub. The
    // others index InterfaceNames, where 0 to 4 give can0 to can4 and 5 gives uart.
    const int hub = -1;
    // The time is split at the microseconds: 1700000000123456 becomes 1700000000 seconds and
    // 123456.
    QTest::newRow("standard, 8 bytes, sent") << qint64(1700000000123456) << 0 << 0x123u << false << false << -1
                                             << hex("1122334455667788") << false
                                             << QByteArray("(1700000000.123456) can0 123#1122334455667788 T\n");
    // The fraction keeps its leading zeros, so one microsecond is .000001. Without them it would
    // read as a tenth of a second.
    QTest::newRow("standard, no data, received") << qint64(1700000000000001) << hub << 0x7FFu << false << false << -1
                                                 << QByteArray() << true << QByteArray("(1700000000.000001) hub 7FF# R\n");
    QTest::newRow("small ID padded to 3 digits") << qint64(5) << 4 << 0x1u << false << false << -1 << hex("0a")
                                                 << false << QByteArray("(0.000005) can4 001#0A T\n");
    QTest::newRow("extended, 8 digits, uppercase") << qint64(1000000) << hub << 0x1abcdefu << true << false << -1
                                                   << hex("abcdef") << true
                                                   << QByteArray("(1.000000) hub 01ABCDEF#ABCDEF R\n");
    // A remote frame carries no data in the log: the byte 11 given here must not show up, and the
    // length -1 leaves a bare R.
    QTest::newRow("remote without length") << qint64(2000000) << 2 << 0x7FFu << false << true << -1 << hex("11")
                                           << false << QByteArray("(2.000000) can2 7FF#R T\n");
    QTest::newRow("remote with length") << qint64(2000000) << hub << 0x12345678u << true << true << 4 << QByteArray()
                                        << true << QByteArray("(2.000000) hub 12345678#R4 R\n");
    QTest::newRow("UART channel") << qint64(999999) << 5 << 0x100u << false << false << -1 << hex("00ff")
                                  << false << QByteArray("(0.999999) uart 100#00FF T\n");
    // Bits above the ID width are masked off while the line is written: 0xFFFF & 0x7FF gives 7FF,
    // and in the next row 0xFFFFFFFF & 0x1FFFFFFF gives 1FFFFFFF.
    QTest::newRow("standard ID cut to 11 bits") << qint64(0) << 1 << 0xFFFFu << false << false << -1 << QByteArray()
                                                << false << QByteArray("(0.000000) can1 7FF# T\n");
    QTest::newRow("extended ID cut to 29 bits") << qint64(0) << 3 << 0xFFFFFFFFu << true << true << -1
                                                << QByteArray() << false << QByteArray("(0.000000) can3 1FFFFFFF#R T\n");
}

void RecorderTest::logLine_isCandumpText()
{
    QFETCH(qint64, timeUs);
    QFETCH(int, interface);
    QFETCH(quint32, id);
    QFETCH(bool, extended);
    QFETCH(bool, remote);
    QFETCH(int, remoteLength);
    QFETCH(QByteArray, data);
    QFETCH(bool, received);
    QFETCH(QByteArray, line);

    LoggedFrame frame;
    frame.timeUs = timeUs;
    frame.interface = interface < 0 ? ReceivedInterface : InterfaceNames[interface];
    frame.id = id;
    frame.extended = extended;
    frame.remote = remote;
    frame.remoteLength = remoteLength;
    // LoggedFrame holds a bare pointer into the fetched array, so data has to outlive each use of
    // frame.
    frame.data = reinterpret_cast<const quint8 *>(data.constData());
    frame.dataLength = data.size();
    frame.received = received;
    QCOMPARE(logLine(frame), line);

    // Appending keeps what the buffer held.
    QByteArray buffer("before\n");
    appendLogLine(buffer, frame);
    QCOMPARE(buffer, QByteArray("before\n") + line);
}

void RecorderTest::linkFrame_givesItsCanFrame_data()
{
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<quint32>("id");
    QTest::addColumn<bool>("extended");
    QTest::addColumn<bool>("remote");
    QTest::addColumn<int>("remoteLength");
    QTest::addColumn<QByteArray>("data");

    // In these written-out frames 0c is the payload length: two leading bytes, the ID and the
    // data, 2 + 2 + 8 = 12. The byte before the closing aa is the XOR of all bytes before it, here
    // b1, so changing any byte means working it out again.
    QTest::newRow("standard, 8 bytes") << hex("55 01 41 01 0c 00 03 01 23 11 22 33 44 55 66 77 88 b1 aa") << 0x123u
                                       << false << false << -1 << hex("1122334455667788");
    // Bit 0x80 in the first payload byte marks an extended frame, whose ID takes four bytes
    // instead of two. Bit 0x40 marks a remote frame, as in the next row, and c0 further down is
    // both.
    QTest::newRow("extended, 2 bytes") << hex("55 01 41 01 08 80 10 12 34 56 78 aa bb 95 aa") << 0x12345678u << true
                                       << false << -1 << hex("aabb");
    QTest::newRow("standard remote") << hex("55 01 41 01 04 40 04 07 ff ac aa") << 0x7FFu << false << true << -1
                                     << QByteArray();
    QTest::newRow("standard, no data") << makeFrame(Command::CanFrame, hex("00 00 01 23")) << 0x123u << false << false
                                       << -1 << QByteArray();
    // The three bytes after the ID are not data: a remote frame's trailing bytes are counted as
    // the length asked for. With none, as in the standard remote row, the length stays -1.
    QTest::newRow("extended remote asking for 3 bytes")
        << makeFrame(Command::CanFrame, hex("c0 00 1a bc de f0 00 00 00")) << 0x1abcdef0u << true << true << 3
        << QByteArray();
    // With one ID byte left after the two leading bytes, the ID is made from what is there, 0x07,
    // and the data is empty.
    QTest::newRow("payload too short for the ID") << makeFrame(Command::CanFrame, hex("00 00 07")) << 0x07u << false
                                                  << false << -1 << QByteArray();
}

void RecorderTest::linkFrame_givesItsCanFrame()
{
    QFETCH(QByteArray, frame);
    QFETCH(quint32, id);
    QFETCH(bool, extended);
    QFETCH(bool, remote);
    QFETCH(int, remoteLength);
    QFETCH(QByteArray, data);

    // Kept in a local because the logged frame refers to its data by pointer.
    const CanFrame decoded = decodeLinkFrame(frame);
    const LoggedFrame logged = loggedFrame(decoded);
    QCOMPARE(logged.id, id);
    QCOMPARE(logged.extended, extended);
    QCOMPARE(logged.remote, remote);
    QCOMPARE(logged.remoteLength, remoteLength);
    // The data of a remote frame is not compared, since its bytes have no meaning for the log.
    if (!remote)
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(logged.data), logged.dataLength), data);
}

void RecorderTest::chunk_givesItsCanFrame_data()
{
    QTest::addColumn<QByteArray>("chunk");
    QTest::addColumn<int>("offset");
    QTest::addColumn<bool>("lowByteFirst");
    QTest::addColumn<quint32>("id");
    QTest::addColumn<bool>("extended");

    // Low byte first, e0 ff reads as 0xFFE0, and shifted right by the offset 5 it is 0x7FF. With
    // the high byte first the same value is written ff e0, as in the row to the hub.
    QTest::newRow("standard from the hub, offset 5") << hex("e0 ff 01 02 03 04 05 06 07 08") << 5 << true << 0x7FFu
                                                     << false;
    // 0x1234 is wider than a standard ID and comes through whole: decoding does not mask it, the
    // line writer does.
    QTest::newRow("standard from the hub, offset 0") << hex("34 12 01 02 03 04 05 06 07 08") << 0 << true << 0x1234u
                                                     << false;
    QTest::newRow("standard to the hub, offset 5") << hex("ff e0 01 02 03 04 05 06 07 08") << 5 << false << 0x7FFu
                                                   << false;
    // No frame type is passed to decodeChunk(). The 10-byte chunks are expected as standard, 2 ID
    // bytes and 8 data bytes, and the 12-byte ones as extended with 4 ID bytes. Here 0x00000008 >>
    // 3 gives 1.
    QTest::newRow("extended, offset 3") << hex("00 00 00 08 01 02 03 04 05 06 07 08") << 3 << false << 0x1u << true;
    // The byte order flag has no effect on an extended ID: 12 34 56 78 stays 0x12345678 although
    // lowByteFirst is set.
    QTest::newRow("extended from the hub: most significant byte first") << hex("12 34 56 78 01 02 03 04 05 06 07 08")
                                                                        << 0 << true << 0x12345678u << true;
}

void RecorderTest::chunk_givesItsCanFrame()
{
    QFETCH(QByteArray, chunk);
    QFETCH(int, offset);
    QFETCH(bool, lowByteFirst);
    QFETCH(quint32, id);
    QFETCH(bool, extended);

    const CanFrame decoded = decodeChunk(chunk, offset, lowByteFirst);
    const LoggedFrame logged = loggedFrame(decoded);
    QCOMPARE(logged.id, id);
    QCOMPARE(logged.extended, extended);
    QCOMPARE(logged.remote, false);
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(logged.data), logged.dataLength), hex("0102030405060708"));
}

void RecorderTest::wallClock_neverGoesBack()
{
    qint64 last = wallClockMicros();
    // The start of 2020 in UTC, in microseconds. A clock counting from boot, or in milliseconds,
    // would fall below it.
    const qint64 epoch2020 = 1577836800LL * 1000000;
    QVERIFY(last > epoch2020);
    for (int i = 0; i < 10000; ++i) {
        const qint64 now = wallClockMicros();
        // Equal readings are allowed, since two calls can fall within the same microsecond.
        QVERIFY(now >= last);
        last = now;
    }
}

// A disk that fills up takes part of a write without an error; a file size
// limit stands in for it here.
void RecorderTest::fullDisk_saysWhyAndKeepsWholeLines()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("full.log"));
    // A line of this frame takes about 47 bytes, so the first 40 lines (about 1900 bytes) fit and
    // all 240 (about 11300) do not. The limit falls inside the second batch.
    constexpr rlim_t LimitBytes = 4000;
    rlimit before{};
    QVERIFY(getrlimit(RLIMIT_FSIZE, &before) == 0);
    // A soft limit cannot be set above the hard one, so the test could not set its own value.
    if (before.rlim_max != RLIM_INFINITY && before.rlim_max < LimitBytes)
        QSKIP("the file size limit is lower than the test's");
    // SIGXFSZ ends the process by default. Once it is ignored, the write past the limit returns an
    // error the recorder can report.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = before;
    // Lowering just the soft limit lets an ordinary process raise it again afterwards.
    limited.rlim_cur = LimitBytes;

    FrameRecorder recorder;
    QSignalSpy failed(&recorder, &FrameRecorder::failed);
    QString reason;
    QVERIFY(recorder.start(path, &reason));
    const CanFrame frame = decodeLinkFrame(makeFrame(Command::CanFrame, hex("00 00 01 23 11 22 33 44 55 66 77 88")));
    for (int k = 0; k < 40; ++k)
        recorder.record(frame);
    QTRY_VERIFY(recorder.framesWritten() == 40); // the once-a-second write
    // No event loop runs between these calls and stop(), so the timed write cannot take them and
    // stop() has to.
    for (int k = 0; k < 200; ++k)
        recorder.record(frame);
    QVERIFY(setrlimit(RLIMIT_FSIZE, &limited) == 0);
    // The result is checked later: a failing QVERIFY returns at once and would leave the limit and
    // the signal handler changed for the whole process.
    const bool stopped = recorder.stop();
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, previousHandler);

    QVERIFY(!stopped);
    QCOMPARE(failed.count(), 1);
    QCOMPARE(failed.first().first().toString(), QStringLiteral("File too large"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray written = file.readAll();
    QVERIFY(written.endsWith('\n'));
    // The part of the second batch that did fit is taken back as well, leaving the 40 lines of the
    // last complete write.
    QCOMPARE(written.count('\n'), 40);
}

// The recorder's timer needs an event loop but no windows, so a core application is enough.
QTEST_GUILESS_MAIN(RecorderTest)
#include "tst_recorder.moc"
