#include "capture/capture.h"
#include "cli/slcanbridge.h"
#include "protocol/linkframe.h"
#include "support/fdline.h"
#include "support/sessionfixture.h"

#include <QSignalSpy>
#include <QTest>

#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace {

constexpr int WaitMs = 10000; // the machine these run on is shared
constexpr quint8 Targets = 0x05; // CAN0 and CAN2
constexpr int HubBaud = 9600;    // the fixture's port
constexpr int FastBaud = 115200;

// A link frame to the targets, from its payload after the target mask.
QByteArray toHub(const char *info, const char *idAndData)
{
    return makeFrame(Command::CanFrame, hex(info) + char(Targets) + hex(idAndData));
}

int answerCount(const QByteArray &answers)
{
    return int(answers.count('\r') + answers.count('\a'));
}

} // namespace

// A bridge on a session whose port is the pseudo-terminal hub, and its
// client, which has opened the channel.
struct Bridged
{
    explicit Bridged(int baud)
        : bridge(capture, Targets, baud)
    {
    }
    ~Bridged()
    {
        if (clientFd >= 0)
            ::close(clientFd);
    }

    SessionFixture f; // the port at 9600 baud
    Capture capture{f.session, Capture::Trace::NotKept};
    SlcanBridge bridge;
    int clientFd = -1;
    FdLine client;
};

// The slcan bridge driven directly, a pseudo-terminal client on one side and
// the session's pseudo-terminal hub on the other: what each line sends, and
// how much either direction may hold.
class SlcanTest : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { b.reset(); }

    void frameLine_sendsExactlyWhatItSays_data();
    void frameLine_sendsExactlyWhatItSays();
    void hubLineStalls_framesRefusedAndCounted();
    void clientStopsReading_getsNoStaleFrames();

private:
    // b, with the bridge told the line runs at `baud`.
    bool startBridge(int baud);

    std::unique_ptr<Bridged> b;
};

bool SlcanTest::startBridge(int baud)
{
    b = std::make_unique<Bridged>(baud);
    QString error;
    if (!b->f.hub.isValid() || !b->f.openPort() || !b->bridge.start(&error))
        return false;
    b->clientFd = ::open(b->bridge.path().toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (b->clientFd < 0)
        return false;
    b->client.setFd(b->clientFd);
    b->client.write("O\r");
    return b->client.waitFor(1, WaitMs) == "\r";
}

void SlcanTest::frameLine_sendsExactlyWhatItSays_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QByteArray>("sent"); // to the hub; nothing for a refused line

    const QByteArray refused("\a");
    QTest::newRow("standard") << QByteArray("t1232AABB") << QByteArray("z\r") << toHub("00", "01 23 aa bb");
    QTest::newRow("standard, no data") << QByteArray("t7FF0") << QByteArray("z\r") << toHub("00", "07 ff");
    QTest::newRow("extended, 8 bytes") << QByteArray("T1ABCDEF080102030405060708") << QByteArray("Z\r")
                                       << toHub("80", "1a bc de f0 01 02 03 04 05 06 07 08");
    QTest::newRow("small letters") << QByteArray("t12a2aabb") << QByteArray("z\r") << toHub("00", "01 2a aa bb");
    QTest::newRow("remote asking for 2") << QByteArray("r1232") << QByteArray("z\r") << toHub("40", "01 23 00 00");
    QTest::newRow("extended remote, highest ID") << QByteArray("R1FFFFFFF0") << QByteArray("Z\r")
                                                 << toHub("c0", "1f ff ff ff");
    QTest::newRow("a terminal's line feed before it") << QByteArray("\nt1232AABB") << QByteArray("z\r")
                                                      << toHub("00", "01 23 aa bb");

    QTest::newRow("data not hex") << QByteArray("t1232AXBB") << refused << QByteArray();
    QTest::newRow("0x before the ID") << QByteArray("t0x12AABB") << refused << QByteArray();
    QTest::newRow("a space before the ID") << QByteArray("t 232AABB") << refused << QByteArray();
    QTest::newRow("a space in the ID") << QByteArray("t12 2AABB") << refused << QByteArray();
    QTest::newRow("0x before an extended ID") << QByteArray("T0x0001232AABB") << refused << QByteArray();
    QTest::newRow("a sign before the ID") << QByteArray("t+232AABB") << refused << QByteArray();
    QTest::newRow("a space after it") << QByteArray("t1232AABB ") << refused << QByteArray();
    QTest::newRow("a space before it") << QByteArray(" t1232AABB") << refused << QByteArray();
    QTest::newRow("a line feed inside") << QByteArray("t123\n2AABB") << refused << QByteArray();
    QTest::newRow("standard ID out of range") << QByteArray("t8000") << refused << QByteArray();
    QTest::newRow("extended ID out of range") << QByteArray("T200000000") << refused << QByteArray();
    QTest::newRow("extended ID in 3 digits") << QByteArray("T1232AABB") << refused << QByteArray();
    QTest::newRow("length 9") << QByteArray("t1239112233445566778899") << refused << QByteArray();
    QTest::newRow("length in hex") << QByteArray("t123A11223344556677889900") << refused << QByteArray();
    QTest::newRow("more data than its length") << QByteArray("t1232AABBCC") << refused << QByteArray();
    QTest::newRow("less data than its length") << QByteArray("t1232AA") << refused << QByteArray();
    QTest::newRow("no length") << QByteArray("t123") << refused << QByteArray();
    QTest::newRow("remote with data") << QByteArray("r1232AABB") << refused << QByteArray();
}

// Each line is followed by a good one: what reaches the hub before that one
// is what the line sent.
void SlcanTest::frameLine_sendsExactlyWhatItSays()
{
    QFETCH(QByteArray, line);
    QFETCH(QByteArray, answer);
    QFETCH(QByteArray, sent);

    QVERIFY(startBridge(HubBaud));
    b->client.write(line + "\rt0010\r");
    const QByteArray answers = answer + "z\r";
    QCOMPARE(b->client.waitFor(int(answers.size()), WaitMs), answers);
    const QByteArray expected = sent + toHub("00", "00 01");
    QCOMPARE(b->f.hub.waitForWritten(int(expected.size()), WaitMs), expected);
    QCOMPARE(b->bridge.framesRefusedFromClient(), quint64(0));
}

// Nobody reads the hub's end: the port's queue stops at about a second of the
// line, every frame beyond is refused with a BEL and counted, and the frames
// taken reach the hub in order once it reads again.
void SlcanTest::hubLineStalls_framesRefusedAndCounted()
{
    constexpr int Chunks = 30;
    constexpr int LinesPerChunk = 100;
    QVERIFY(startBridge(HubBaud));
    QSignalSpy dropped(&b->bridge, &SlcanBridge::framesDropped);

    QByteArray answers;
    QList<QByteArray> linkFrames;
    for (int chunk = 0; chunk < Chunks; ++chunk) {
        QByteArray lines;
        for (int k = chunk * LinesPerChunk; k < (chunk + 1) * LinesPerChunk; ++k) {
            const QByteArray data = QByteArray::number(k, 16).rightJustified(16, '0');
            lines += "t" + QByteArray::number(k % 0x800, 16).rightJustified(3, '0') + "8" + data + "\r";
            CanFrame frame = makeCanFrame(quint32(k % 0x800), false, false, QByteArray::fromHex(data));
            frame.channels = Targets;
            linkFrames << encodeLinkFrame(frame);
        }
        b->client.write(lines);
        const int wanted = (chunk + 1) * LinesPerChunk;
        QTRY_VERIFY_WITH_TIMEOUT((answers += b->client.takeAll(), answerCount(answers) >= wanted), WaitMs);
        QCOMPARE(answerCount(answers), wanted);
        QVERIFY2(b->f.session.unwrittenBytes() <= b->bridge.hubQueueLimit() + TxFrameSize,
                 qPrintable(QString::number(b->f.session.unwrittenBytes())));
    }

    QByteArray expected;
    int refused = 0;
    int k = 0;
    for (int at = 0; at < answers.size(); ++k) {
        if (answers.at(at) == '\a') {
            ++refused;
            ++at;
            continue;
        }
        QCOMPARE(answers.mid(at, 2), QByteArray("z\r"));
        expected += linkFrames.at(k);
        at += 2;
    }
    QCOMPARE(k, Chunks * LinesPerChunk);
    QVERIFY(refused > 0);
    QCOMPARE(b->bridge.framesRefusedFromClient(), quint64(refused));
    QVERIFY(!dropped.isEmpty());
    QCOMPARE(dropped.last().at(1).value<quint64>(), quint64(refused));
    QCOMPARE(b->bridge.framesDroppedToClient(), quint64(0));
    QCOMPARE(b->f.hub.waitForWritten(int(expected.size()), WaitMs), expected);
}

// A client that stops reading: the frames for it stay within the bound, and
// when it reads again after more than a second it gets only frames that came
// since, none of the backlog; every frame of the backlog is counted.
void SlcanTest::clientStopsReading_getsNoStaleFrames()
{
    constexpr int Backlog = 3000;
    constexpr int Batch = 50;
    constexpr int Fresh = 5;
    QVERIFY(startBridge(FastBaud));
    QVERIFY(b->bridge.framesQueueLimit() < Backlog);
    QSignalSpy dropped(&b->bridge, &SlcanBridge::framesDropped);
    const auto hubFrame = [](int k) {
        return makeCanFrame(quint32(k % 0x800), false, false, QByteArray::number(k, 16).rightJustified(8, '0'));
    };

    for (int k = 0; k < Backlog; ++k) {
        b->capture.take(hubFrame(k));
        if (k % Batch == 0) {
            QCoreApplication::processEvents();
            QVERIFY2(b->bridge.framesQueuedToClient() <= b->bridge.framesQueueLimit(),
                     qPrintable(QString::number(b->bridge.framesQueuedToClient())));
        }
    }
    QVERIFY(b->bridge.framesDroppedToClient() > 0);
    // The backlog ages out, what the terminal holds of it as well.
    QTRY_COMPARE_WITH_TIMEOUT(b->bridge.framesDroppedToClient(), quint64(Backlog), WaitMs);
    QCOMPARE(dropped.last().at(0).value<quint64>(), quint64(Backlog));
    QCOMPARE(b->bridge.framesQueuedToClient(), 0);

    QByteArray expected;
    for (int k = Backlog; k < Backlog + Fresh; ++k) {
        b->capture.take(hubFrame(k));
        expected += slcanLine(hubFrame(k)) + '\r';
    }
    QCOMPARE(b->client.waitFor(int(expected.size()), WaitMs), expected);
    QCOMPARE(b->bridge.framesDroppedToClient(), quint64(Backlog));
}

QTEST_GUILESS_MAIN(SlcanTest)
#include "tst_slcan.moc"
