/*
 * Runs the socketcand server against a simulated hub and checks it from outside, over real TCP
 * connections. Served ties the parts together: the session opens the hub's port, a capture is
 * built on the session and the server on the capture, while RawClient and PythonClient connect to
 * the server's port. A fresh set is made for each test, and tests that need other options call
 * start() again before they connect. The server and RawClient share the test's event loop, so
 * results are polled with the QTRY macros, which keep that loop turning.
 */
#include "capture/capture.h"
#include "server/socketcandline.h"
#include "server/socketcandserver.h"
#include "session/hubsession.h"
#include "sim/hubwire.h"
#include "sim/simulatedhub.h"

#include <QProcess>
#include <QSerialPort>
#include <QTcpSocket>
#include <QUdpSocket>
#include <QTest>

#include <QElapsedTimer>

#include <algorithm>
#include <memory>

namespace {

constexpr int WaitMs = 10000; // the machine these run on is shared
constexpr int LineRate = 115200;

// The frame as python-can's client prints it: ID#DATA.
QByteArray printed(const CanFrame &frame)
{
    // The id is written in hex without leading zeros: id 0x123 with the bytes 11 22 gives
    // "123#1122".
    return QByteArray::number(frame.id, 16).toUpper() + '#' + frame.data.toHex().toUpper();
}

// What "发送数据" writes for the frame to the channels.
QByteArray linkFrameTo(quint32 id, bool extended, const QByteArray &data, quint8 channels)
{
    CanFrame frame = makeCanFrame(id, extended, false, data);
    frame.channels = channels;
    return encodeLinkFrame(frame);
}

} // namespace

// The server on a session whose port is the simulated hub's.
struct Served
{
    SimulatedHub hub; // first, so that the session lets go of the line first
    HubSession session;
    Capture capture{session, Capture::Trace::NotKept};
    // Declared last and so destroyed first, while the capture it was built on still exists.
    std::unique_ptr<SocketcandServer> server;

    bool start(SocketcandOptions options)
    {
        // openPort gives a value that tests true when it fails, so the branch is the failure path.
        if (session.openPort({hub.slavePath(), LineRate, QSerialPort::OneStop}))
            return false;
        // The port really taken is known only after the start; clients ask server->port() for it.
        options.port = 0; // any free one
        server = std::make_unique<SocketcandServer>(capture, options);
        QString error;
        return server->start(&error);
    }
};

// A client of the test's own that reads every message whole, however the
// reads cut them.
class RawClient
{
public:
    explicit RawClient(quint16 port)
    {
        QObject::connect(&socket, &QTcpSocket::readyRead, &socket, [this] {
            // While reading is paused the signal is ignored and the bytes stay where they are,
            // until resumeReading() fetches them.
            if (reading)
                take();
        });
        socket.connectToHost(QHostAddress::LocalHost, port);
    }
    void say(const QByteArray &bytes) { socket.write(bytes); }
    // Stops taking what comes, and has the system hold as little as it may.
    void stopReading()
    {
        reading = false;
        // With room for one byte, Qt stops draining the connection. The system's receive buffer
        // then fills, TCP holds the sender back, and the backlog grows on the server's side, which
        // is what the cut-off tests need.
        socket.setReadBufferSize(1);
    }
    void resumeReading()
    {
        reading = true;
        // Zero means no limit. take() is then called by hand, because the signal for bytes that
        // had already arrived was ignored and need not come again.
        socket.setReadBufferSize(0);
        take();
    }
    // Matches by prefix, so "< frame" counts frames whatever their content, while a complete
    // message counts just its exact likes.
    int count(const QByteArray &prefix) const
    {
        return int(std::count_if(messages.begin(), messages.end(), [&](const QByteArray &m) { return m.startsWith(prefix); }));
    }

    QTcpSocket socket;
    QList<QByteArray> messages;

private:
    // Moves the complete messages from buffer to messages and keeps an unfinished tail for the
    // next read. From "x< hi >< ec" it takes "< hi >" (begin 1, end 6, at 7), finds no '>' for the
    // second '<' and leaves "< ec". Text in front of a '<' is dropped once a message behind it is
    // complete.
    void take()
    {
        buffer += socket.readAll();
        int at = 0;
        for (;;) {
            const int begin = int(buffer.indexOf('<', at));
            // A missing '<' is sorted out first, because indexOf reads a negative start as counted
            // from the end of the buffer.
            const int end = begin < 0 ? -1 : int(buffer.indexOf('>', begin));
            if (end < 0)
                break;
            messages.append(buffer.mid(begin, end + 1 - begin));
            at = end + 1;
        }
        buffer.remove(0, at);
    }

    QByteArray buffer;
    bool reading = true;
};

// python-can's socketcand client as a process, one command a line.
class PythonClient
{
public:
    PythonClient(quint16 port, const char *bus)
    {
        // The script's errors go straight to the test's own error output; only its standard output
        // is kept for lines().
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // CANHUB_PYTHON and CLIENT_SCRIPT must be macros that expand to string literals, as
        // QStringLiteral accepts nothing else. start() does not wait for the script, so tests wait
        // for its "ready" line before giving commands.
        process.start(QStringLiteral(CANHUB_PYTHON),
                      {QStringLiteral(CLIENT_SCRIPT), QStringLiteral("127.0.0.1"), QString::number(port),
                       QLatin1String(bus)});
    }
    // Asks the script to end by itself and kills it only if it is still running after WaitMs, so
    // that no process outlives its test.
    ~PythonClient()
    {
        process.write("quit\n");
        if (!process.waitForFinished(WaitMs))
            process.kill();
    }
    void command(const QByteArray &line) { process.write(line + '\n'); }
    // The lines printed so far, taking what has come.
    QList<QByteArray> lines()
    {
        // canReadLine holds back a line that has only partly arrived. The result is the whole
        // history and not just the new lines, so a test can poll it and use fixed indexes.
        while (process.canReadLine())
            printedLines.append(process.readLine().trimmed());
        return printedLines;
    }

    QProcess process;

private:
    QList<QByteArray> printedLines;
};

// The socketcand server on the simulated hub: python-can's client as it is,
// the protocol's errors, its cyclic sends, and clients that do not read.
class SocketcandTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    // Qt Test calls this after each test function and data row, also after a failed one, so the
    // port and the server never carry over.
    void cleanup() { s.reset(); }

    void pythonCan_framesBothWaysByteForByte();
    void add_repeatsOnItsPeriod_updateAndDeleteTakeIt();
    void badMessage_answeredWithError_data();
    void badMessage_answeredWithError();
    void misbehavingClient_closedOthersServed_data();
    void misbehavingClient_closedOthersServed();
    void clientStopsReading_cutOffWhileOtherGetsEveryFrame();
    void clientReadsNoAnswers_cutOff();
    void controlMode_statisticsCountTheBus();
    void allowList_takesOnlyItsSubnets_data();
    void allowList_takesOnlyItsSubnets();
    void beacon_namesTheServerAndEveryBus();

private:
    // A client that has opened `bus`, and switched to raw mode if asked.
    std::unique_ptr<RawClient> opened(const QByteArray &bus, bool raw);
    bool start(const SocketcandOptions &options = SocketcandOptions());

    std::unique_ptr<Served> s;
};

void SocketcandTest::init()
{
    QVERIFY(start());
}

bool SocketcandTest::start(const SocketcandOptions &options)
{
    // The new set is complete before the assignment destroys the old one, so for a moment both
    // exist. They do not collide, as each has its own hub and the server takes any free port.
    s = std::make_unique<Served>();
    return s->start(options);
}

std::unique_ptr<RawClient> SocketcandTest::opened(const QByteArray &bus, bool raw)
{
    auto client = std::make_unique<RawClient>(s->server->port());
    const QList<QByteArray> greeting{"< hi >"};
    // On failure the QTRY macros run a bare return, which does not compile in a function that
    // returns a value; the lambda gives them a void one. It also means that a failure here does
    // not stop opened(), although the test is already marked as failed.
    [&] { QTRY_COMPARE_WITH_TIMEOUT(client->messages, greeting, WaitMs); }();
    client->say("< open " + bus + " >");
    // The client now holds the greeting and the answer to open, and in raw mode one answer more.
    // Tests count on these 2 or 3 messages when they index into the list.
    [&] { QTRY_COMPARE_WITH_TIMEOUT(client->messages.size(), 2, WaitMs); }();
    if (raw) {
        client->say("< rawmode >");
        [&] { QTRY_COMPARE_WITH_TIMEOUT(client->messages.size(), 3, WaitMs); }();
    }
    return client;
}

void SocketcandTest::pythonCan_framesBothWaysByteForByte()
{
    PythonClient a(s->server->port(), "can0");
    PythonClient b(s->server->port(), "can0");
    const QList<QByteArray> ready{"ready"};
    QTRY_COMPARE_WITH_TIMEOUT(a.lines(), ready, WaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(b.lines(), ready, WaitMs);

    // Frames apart in time, as python-can 4.1 loses one that a read cuts.
    SimulatedHub::Traffic traffic;
    traffic.framesPerSecond = 20;
    traffic.count = 3;
    // Taken before the traffic starts, so that the expected frames can be computed from their
    // numbers. At 20 frames per second they come 50 ms apart.
    const quint32 first = s->hub.nextTrafficNumber();
    s->hub.setTraffic(traffic);
    QList<QByteArray> expected = ready;
    for (quint32 n = first; n < first + 3; ++n)
        expected.append(printed(trafficFrame(n, false, false, traffic.dataLength)));
    a.command("recv 3");
    b.command("recv 3");
    QTRY_COMPARE_WITH_TIMEOUT(a.lines(), expected, WaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(b.lines(), expected, WaitMs);

    // Each client's frame goes to CAN0 as "发送数据" sends it, and to the other.
    b.command("recv 1");
    a.command("send 123#1122");
    // Index 4 follows "ready" and the three traffic frames. For a that place holds "sent", so the
    // frame it receives next is at index 5.
    QTRY_COMPARE_WITH_TIMEOUT(b.lines().value(4), QByteArray("123#1122"), WaitMs);
    a.command("recv 1");
    b.command("send 12345678#AABBCCDD");
    QTRY_COMPARE_WITH_TIMEOUT(a.lines().value(5), QByteArray("12345678#AABBCCDD"), WaitMs);
    // The whole list is compared, so the hub must have got these two frames in this order and
    // nothing else. 0x01 is the channels value expected for can0.
    const QList<QByteArray> toHub{linkFrameTo(0x123, false, "\x11\x22", 0x01),
                                  linkFrameTo(0x12345678, true, "\xaa\xbb\xcc\xdd", 0x01)};
    QTRY_COMPARE_WITH_TIMEOUT(s->hub.receivedFrames(), toHub, WaitMs);
    QCOMPARE(a.lines().value(4), QByteArray("sent"));
}

void SocketcandTest::add_repeatsOnItsPeriod_updateAndDeleteTakeIt()
{
    auto client = opened("can2", false);
    // Filters on the data as well as the id, so after the update the frames with the old content
    // are not counted for the new one.
    const auto sentToCan2 = [this](const QByteArray &data) {
        int n = 0;
        for (const SimulatedHub::Transmission &t : s->hub.transmissions())
            n += t.channel == 2 && t.frame.id == 0x321 && t.frame.data == data;
        return n;
    };
    QElapsedTimer clock;
    clock.start();
    client->say("< add 0 20000 321 2 AB CD >");
    QTRY_VERIFY_WITH_TIMEOUT(sentToCan2("\xab\xcd") >= 5, WaitMs);
    // Five frames have four gaps between them, hence at least 80 ms. The clock starts before the
    // job is added, so the time measured can only be too long, never too short.
    QVERIFY2(clock.elapsed() >= 4 * 20, "five frames of a 20 ms job came sooner than four periods");

    client->say("< update 321 1 EE >");
    QTRY_VERIFY_WITH_TIMEOUT(sentToCan2("\xee") >= 2, WaitMs);

    // Once deleted, none of it follows the frames of a later job on the line.
    client->say("< delete 321 >< add 0 20000 322 0 >");
    const auto sentOf322 = [this] {
        // Kept in a local so that begin and end belong to the same list.
        const QList<SimulatedHub::Transmission> sent = s->hub.transmissions();
        return std::count_if(sent.begin(), sent.end(), [](const SimulatedHub::Transmission &t) { return t.frame.id == 0x322; });
    };
    // Three frames span two periods of 20 ms, time enough for a job of the same period to show
    // itself if it were still running.
    QTRY_VERIFY_WITH_TIMEOUT(sentOf322() >= 3, WaitMs);
    bool after322 = false;
    for (const SimulatedHub::Transmission &t : s->hub.transmissions()) {
        after322 = after322 || t.frame.id == 0x322;
        QVERIFY2(!(after322 && t.frame.id == 0x321), "the deleted job still sent");
    }
    QCOMPARE(client->count("< error"), 0);
}

void SocketcandTest::badMessage_answeredWithError_data()
{
    QTest::addColumn<QByteArray>("bus"); // empty: none opened
    QTest::addColumn<bool>("raw");
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<QByteArray>("answer");

    QTest::newRow("send before open") << QByteArray() << false << QByteArray("< send 123 0 >")
                                      << QByteArray("< error not in this mode >");
    QTest::newRow("unknown command") << QByteArray("can0") << false << QByteArray("< frobnicate >")
                                     << QByteArray("< error unknown command >");
    QTest::newRow("text outside <>") << QByteArray("can0") << false << QByteArray("hello")
                                     << QByteArray("< error not a message >");
    // The length says 2 but only one data byte follows.
    QTest::newRow("bad frame") << QByteArray("can1") << true << QByteArray("< send 123 2 11 >")
                               << QByteArray("< error length and data differ >");
    QTest::newRow("add in raw mode") << QByteArray("can1") << true << QByteArray("< add 0 1000 123 0 >")
                                     << QByteArray("< error not in this mode >");
    QTest::newRow("statistics outside control mode") << QByteArray("can0") << false
                                                     << QByteArray("< statistics 1000 >")
                                                     << QByteArray("< error not in this mode >");
    QTest::newRow("open twice") << QByteArray("can0") << false << QByteArray("< open can1 >")
                                << QByteArray("< error not in this mode >");
    QTest::newRow("update of no job") << QByteArray("can3") << false << QByteArray("< update 321 0 >")
                                      << QByteArray("< error no such job >");
    QTest::newRow("delete of no job") << QByteArray("can3") << false << QByteArray("< delete 321 >")
                                      << QByteArray("< error no such job >");
    // With twice LongestClientLine digits the limit is passed long before the closing bracket. One
    // error is expected for the whole of it, and the echo behind it must still be recognised.
    QTest::newRow("line without end") << QByteArray("can4") << false
                                      << QByteArray("< send " + QByteArray(2 * LongestClientLine, '1') + " >")
                                      << QByteArray("< error line too long >");
}

// Each gets its answer, sends nothing, and the client is served on: an echo
// after it is answered.
void SocketcandTest::badMessage_answeredWithError()
{
    QFETCH(QByteArray, bus);
    QFETCH(bool, raw);
    QFETCH(QByteArray, message);
    QFETCH(QByteArray, answer);

    std::unique_ptr<RawClient> client;
    if (bus.isEmpty()) {
        client = std::make_unique<RawClient>(s->server->port());
        QTRY_COMPARE_WITH_TIMEOUT(client->messages.size(), 1, WaitMs);
    } else {
        client = opened(bus, raw);
    }
    // One, two or three messages, depending on whether a bus was opened and raw mode entered, so
    // the answers are found relative to this count.
    const int before = int(client->messages.size());
    // Sent in one write, so the echo also marks the end: once it is answered the bad message has
    // been dealt with, and the hub's list can be checked without a further wait.
    client->say(message + " < echo >");
    QTRY_COMPARE_WITH_TIMEOUT(client->messages.size(), before + 2, WaitMs);
    QCOMPARE(client->messages.at(before), answer);
    QCOMPARE(client->messages.at(before + 1), QByteArray("< echo >"));
    QVERIFY(s->hub.receivedFrames().isEmpty());
}

void SocketcandTest::misbehavingClient_closedOthersServed_data()
{
    QTest::addColumn<QByteArray>("messages");
    QTest::addColumn<QByteArray>("reason");

    QTest::newRow("errors in a row") << QByteArray("< x >").repeated(8) << QByteArray("wrote 8 errors in a row");
    QTest::newRow("bus it does not serve") << QByteArray("< open can5 >")
                                           << QByteArray("asked for a bus it does not serve");
}

void SocketcandTest::misbehavingClient_closedOthersServed()
{
    QFETCH(QByteArray, messages);
    QFETCH(QByteArray, reason);

    auto good = opened("can0", true);
    RawClient bad(s->server->port());
    QTRY_COMPARE_WITH_TIMEOUT(bad.messages.size(), 1, WaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(s->server->clientCount(), 2, WaitMs);
    bad.say(messages);
    // Waits for the connection to end first, as only then is the last message sure to be the final
    // one.
    QTRY_COMPARE_WITH_TIMEOUT(bad.socket.state(), QAbstractSocket::UnconnectedState, WaitMs);
    QCOMPARE(bad.messages.last(), "< error disconnected: " + reason + " >");
    QTRY_COMPARE_WITH_TIMEOUT(s->server->clientCount(), 1, WaitMs);

    good->say("< echo >");
    QTRY_COMPARE_WITH_TIMEOUT(good->messages.last(), QByteArray("< echo >"), WaitMs);
}

// The stalled client holds its frames in the system's buffers and then in
// the server's queue, until the queue's bound cuts it off; it is told why
// once it reads again. The other reads every frame, in order.
void SocketcandTest::clientStopsReading_cutOffWhileOtherGetsEveryFrame()
{
    constexpr int QueueFrames = 500;
    constexpr int Bursts = 40;
    constexpr int BurstFrames = 500;
    SocketcandOptions options;
    options.queueFrames = QueueFrames;
    // Replaces the server that init() started, so it has to come before the clients connect.
    QVERIFY(start(options));
    auto reader = opened("can0", true);
    auto stalled = opened("can1", true);
    stalled->stopReading();
    // The stalled client reads again only when the server reports the cut-off. Reading sooner
    // would empty its backlog and the bound might never be reached.
    connect(s->server.get(), &SocketcandServer::clientEvent, this,
            [&stalled](const QString &event) {
                if (event.contains(QLatin1String("cut off")))
                    stalled->resumeReading();
            });

    const quint32 first = s->hub.nextTrafficNumber();
    for (int burst = 0; burst < Bursts; ++burst) {
        s->hub.sendFrames(BurstFrames);
        // Waiting for each burst keeps the reader at most 500 frames behind, so the bound meant
        // for the stalled client does not hit this one. In all, 40 bursts of 500 make 20000
        // frames.
        QTRY_COMPARE_WITH_TIMEOUT(reader->count("< frame"), (burst + 1) * BurstFrames, WaitMs);
    }
    for (int k = 0; k < Bursts * BurstFrames; ++k) {
        CanFrame frame = trafficFrame(first + quint32(k), false, false, 8);
        const QByteArray shown = reader->messages.at(3 + k); // after the greeting and two answers
        // Checks the id at the front and the data at the back; what the server writes between them
        // is left open.
        QVERIFY2(shown.startsWith("< frame " + canIdText(frame.id, false) + ' ')
                     && shown.endsWith(' ' + frame.data.toHex().toUpper() + " >"),
                 shown.constData());
    }

    QTRY_COMPARE_WITH_TIMEOUT(s->server->clientCount(), 1, WaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(stalled->socket.state(), QAbstractSocket::UnconnectedState, WaitMs);
    QCOMPARE(stalled->messages.last(), QByteArray("< error disconnected: left 500 frames unread >"));
    QVERIFY(stalled->count("< frame") < Bursts * BurstFrames);
}

// Answers pile up like frames: a client that asks and does not read is cut
// off too, and told so once it reads.
void SocketcandTest::clientReadsNoAnswers_cutOff()
{
    constexpr int Echoes = 400000; // 3.2 MB of answers
    auto client = opened("can0", false);
    client->stopReading();
    connect(s->server.get(), &SocketcandServer::clientEvent, this, [&client](const QString &event) {
        if (event.contains(QLatin1String("cut off")))
            client->resumeReading();
    });
    client->say(QByteArray("< echo >").repeated(Echoes));
    QTRY_COMPARE_WITH_TIMEOUT(client->socket.state(), QAbstractSocket::UnconnectedState, WaitMs);
    // The server runs with its default bound here, so only the start of the reason is compared and
    // not the number.
    QVERIFY2(client->messages.last().startsWith("< error disconnected: left "), client->messages.last().constData());
    QVERIFY(client->count("< echo >") < Echoes);
    QCOMPARE(s->server->clientCount(), 0);
}

// Frames the hub passed on and frames sent to the bus's channel, in data
// bytes and frames, as the bus's interface counts them.
void SocketcandTest::controlMode_statisticsCountTheBus()
{
    auto control = opened("can2", false);
    auto sender = opened("can2", true);
    control->say("< controlmode >< statistics 100 >");
    // A report of zeros must come first, which shows that the counters start empty before traffic
    // is made.
    QTRY_VERIFY_WITH_TIMEOUT(control->count("< stat 0 0 0 0 >") >= 1, WaitMs);
    s->hub.sendFrames(3);
    sender->say("< send 321 2 1 2 >");
    // Three frames of 8 bytes from the hub give 24 and 3, the one sent with 2 bytes gives 2 and 1.
    // Polling the last message lets reports with partial counts pass by.
    QTRY_COMPARE_WITH_TIMEOUT(control->messages.last(), QByteArray("< stat 24 3 2 1 >"), WaitMs);
    QCOMPARE(control->count("< frame"), 0);
    QCOMPARE(control->count("< error"), 0);
}

void SocketcandTest::allowList_takesOnlyItsSubnets_data()
{
    QTest::addColumn<QString>("allowed");
    QTest::addColumn<QByteArray>("greeting");

    QTest::newRow("loopback's subnet") << QStringLiteral("127.0.0.0/8") << QByteArray("< hi >");
    QTest::newRow("loopback itself") << QStringLiteral("127.0.0.1") << QByteArray("< hi >");
    QTest::newRow("another subnet") << QStringLiteral("10.0.0.0/8") << QByteArray("< error not allowed >");
}

void SocketcandTest::allowList_takesOnlyItsSubnets()
{
    QFETCH(QString, allowed);
    QFETCH(QByteArray, greeting);

    SocketcandOptions options;
    // The result is dereferenced unchecked, so each row must hold text that parseSubnet accepts.
    options.allowed.append(*parseSubnet(allowed));
    QVERIFY(start(options));
    RawClient client(s->server->port());
    // value(0) gives an empty array until the first message arrives, where at(0) would fail on the
    // empty list.
    QTRY_COMPARE_WITH_TIMEOUT(client.messages.value(0), greeting, WaitMs);
    if (greeting.startsWith("< error"))
        QTRY_COMPARE_WITH_TIMEOUT(client.socket.state(), QAbstractSocket::UnconnectedState, WaitMs);
}

// On loopback the beacon goes to this machine alone, here to the test's port.
void SocketcandTest::beacon_namesTheServerAndEveryBus()
{
    QUdpSocket listener;
    // Bound before the server starts, so that the free port it got can be passed on as beaconPort
    // and the first beacon finds a listener.
    QVERIFY(listener.bind(QHostAddress(QHostAddress::LocalHost), 0));
    SocketcandOptions options;
    options.beacon = true;
    options.beaconPort = listener.localPort();
    QVERIFY(start(options));
    QTRY_VERIFY_WITH_TIMEOUT(listener.hasPendingDatagrams(), WaitMs);
    // Sized from the waiting datagram, because readDatagram throws away what does not fit.
    QByteArray beacon(int(listener.pendingDatagramSize()), '\0');
    listener.readDatagram(beacon.data(), beacon.size());
    const QByteArray url = "<URL>can://127.0.0.1:" + QByteArray::number(s->server->port()) + "</URL>";
    QVERIFY2(beacon.startsWith("<CANBeacon name=\"") && beacon.contains(url)
                 && beacon.endsWith("<Bus name=\"can0\"/><Bus name=\"can1\"/><Bus name=\"can2\"/>"
                                    "<Bus name=\"can3\"/><Bus name=\"can4\"/></CANBeacon>"),
             beacon.constData());
}

// No widgets are used, so a QCoreApplication is enough and the test runs without a display.
QTEST_GUILESS_MAIN(SocketcandTest)
#include "tst_socketcand.moc"
