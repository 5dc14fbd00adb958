/*
 * Plays short candump logs through LogReplay into a session with a test hub at its other end, and
 * checks which bytes arrive, in which order and at what time. A test writes its log to a temporary
 * file, opens it, starts the replay and then lets the event loop run, since the frames are sent
 * from there. Tests about time replace the clock and the write queue with two fields of the test
 * class, so a schedule of 53 seconds is stepped through without waiting for it. The others run on
 * the real clock and the port's own queue. Parsing of single log lines is checked apart from any
 * replay.
 */
#include "capture/logreplay.h"
#include "logformats/candump.h"
#include "support/sessiontestcase.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

constexpr qint64 Second = 1000000; // microseconds

// The bytes expected on the line for a data frame. In `targets` bit k stands for CAN channel k,
// and an ID above the standard range makes the frame extended.
QByteArray frameBytes(quint32 id, quint8 targets, const char *data)
{
    CanFrame frame = makeCanFrame(id, id > StandardIdMask, false, hex(data));
    frame.channels = targets;
    return encodeLinkFrame(frame);
}

} // namespace

Q_DECLARE_METATYPE(std::optional<LogEntry>)

// Logs played back to the hub: what goes on the line, in which order, and
// when by the clock.
class ReplayTest : public SessionTestCase
{
    Q_OBJECT

private slots:
    void logLine_data();
    void logLine();
    void routes_interfacesToChannels();
    void schedule_keepsTheLogsTimeOnTheClock_data();
    void schedule_keepsTheLogsTimeOnTheClock();
    void busyLine_framesWaitInOrderNoneSkipped();
    void pause_movesTheScheduleByThePause();
    void loop_startsAgainAtTheEnd();
    void end_onceTheLastFrameLeftThePort();
    void notALog_isRefused();

private:
    void prepare() override;
    QString writeLog(const QByteArray &text);
    std::unique_ptr<QTemporaryDir> dir;
    qint64 now = 0;    // the fake clock
    qint64 queue = 0;  // the fake write queue
    // The lambdas read the fields at each call, so a test moves time or fills the queue by
    // assigning to them. Call this before start(), or the first frame is timed by the real clock.
    void useFakes(LogReplay &replay)
    {
        replay.setClock([this] { return now; });
        replay.setQueueProbe([this] { return queue; });
    }
    // Runs the event loop long enough for the replay to look at the clock.
    void advanceTo(qint64 us)
    {
        // The time is set before the wait, so whatever the replay does during the wait already
        // sees it.
        now = us;
        // This is real time. It has to be longer than the replay leaves between two looks at the
        // clock, or a check that a frame has not gone out yet would pass merely because nothing
        // had looked.
        QTest::qWait(120);
    }
};

void ReplayTest::prepare()
{
    dir = std::make_unique<QTemporaryDir>();
    // Far from the times in the logs, which begin at 1 s or 10 s, so a replay that compared log
    // times with the clock directly would not keep the schedule.
    now = 1000 * Second;
    queue = 0;
}

// Gives an empty path when the file cannot be written. The name is fixed, so a second call in the
// same test overwrites the first log.
QString ReplayTest::writeLog(const QByteArray &text)
{
    const QString path = dir->filePath(QStringLiteral("replay.log"));
    // The file closes as the function returns, which flushes it, so the whole text is there for
    // open() to read.
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        return QString();
    return path;
}

// Refused lines carry empty values in the remaining columns, which are not compared. There is no
// column for the time, so these rows show only whether a time is accepted.
void ReplayTest::logLine_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<bool>("good");
    QTest::addColumn<QByteArray>("interface");
    QTest::addColumn<quint32>("id");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<bool>("remote");

    QTest::newRow("the recorder's") << QByteArray("(1700000000.123456) can0 123#1122334455667788 T") << true
                                    << QByteArray("can0") << 0x123u << hex("1122334455667788") << false;
    // Eight digits make an extended ID, and the line end may still be attached.
    QTest::newRow("candump -L") << QByteArray("(1700000000.000001) vcan0 12345678#AABB\n") << true
                                << QByteArray("vcan0") << 0x12345678u << hex("aabb") << false;
    // A remote frame carries no data; the length it asks for is kept as that many zero bytes.
    QTest::newRow("remote asking for 4") << QByteArray("(1.000000) hub 7FF#R4 R") << true << QByteArray("hub") << 0x7FFu
                                         << QByteArray(4, '\0') << true;
    QTest::newRow("no data") << QByteArray("(1.000000) can1 001# T") << true << QByteArray("can1") << 0x1u
                             << QByteArray() << false;
    // Three digits, but above 7FF, the highest standard ID.
    QTest::newRow("standard ID out of range") << QByteArray("(1.000000) can0 800#11") << false << QByteArray() << 0u
                                              << QByteArray() << false;
    QTest::newRow("nine data bytes") << QByteArray("(1.000000) can0 123#112233445566778899") << false << QByteArray()
                                     << 0u << QByteArray() << false;
    QTest::newRow("odd digits") << QByteArray("(1.000000) can0 123#112") << false << QByteArray() << 0u << QByteArray()
                                << false;
    QTest::newRow("no time") << QByteArray("can0 123#11") << false << QByteArray() << 0u << QByteArray() << false;
    QTest::newRow("a time of fewer decimals") << QByteArray("(1.5) can0 123#11") << true << QByteArray("can0")
                                              << 0x123u << hex("11") << false;
    // In microseconds this is 9.3e18, more than the roughly 9.22e18 a qint64 holds, so it must be
    // refused and not wrap round.
    QTest::newRow("a time beyond microseconds") << QByteArray("(9300000000000.000000) can0 123#11") << false
                                                << QByteArray() << 0u << QByteArray() << false;
    QTest::newRow("a time before the epoch") << QByteArray("(-1.000000) can0 123#11") << false << QByteArray() << 0u
                                             << QByteArray() << false;
    QTest::newRow("a word") << QByteArray("hello") << false << QByteArray() << 0u << QByteArray() << false;
}

void ReplayTest::logLine()
{
    QFETCH(QByteArray, line);
    QFETCH(bool, good);
    QFETCH(QByteArray, interface);
    QFETCH(quint32, id);
    QFETCH(QByteArray, data);
    QFETCH(bool, remote);

    const std::optional<LogEntry> entry = parseLogLine(line);
    QCOMPARE(entry.has_value(), good);
    // A refused line has no entry to look into.
    if (!good)
        return;
    QCOMPARE(entry->interface, interface);
    QCOMPARE(entry->frame.id, id);
    QCOMPARE(entry->frame.data, data);
    QCOMPARE(entry->frame.remote, remote);
}

void ReplayTest::routes_interfacesToChannels()
{
    // All six share one time, so their order on the line can come only from their order in the
    // file.
    const QString path = writeLog("(1.000000) can0 100#01 T\n(1.000000) can3 101#02 T\n(1.000000) uart 102#03 T\n"
                                  "(1.000000) hub 103#04 R\n(1.000000) vcan0 104#05\n(1.000000) can1 105#06 T\n");
    ReplayOptions options;
    options.speed = 0;
    // A route replaces the channel the name stands for: can1 goes to channels 3 and 4 (0x08 +
    // 0x10) and not to channel 1. vcan0 names no channel of the hub and goes where its route says,
    // to channel 2.
    options.routes.insert("can1", 0x18);
    options.routes.insert("vcan0", 0x04);
    LogReplay replay(f->session, options);
    QString error;
    QVERIFY(replay.open(path, &error));
    // The total is known once the log is open, before anything is sent.
    QCOMPARE(replay.framesTotal(), quint64(6));
    replay.start();
    QTRY_VERIFY(!replay.isRunning());
    // Without a route, can0 and can3 keep their own bits, uart gets no CAN target at all, and hub
    // goes to channel 0.
    QByteArray expected = frameBytes(0x100, 0x01, "01") + frameBytes(0x101, 0x08, "02") + frameBytes(0x102, 0x00, "03")
        + frameBytes(0x103, 0x01, "04") + frameBytes(0x104, 0x04, "05") + frameBytes(0x105, 0x18, "06");
    QCOMPARE(f->hub.waitForWritten(int(expected.size())), expected);
    // Each is logged as sent, as a frame sent by hand is.
    QCOMPARE(f->frames.size(), 6);
    QVERIFY(!f->frames.first().isReceived());
    QCOMPARE(f->frames.first().link, frameBytes(0x100, 0x01, "01"));
}

void ReplayTest::schedule_keepsTheLogsTimeOnTheClock_data()
{
    QTest::addColumn<double>("speed");
    QTest::addColumn<qint64>("maxPauseUs");
    QTest::addColumn<QList<qint64>>("dueUs"); // of each frame, from the start

    // The log: frames at 0, 0.1 s, 0.3 s and 5.3 s.
    QTest::newRow("as recorded") << 1.0 << qint64(0) << QList<qint64>{0, 100000, 300000, 5300000};
    // Times are divided by the speed: 5300000 / 2 = 2650000.
    QTest::newRow("twice as fast") << 2.0 << qint64(0) << QList<qint64>{0, 50000, 150000, 2650000};
    QTest::newRow("a tenth as fast") << 0.1 << qint64(0) << QList<qint64>{0, 1000000, 3000000, 53000000};
    // Only the 5 s gap before the last frame is above the limit and becomes 1 s: 300000 + 1000000
    // = 1300000. In the rows above a limit of 0 leaves that gap whole.
    QTest::newRow("pauses cut to a second") << 1.0 << qint64(Second) << QList<qint64>{0, 100000, 300000, 1300000};
}

// Against a fake clock: no frame goes out before its time, and each goes out
// once its time has come.
void ReplayTest::schedule_keepsTheLogsTimeOnTheClock()
{
    QFETCH(double, speed);
    QFETCH(qint64, maxPauseUs);
    QFETCH(QList<qint64>, dueUs);

    const QString path = writeLog("(10.000000) can0 001#01 T\n(10.100000) can0 002#02 T\n(10.300000) can0 003#03 T\n"
                                  "(15.300000) can0 004#04 T\n");
    ReplayOptions options;
    options.speed = speed;
    options.maxPauseUs = maxPauseUs;
    LogReplay replay(f->session, options);
    useFakes(replay);
    QString error;
    QVERIFY(replay.open(path, &error));
    // The fake clock stands still between here and start(), so the due times count from exactly
    // this value.
    const qint64 start = now;
    replay.start();
    for (int k = 0; k < dueUs.size(); ++k) {
        // The first frame is due at once and has no earlier moment to check. For the others the
        // clock stops one microsecond short, where the count must still be k.
        if (k > 0) {
            advanceTo(start + dueUs[k] - 1);
            QCOMPARE(replay.framesSent(), quint64(k)); // not before its time
        }
        // No fixed wait is needed here, as QTRY_COMPARE runs the event loop until the frame has
        // gone out or its timeout ends.
        now = start + dueUs[k];
        QTRY_COMPARE(replay.framesSent(), quint64(k + 1));
    }
    QTRY_VERIFY(!replay.isRunning());
}

void ReplayTest::busyLine_framesWaitInOrderNoneSkipped()
{
    const QString path = writeLog("(1.000000) can0 001#01 T\n(1.010000) can0 002#02 T\n(1.020000) can0 003#03 T\n");
    LogReplay replay(f->session, ReplayOptions());
    useFakes(replay);
    // Must watch before start(), or an early signal would not be counted.
    QSignalSpy overloaded(&replay, &LogReplay::lineOverloaded);
    QString error;
    QVERIFY(replay.open(path, &error));
    // Set before start() because the first frame is due immediately.
    queue = 1000; // the line is busy from the first frame on
    replay.start();
    // The frames are due at 0, 10 and 20 ms, so after a second all three are late and just the
    // queue holds them back.
    advanceTo(now + Second);
    QCOMPARE(replay.framesSent(), quint64(0));
    queue = 0;
    QTRY_VERIFY(!replay.isRunning());
    // A second late frame says it no more.
    QCOMPARE(overloaded.count(), 1);
    // The whole log in its order: lateness must neither drop a frame nor let a later one pass.
    const QByteArray expected = frameBytes(1, 1, "01") + frameBytes(2, 1, "02") + frameBytes(3, 1, "03");
    QCOMPARE(f->hub.waitForWritten(int(expected.size())), expected);
}

void ReplayTest::pause_movesTheScheduleByThePause()
{
    const QString path = writeLog("(1.000000) can0 001#01 T\n(2.000000) can0 002#02 T\n");
    LogReplay replay(f->session, ReplayOptions());
    useFakes(replay);
    QString error;
    QVERIFY(replay.open(path, &error));
    const qint64 start = now;
    replay.start();
    QTRY_COMPARE(replay.framesSent(), quint64(1));
    // Half of the second between the two frames has passed, so half a second must be left after
    // the pause.
    advanceTo(start + Second / 2);
    replay.pause();
    advanceTo(start + 3 * Second); // past the second frame's time, while paused
    QCOMPARE(replay.framesSent(), quint64(1));
    replay.resume();
    // Resumed at 3 s with 0.5 s left, the second frame is due at 3.5 s; this is one microsecond
    // before.
    advanceTo(start + 3 * Second + Second / 2 - 1);
    QCOMPARE(replay.framesSent(), quint64(1));
    now = start + 3 * Second + Second / 2;
    QTRY_COMPARE(replay.framesSent(), quint64(2));
}

void ReplayTest::loop_startsAgainAtTheEnd()
{
    const QString path = writeLog("(1.000000) can0 001#01 T\n(1.000100) can2 002#02 T\n");
    ReplayOptions options;
    options.speed = 0;
    options.loop = true;
    LogReplay replay(f->session, options);
    QString error;
    QVERIFY(replay.open(path, &error));
    replay.start();
    // Five frames are two passes of two and the start of a third, so the log has begun again
    // twice. The count goes on across passes.
    QTRY_VERIFY(replay.framesSent() >= 5);
    // A looping replay does not end by itself. After stop() it must count as ended at once,
    // without another turn of the event loop.
    replay.stop();
    QVERIFY(!replay.isRunning());
    const QByteArray pass = frameBytes(1, 0x01, "01") + frameBytes(2, 0x04, "02");
    // Compares two passes, since how many more frames went out before the stop is not fixed.
    QCOMPARE(f->hub.waitForWritten(int(pass.size()) * 2), pass + pass);
}

// Frames sent close together wait in the port's queue; the replay is done
// when they have left it, not when the last one joined it.
void ReplayTest::end_onceTheLastFrameLeftThePort()
{
    const QString path = writeLog("(1.000000) can0 001#01 T\n(1.000000) can0 002#02 T\n"
                                  "(1.000000) can0 003#03 T\n(1.000000) can0 004#04 T\n");
    ReplayOptions options;
    options.speed = 0;
    LogReplay replay(f->session, options);
    QString error;
    QVERIFY(replay.open(path, &error));
    // No queue has this size, so if finished never comes the comparison below fails instead of
    // finding a 0.
    qint64 queuedAtEnd = -1;
    // Reads the queue while the signal is being handled; by the time the test looks again, bytes
    // still waiting could have left.
    connect(&replay, &LogReplay::finished, this, [&] { queuedAtEnd = f->session.unwrittenBytes(); });
    replay.start();
    QTRY_VERIFY(!replay.isRunning());
    QCOMPARE(queuedAtEnd, qint64(0));
    const QByteArray expected =
        frameBytes(1, 1, "01") + frameBytes(2, 1, "02") + frameBytes(3, 1, "03") + frameBytes(4, 1, "04");
    QCOMPARE(f->hub.waitForWritten(int(expected.size())), expected);
}

void ReplayTest::notALog_isRefused()
{
    ReplayOptions options;
    LogReplay replay(f->session, options);
    // Bad lines are reported during open(), so the spy has to exist before it.
    QSignalSpy bad(&replay, &LogReplay::badLine);
    QString error;
    // A file without a single frame is refused as a whole, with a reason, besides the report for
    // each of its two lines.
    QVERIFY(!replay.open(writeLog("hello\nworld\n"), &error));
    QCOMPARE(bad.count(), 2);
    QVERIFY(!error.isEmpty());

    // One bad line among good ones is named and skipped.
    LogReplay mixed(f->session, options);
    QSignalSpy named(&mixed, &LogReplay::badLine);
    QVERIFY(mixed.open(writeLog("(1.000000) can0 001#01 T\nnot a line\n(1.000000) can0 002#02 T\n"), &error));
    QCOMPARE(named.count(), 1);
    // Line numbers count from 1, so the bad line in the middle is number 2.
    QCOMPARE(named.first().first().toInt(), 2);
    // The skipped line does not count towards the total.
    QCOMPARE(mixed.framesTotal(), quint64(2));
}

QTEST_GUILESS_MAIN(ReplayTest)
#include "tst_replay.moc"
