#include "capture/capture.h"
#include "cli/slcanbridge.h"
#include "protocol/linkframe.h"
#include "support/fdline.h"
#include "support/sessionfixture.h"

#include <QTest>

#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace {

constexpr int WaitMs = 10000; // the machine these run on is shared
constexpr quint8 Targets = 0x05; // CAN0 and CAN2

// A link frame to the targets, from its payload after the target mask.
QByteArray toHub(const char *info, const char *idAndData)
{
    return makeFrame(Command::CanFrame, hex(info) + char(Targets) + hex(idAndData));
}

} // namespace

// A bridge on a session whose port is the pseudo-terminal hub, and its
// client, which has opened the channel.
struct Bridged
{
    Bridged()
        : bridge(capture, Targets)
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
// the session's pseudo-terminal hub on the other: what each line sends.
class SlcanTest : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { b.reset(); }

    void frameLine_sendsExactlyWhatItSays_data();
    void frameLine_sendsExactlyWhatItSays();

private:
    // Sets up b.
    bool startBridge();

    std::unique_ptr<Bridged> b;
};

bool SlcanTest::startBridge()
{
    b = std::make_unique<Bridged>();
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

    QVERIFY(startBridge());
    b->client.write(line + "\rt0010\r");
    const QByteArray answers = answer + "z\r";
    QCOMPARE(b->client.waitFor(int(answers.size()), WaitMs), answers);
    const QByteArray expected = sent + toHub("00", "00 01");
    QCOMPARE(b->f.hub.waitForWritten(int(expected.size()), WaitMs), expected);
}

QTEST_GUILESS_MAIN(SlcanTest)
#include "tst_slcan.moc"
