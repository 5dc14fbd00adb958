#include "capture/capture.h"
#include "protocol/canframe.h"
#include "session/arrivaltimes.h"
#include "session/hubsession.h"
#include "support/sessionfixture.h"

#include <QSerialPort>
#include <QTest>

// A frame is stamped with the arrival of its last byte: the looks at the
// port stamp what they saw, spread back over the bytes at the line's pace.
class ArrivalTimesTest : public QObject
{
    Q_OBJECT

private slots:
    void timeOf_spreadsALooksBytesAtTheLinesPace_data();
    void timeOf_spreadsALooksBytesAtTheLinesPace();
    void oneRead_framesKeepTheirOwnTimes();
    void backToBackAtLineRate_intervalsAreTheFramesLineTime();
};

using Stamps = QVector<ArrivalTimes::Stamp>;
Q_DECLARE_METATYPE(Stamps)

namespace {

constexpr double ByteUs = 100; // a round line for the table: 100 µs a byte
constexpr int LineRate = 115200; // baud

// A standard frame with 8 data bytes: 19 bytes, 1.65 ms at 115200 8N1.
QByteArray eightByteFrame(quint32 id)
{
    return encodeLinkFrame(makeCanFrame(id, false, false, hex("11 22 33 44 55 66 77 88")));
}

} // namespace

void ArrivalTimesTest::timeOf_spreadsALooksBytesAtTheLinesPace_data()
{
    QTest::addColumn<Stamps>("stamps");
    QTest::addColumn<qint64>("floorUs");
    QTest::addColumn<int>("index");
    QTest::addColumn<qint64>("timeUs");

    const Stamps one{{10, 5000}};
    QTest::newRow("the look's last byte") << one << qint64(0) << 9 << qint64(5000);
    QTest::newRow("a byte before it") << one << qint64(0) << 6 << qint64(4700);
    QTest::newRow("no earlier than the read before") << one << qint64(4500) << 0 << qint64(4500);
    const Stamps two{{10, 5000}, {20, 9000}};
    QTest::newRow("the second look's first byte") << two << qint64(0) << 10 << qint64(8100);
    // Bytes that piled up unseen came after the look before, not before it.
    const Stamps late{{10, 5000}, {100, 6000}};
    QTest::newRow("no earlier than the look before") << late << qint64(0) << 12 << qint64(5000);
    QTest::newRow("a byte beyond every look") << one << qint64(0) << 40 << qint64(5000);
}

void ArrivalTimesTest::timeOf_spreadsALooksBytesAtTheLinesPace()
{
    QFETCH(Stamps, stamps);
    QFETCH(qint64, floorUs);
    QFETCH(int, index);
    QFETCH(qint64, timeUs);
    QCOMPARE(ArrivalTimes(stamps, ByteUs, floorUs).timeOf(index), timeUs);
}

// One read of two looks: the recording's and the trace's frames take the
// times of their own bytes, not the read's.
void ArrivalTimesTest::oneRead_framesKeepTheirOwnTimes()
{
    HubSession session;
    Capture capture(session);
    QList<qint64> times;
    QObject::connect(&capture, &Capture::frameOnLine, [&times](const CanFrame &frame) { times << frame.timeUs; });
    const QByteArray read = eightByteFrame(1) + eightByteFrame(2) + eightByteFrame(3);
    const double byteUs = lineByteUs(LineRate, 1);
    const qint64 t0 = 1767175200000000;
    // The first look saw the first frame and a half; the second the rest, 10 ms later.
    session.processReceived(read, 0, t0, ArrivalTimes({{28, t0}, {57, t0 + 10000}}, byteUs, 0));
    QCOMPARE(times.size(), 3);
    QCOMPARE(times[0], t0 - qRound64(9 * byteUs));
    QCOMPARE(times[1], t0 + 10000 - qRound64(19 * byteUs));
    QCOMPARE(times[2], t0 + 10000);
    QCOMPARE(capture.trace().at(capture.trace().firstSerial() + 2).timeUs, t0 + 10000);
}

// Through a real port: frames back to back, as the hub passes them on at
// line rate, show the line's spacing in the trace, 1.65 ms, however the
// reads cut them.
void ArrivalTimesTest::backToBackAtLineRate_intervalsAreTheFramesLineTime()
{
    SessionFixture f;
    Capture capture(f.session);
    QVERIFY(!f.session.openPort({f.hub.slavePath(), LineRate, QSerialPort::OneStop}));
    constexpr int Frames = 20;
    QByteArray burst;
    for (int k = 0; k < Frames; ++k)
        burst += eightByteFrame(0x100);
    // No byte comes before the port opened: the line needs its time for the
    // burst, which the pseudo-terminal hands over at once.
    const qint64 burstMs = qRound64(double(burst.size()) * lineByteUs(LineRate, 1) / 1000);
    QTest::qWait(int(burstMs) + 20);
    f.hub.send(burst);
    QTRY_COMPARE(capture.trace().size(), Frames);
    const TraceStore &trace = capture.trace();
    const qint64 lineUs = qRound64(19 * lineByteUs(LineRate, 1)); // 1649 µs
    int spaced = 0;
    for (quint64 k = trace.firstSerial() + 1; k < trace.endSerial(); ++k) {
        const qint64 gap = trace.at(k).timeUs - trace.at(k - 1).timeUs;
        QVERIFY2(gap >= 0, qPrintable(QString::number(gap)));
        spaced += qAbs(gap - lineUs) <= 1 ? 1 : 0;
    }
    // A burst the system hands over in several looks has a seam where a
    // look saw bytes sooner than the line could carry them.
    QVERIFY2(spaced >= Frames - 3, qPrintable(QString::number(spaced)));
    QCOMPARE(qint64(trace.at(trace.endSerial() - 1).intervalUs), lineUs);
}

QTEST_GUILESS_MAIN(ArrivalTimesTest)
#include "tst_arrivaltimes.moc"
