/*
 * Drives a HubSession with received bytes and sent frames, and checks what the Capture attached to
 * it passes to the trace, the recording and the frameOnLine signal. The last test loads DBC files
 * through the same class. Files are written to temporary directories, and a signal spy stands in
 * for the consumers a window would bring.
 */
#include "capture/capture.h"
#include "logformats/candump.h"
#include "protocol/linkframe.h"
#include "session/hubsession.h"
#include "support/sessionfixture.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// What the frame stream of a session feeds, without any window: the trace,
// the recording, the DBC files and every other consumer.
class CaptureTest : public QObject
{
    Q_OBJECT

private slots:
    void frames_reachTraceRecordingAndConsumersAlike();
    void traceNotKept_framesStillPassOn();
    void dbc_loadsWithoutAWindowOrSaysWhere();
};

namespace {

// The payload begins with the ID in four bytes, followed by the data: "00 00 01 23 11 22" is the
// frame 123#1122.
QByteArray received(const char *payload)
{
    return makeFrame(Command::CanFrame, hex(payload));
}

// The check byte is the last but one. Flipping its bits gives a different value whatever it was,
// and frame is a copy, so the caller's stays intact.
QByteArray withWrongCheckByte(QByteArray frame)
{
    frame[frame.size() - 2] = char(frame.at(frame.size() - 2) ^ 0xFF);
    return frame;
}

QList<QByteArray> fileLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // The newline that ends the last line yields one more, empty entry. A file that cannot be
    // opened gives an empty list, which the size check then catches.
    return file.readAll().split('\n');
}

} // namespace

// Damaged frames are the trace's alone: a recording and a consumer take
// only what the bus carried intact.
void CaptureTest::frames_reachTraceRecordingAndConsumersAlike()
{
    HubSession session;
    // Declared after the session it refers to, so it is destroyed before it.
    Capture capture(session);
    QSignalSpy consumer(&capture, &Capture::frameOnLine);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("capture.log"));
    QString reason;
    QVERIFY2(capture.startRecording(path, &reason), qPrintable(reason));

    // Both frames come in one call, so the damaged one follows directly behind the intact one.
    session.processReceived(received("00 00 01 23 11 22") + withWrongCheckByte(received("00 00 04 56 33")));
    CanFrame sent = makeCanFrame(0x7FF, false, false, hex("aa"));
    session.sendCanFrameTo(sent, 0x05); // CAN0 and CAN2
    // Recording stops before the file is read back below.
    QVERIFY(capture.stopRecording());

    // The intact frame, the damaged one and the sent one; a frame sent to two channels is one
    // trace record.
    QCOMPARE(capture.trace().size(), 3);
    QVERIFY(!capture.trace().at(capture.trace().firstSerial()).has(TraceRecord::Damaged));
    QVERIFY(capture.trace().at(capture.trace().firstSerial() + 1).has(TraceRecord::Damaged));
    QCOMPARE(consumer.size(), 2);
    QCOMPARE(consumer.at(0).at(0).value<CanFrame>().id, 0x123u);
    QCOMPARE(consumer.at(1).at(0).value<CanFrame>().id, 0x7FFu);
    QCOMPARE(capture.framesReceived(), 2u); // the frame log numbers damaged frames too
    QCOMPARE(capture.framesSent(), 1u);

    const QList<QByteArray> lines = fileLines(path);
    // Here the sent frame counts once for each channel: one line received and two sent, then the
    // empty entry.
    QCOMPARE(lines.size(), 4); // the last one empty
    QVERIFY2(lines[0].endsWith(" hub 123#1122 R"), lines[0].constData());
    QVERIFY2(lines[1].endsWith(" can0 7FF#AA T"), lines[1].constData());
    QVERIFY2(lines[2].endsWith(" can2 7FF#AA T"), lines[2].constData());
    QCOMPARE(capture.recorder().framesWritten(), 3u);
}

void CaptureTest::traceNotKept_framesStillPassOn()
{
    HubSession session;
    Capture capture(session, Capture::Trace::NotKept);
    QSignalSpy consumer(&capture, &Capture::frameOnLine);
    session.processReceived(received("00 00 01 23 11 22"));
    QCOMPARE(consumer.size(), 1);
    QCOMPARE(capture.trace().size(), 0);
}

void CaptureTest::dbc_loadsWithoutAWindowOrSaysWhere()
{
    HubSession session;
    Capture capture(session);
    QSignalSpy aboutToChange(&capture, &Capture::dbcAboutToChange);
    QSignalSpy changed(&capture, &Capture::dbcChanged);
    QTemporaryDir dir;
    // The file is closed when the lambda returns, so its text is on disk before loadDbc() opens
    // it. A failed write returns an empty path.
    const auto write = [&dir](const char *name, const QByteArray &text) {
        QFile file(dir.filePath(QLatin1String(name)));
        return file.open(QIODevice::WriteOnly) && file.write(text) == text.size() ? file.fileName() : QString();
    };
    const QByteArray engine = "BO_ 291 Engine: 8 ECU\n SG_ Speed : 0|16@1+ (0.1,0) [0|6553.5] \"km/h\" Dash\n";
    QString reason;
    QVERIFY2(capture.loadDbc(write("engine.dbc", engine), &reason), qPrintable(reason));
    QCOMPARE(capture.dbc().messages().size(), 1);
    QCOMPARE(capture.dbc().fileNames(), QStringList{QStringLiteral("engine.dbc")});
    QCOMPARE(aboutToChange.size(), 1);
    QCOMPARE(changed.size(), 1);

    // The colon after the message name is missing. The load fails naming file and line, the
    // database loaded before stays, and dbcChanged is not emitted again.
    QVERIFY(!capture.loadDbc(write("broken.dbc", "BO_ 292 Body 8 ECU\n"), &reason));
    QVERIFY2(reason.startsWith(QStringLiteral("broken.dbc 第1行")), qPrintable(reason));
    QCOMPARE(capture.dbc().messages().size(), 1);
    QCOMPARE(changed.size(), 1);
}

QTEST_GUILESS_MAIN(CaptureTest)
#include "tst_capture.moc"
