/*
 * Drives the simulated hub from the far end of its pseudo-terminal and compares the bytes it
 * sends, its signals and its stored state with what the protocol calls for. A fresh hub and PcSide
 * are made for each test; both run in this thread, so the hub answers while a wait runs the event
 * loop. Expected frames come partly from makeFrame() and partly as written-out bytes, which pin
 * the format independently. Further tests cover the command line options, the engine traffic as
 * read with the demo DBC, and the program itself as a separate process.
 */
#include "pcside.h"

#include "dbc/dbcdecode.h"
#include "protocol/linkframe.h"
#include "sim/hubwire.h"
#include "sim/simoptions.h"
#include "sim/simulatedhub.h"

#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include <memory>

// Lets Faults be the type of a test data column and be fetched from it.
Q_DECLARE_METATYPE(SimulatedHub::Faults)

namespace {

// fromHex() skips characters that are not hex digits, so the spaces between bytes do no harm.
QByteArray bytes(const char *hexText)
{
    return QByteArray::fromHex(hexText);
}

QByteArray request(quint8 command, const char *payload = "")
{
    return makeFrame(command, bytes(payload));
}

QByteArray answer(quint8 command, const char *payload = "")
{
    return makeFrame(command, bytes(payload));
}

// The hub confirms a setting by sending its payload back with this flag; answers to queries are
// built without it.
QByteArray echoOf(quint8 command, const char *payload)
{
    return makeFrame(command, bytes(payload), ResetAckFlag);
}

// The size is passed because a frame is binary and may contain null bytes.
const QByteArray VersionRequest(reinterpret_cast<const char *>(versionFrame), sizeof versionFrame);
// Written out in full. The byte before the closing aa is the XOR of all bytes before it, the
// leading 55 included: here de.
const QByteArray ResetRequest = bytes("55 01 d1 01 09 53 59 53 5f 52 45 53 45 54 de aa");
// The ASCII text SYS_RESET. The hub resets only when it is complete.
const char *const ResetPayload = "53 59 53 5f 52 45 53 45 54";
// Channel 0, rate code 08, and at the end the check interval, high byte first: 03 e8 is 1000.
const char *const Can0Settings = "00 08 22 82 03 e8";

// The link frames of traffic numbers first to first + n - 1, back to back, as the hub should send
// them on the given channel.
QByteArray trafficStream(quint32 first, int n, bool extended, bool remote, int dataLength, quint8 channel)
{
    QByteArray out;
    for (int i = 0; i < n; ++i)
        out += canFrameMessage(trafficFrame(first + quint32(i), extended, remote, dataLength), channel);
    return out;
}

} // namespace

// The simulated hub seen from the PC's end of its pseudo-terminal.
class SimulatedHubTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void command_isAnswered_data();
    void command_isAnswered();
    void stream_yieldsEveryRequest_data();
    void stream_yieldsEveryRequest();

    void fault_shapesReplies_data();
    void fault_shapesReplies();
    void noReplies_commandsStillTakeEffect();

    void traffic_arrivesAtItsRate_data();
    void traffic_arrivesAtItsRate();
    void sendFrames_passesAllAtOnce();
    void transparent_trafficAsRawChunks_data();
    void transparent_trafficAsRawChunks();
    void transparent_takesRawAndLinkFrames_data();
    void transparent_takesRawAndLinkFrames();
    void canFrame_routedBackToPc_data();
    void canFrame_routedBackToPc();

    void closedLine_losesOutputAndServesAgain();
    void options_setTheHub();
    void engineTraffic_drivesAsTheDemoDbcReadsIt();
    void options_rejectBadValues_data();
    void options_rejectBadValues();
    void program_servesThePortItPrints();

private:
    // Writes bytes in pieces, each taken by the hub before the next.
    void writeInPieces(const QByteArray &stream, int pieceSize);

    // Declared before pc so that, if cleanup() did not run, the PC's end would still be destroyed
    // first.
    std::unique_ptr<SimulatedHub> hub;
    std::unique_ptr<PcSide> pc;
};

// The hub comes first because PcSide needs the path of its slave side. Rebuilding both for each
// data row keeps settings, counters and recorded frames from carrying over.
void SimulatedHubTest::init()
{
    hub = std::make_unique<SimulatedHub>();
    QVERIFY2(hub->isValid(), qPrintable(hub->errorString()));
    pc = std::make_unique<PcSide>(hub->slavePath());
    QVERIFY(pc->isOpen());
}

// Closes the PC's end before the hub goes, the reverse of init().
void SimulatedHubTest::cleanup()
{
    pc.reset();
    hub.reset();
}

// A size of 0 writes everything at once without waiting. Otherwise each piece waits until the hub
// has counted it, so pieces can't merge on the way. Ten bytes in fours wait for totals of 4, 8 and
// 10 above the count at the start.
void SimulatedHubTest::writeInPieces(const QByteArray &stream, int pieceSize)
{
    if (pieceSize <= 0) {
        pc->write(stream);
        return;
    }
    const int before = hub->receivedBytes().size();
    for (int from = 0; from < stream.size(); from += pieceSize) {
        pc->write(stream.mid(from, pieceSize));
        QTRY_COMPARE(hub->receivedBytes().size(), before + qMin(from + pieceSize, stream.size()));
    }
}

// Several requests may stand in one row; their replies are expected in the same order. An answer
// to 0x32 repeats the channel and its settings and adds the bus state: 01 where it is normal, 03
// in the row that sets 3. An empty expectation means that the hub stays silent.
void SimulatedHubTest::command_isAnswered_data()
{
    QTest::addColumn<QByteArray>("requests");
    QTest::addColumn<QByteArray>("expected");
    QTest::addColumn<quint8>("busState");
    QTest::addColumn<bool>("negativeEcho");

    const quint8 normal = SimulatedHub::NormalBusState;
    QTest::newRow("version") << VersionRequest << bytes("55 01 c2 01 04 56 31 2e 30 ea aa") << normal << false;
    QTest::newRow("channel settings echoed") << request(0x31, Can0Settings) << echoOf(0x31, Can0Settings)
                                             << normal << false;
    QTest::newRow("settings read back")
        << request(0x31, "02 07 21 01 00 64") + request(0x32, "02")
        << echoOf(0x31, "02 07 21 01 00 64") + answer(0x32, "02 07 21 01 00 64 01") << normal << false;
    // CAN1 is set after CAN0, yet reading CAN0 must still give its own values.
    QTest::newRow("channels kept apart")
        << request(0x31, Can0Settings) + request(0x31, "01 03 01 83 00 15") + request(0x32, "00")
        << echoOf(0x31, Can0Settings) + echoOf(0x31, "01 03 01 83 00 15") + answer(0x32, "00 08 22 82 03 e8 01")
        << normal << false;
    QTest::newRow("unset UART reads zero") << request(0x32, "05") << answer(0x32, "05 00 00 00 00 00 01") << normal
                                           << false;
    QTest::newRow("bus state") << request(0x32, "04") << answer(0x32, "04 00 00 00 00 00 03") << quint8(3) << false;
    QTest::newRow("transparent defaults") << request(0x52) << answer(0x52, "00 00 00") << normal << false;
    // The first byte, 00, leaves transparent mode off while the other two are stored; 80 in its
    // place would switch the mode on.
    QTest::newRow("transparent settings echoed and read back")
        << request(0x51, "00 80 03") + request(0x52) << echoOf(0x51, "00 80 03") + answer(0x52, "00 80 03")
        << normal << false;
    // The reset must clear channel and transparent settings alike, and the requests that follow it
    // in the same write must still be answered.
    QTest::newRow("reset echoed, settings cleared")
        << request(0x31, Can0Settings) + request(0x51, "00 80 03") + ResetRequest + request(0x32, "00")
               + request(0x52)
        << echoOf(0x31, Can0Settings) + echoOf(0x51, "00 80 03") + echoOf(0xd1, ResetPayload)
               + answer(0x32, "00 00 00 00 00 00 01") + answer(0x52, "00 00 00")
        << normal << false;
    // Channel 05 is answered in a row above; 06 is past the last one.
    QTest::newRow("query of no channel") << request(0x32, "06") << QByteArray() << normal << false;
    QTest::newRow("reset without SYS_RESET") << request(0xd1, "53 59 53") << QByteArray() << normal << false;
    QTest::newRow("CAN frame not routed back") << request(0x41, "00 01 01 23 11 22") << QByteArray() << normal
                                               << false;

    // A negative echo differs from the request in the lowest bit of its last payload byte: e8
    // comes back as e9. The setting itself is stored unchanged, as the query after it shows.
    QTest::newRow("negative channel echo, stored as sent")
        << request(0x31, Can0Settings) + request(0x32, "00")
        << echoOf(0x31, "00 08 22 82 03 e9") + answer(0x32, "00 08 22 82 03 e8 01") << normal << true;
    QTest::newRow("negative transparent echo") << request(0x51, "80 00 05") << echoOf(0x51, "80 00 04") << normal
                                               << true;
    QTest::newRow("negative reset echo") << ResetRequest << echoOf(0xd1, "53 59 53 5f 52 45 53 45 55") << normal
                                         << true;
    // The fault touches confirmations only; the version and the query answer come back unaltered.
    QTest::newRow("negative echo leaves answers alone") << VersionRequest + request(0x52)
                                                        << answer(0xc2, "56 31 2e 30") + answer(0x52, "00 00 00")
                                                        << normal << true;
}

void SimulatedHubTest::command_isAnswered()
{
    QFETCH(QByteArray, requests);
    QFETCH(QByteArray, expected);
    QFETCH(quint8, busState);
    QFETCH(bool, negativeEcho);

    // Set on each channel, so the state expected does not depend on which one a row queries.
    for (int k = 0; k < ChannelCount; ++k)
        hub->setBusState(k, busState);
    SimulatedHub::Faults faults;
    faults.negativeEcho = negativeEcho;
    hub->setFaults(faults);

    pc->write(requests);
    // Waiting for zero bytes would return at once and the silence would be measured too early.
    // Here the test first waits until the hub has taken in the whole request.
    if (expected.isEmpty()) {
        QTRY_COMPARE(hub->receivedBytes(), requests);
    } else {
        QCOMPARE(hexText(pc->waitFor(expected.size())), hexText(expected));
    }
    // Catches a reply too many, which an exact wait for the expected length would not show.
    QVERIFY(pc->staysSilent(50));
}

// The same three requests in varied surroundings and piece sizes; 0 means a single write. Whatever
// stands before or between them, the hub must find exactly these three.
void SimulatedHubTest::stream_yieldsEveryRequest_data()
{
    QTest::addColumn<QByteArray>("stream");
    QTest::addColumn<int>("pieceSize");

    const QByteArray a = VersionRequest;
    const QByteArray b = request(0x31, Can0Settings);
    const QByteArray c = request(0x32, "00");
    // The filler includes the marker bytes themselves: a stray end mark aa, and 55 55 01, which
    // looks like the start of a frame just before the real one.
    const QByteArray garbled = bytes("00 ff 13") + a + bytes("aa 42") + b + bytes("55 55 01") + c;
    QTest::newRow("back to back") << a + b + c << 0;
    QTest::newRow("byte by byte") << a + b + c << 1;
    QTest::newRow("in threes") << a + b + c << 3;
    QTest::newRow("garbage between") << garbled << 0;
    QTest::newRow("garbage between, byte by byte") << garbled << 1;
    // This frame stops before its check and end bytes, so the first two bytes of the next, 55 01,
    // fall in their place. The hub has to take up the search again at that 55, or the version
    // request would be lost.
    QTest::newRow("cut-off frame before") << bytes("55 01 c2 01 00") + a + b + c << 0;
    QTest::newRow("wrong check byte before") << bytes("55 01 c2 01 00 00 aa") + a + b + c << 0;
    // Well formed but with a command the hub does not know: it is neither answered nor recorded.
    // Pieces of two also split each start sequence unevenly from its frame.
    QTest::newRow("unknown command before") << makeFrame(0x99, bytes("01")) + a + b + c << 2;
}

void SimulatedHubTest::stream_yieldsEveryRequest()
{
    QFETCH(QByteArray, stream);
    QFETCH(int, pieceSize);

    const QList<QByteArray> requests = {VersionRequest, request(0x31, Can0Settings), request(0x32, "00")};
    const QByteArray replies = answer(0xc2, "56 31 2e 30") + echoOf(0x31, Can0Settings)
                               + answer(0x32, "00 08 22 82 03 e8 01");
    // Must be connected before the first byte is written, or early requests would go uncounted.
    QSignalSpy commands(hub.get(), &SimulatedHub::commandReceived);

    writeInPieces(stream, pieceSize);

    QCOMPARE(hexText(pc->waitFor(replies.size())), hexText(replies));
    QCOMPARE(hub->receivedFrames(), requests);
    QCOMPARE(commands.count(), 3);
    // The signal carries the command and the complete frame; the second emission belongs to the
    // settings request.
    QCOMPARE(commands.at(1).at(0).value<quint8>(), Command::ChannelSettings);
    QCOMPARE(commands.at(1).at(1).toByteArray(), requests.at(1));
}

// "pieces" counts how often the hub reports sent bytes for one reply. The same object is changed
// from row to row, so f = {} marks where the earlier faults are dropped; without it they add up,
// as in "delayed and split".
void SimulatedHubTest::fault_shapesReplies_data()
{
    QTest::addColumn<SimulatedHub::Faults>("faults");
    QTest::addColumn<int>("pieces");
    QTest::addColumn<QByteArray>("expected");

    const QByteArray echo = echoOf(0x31, Can0Settings);
    SimulatedHub::Faults f;
    QTest::newRow("none") << f << 1 << echo;
    f.splitPieces = 3;
    f.splitGapMs = 40;
    QTest::newRow("split in three") << f << 3 << echo;
    f = {};
    f.replyDelayMs = 150;
    QTest::newRow("delayed") << f << 1 << echo;
    f.splitPieces = 2;
    f.splitGapMs = 30;
    QTest::newRow("delayed and split") << f << 2 << echo;
    f = {};
    f.garbage = bytes("00 13 7f");
    QTest::newRow("garbage after") << f << 1 << echo + bytes("00 13 7f");
    // The garbage is split along with the reply as one run of bytes, so the count is two, not
    // three.
    f.splitPieces = 2;
    QTest::newRow("garbage split with the reply") << f << 2 << echo + bytes("00 13 7f");
}

// Records the time and content of each write the hub reports, then compares bytes, number of
// pieces, delay and gaps with the faults that were set.
void SimulatedHubTest::fault_shapesReplies()
{
    QFETCH(SimulatedHub::Faults, faults);
    QFETCH(int, pieces);
    QFETCH(QByteArray, expected);

    hub->setFaults(faults);
    QElapsedTimer clock;
    QList<qint64> sentAt;
    QByteArray sent;
    connect(hub.get(), &SimulatedHub::bytesSent, this, [&](const QByteArray &b) {
        sentAt.append(clock.elapsed());
        sent += b;
    });

    clock.start();
    pc->write(request(0x31, Can0Settings));
    QCOMPARE(hexText(pc->waitFor(expected.size())), hexText(expected));
    QCOMPARE(hexText(sent), hexText(expected));
    // One report per piece; the split can't be seen in the received bytes, which are joined again
    // on the line.
    QCOMPARE(sentAt.size(), pieces);
    // Qt's precise timers never fire early; the clock started before the
    // request was written, so it can only measure more.
    QVERIFY2(sentAt.first() >= faults.replyDelayMs, qPrintable(QString::number(sentAt.first())));
    // A gap may measure 1 ms short of the setting: with 40 set, 39 passes and 38 fails.
    for (int i = 1; i < sentAt.size(); ++i)
        QVERIFY2(sentAt.at(i) - sentAt.at(i - 1) >= faults.splitGapMs - 1, qPrintable(QString::number(i)));
}

// The hub keeps silent but must still carry out what it is told. So the outcome is read from the
// hub object, not from the line.
void SimulatedHubTest::noReplies_commandsStillTakeEffect()
{
    SimulatedHub::Faults faults;
    faults.noReplies = true;
    hub->setFaults(faults);
    QSignalSpy transparent(hub.get(), &SimulatedHub::transparentChanged);

    // The second frame turns transparent mode on, and the version request after it must
    // nevertheless be recognised as a link frame.
    pc->write(request(0x31, "03 02 01 01 00 15") + request(0x51, "80 80 03") + VersionRequest);

    QTRY_COMPARE(hub->receivedFrames().size(), 3);
    QVERIFY(pc->staysSilent(100));
    SimulatedHub::ChannelSettings can3;
    can3.rateCode = 2;
    can3.routeMask = 1;
    can3.frameMode = 1;
    // The last two payload bytes, 00 15, are 0x15, which is 21.
    can3.checkInterval = 21;
    QVERIFY(hub->channelSettings(3) == can3);
    QVERIFY(hub->isTransparent());
    QCOMPARE(transparent.count(), 1);
}

// First frames written out by hand. The payload starts with a flag byte, 80 for extended and 40
// for remote, then the channel and an ID of two or four bytes. Standard data therefore has length
// 2 + 2 + 8 = 12, or 0c.
void SimulatedHubTest::traffic_arrivesAtItsRate_data()
{
    QTest::addColumn<bool>("extended");
    QTest::addColumn<bool>("remote");
    QTest::addColumn<int>("dataLength");
    QTest::addColumn<quint8>("channel");
    QTest::addColumn<QByteArray>("firstFrame");

    QTest::newRow("standard data") << false << false << 8 << quint8(0)
                                   << bytes("55 01 41 01 0c 00 00 01 23 00 01 02 03 04 05 06 07 3a aa");
    QTest::newRow("extended data, CAN2") << true << false << 3 << quint8(2)
                                         << bytes("55 01 41 01 09 80 02 12 34 56 78 00 01 02 94 aa");
    // A remote frame carries no data although eight bytes are set, so the length is 2 + 2 = 04;
    // the extended one below has 2 + 4 = 06.
    QTest::newRow("standard remote") << false << true << 8 << quint8(0) << bytes("55 01 41 01 04 40 00 01 23 72 aa");
    QTest::newRow("extended remote, CAN4") << true << true << 8 << quint8(4)
                                           << bytes("55 01 41 01 06 c0 04 12 34 56 78 de aa");
}

// Lets the hub send a limited run of traffic, compares the whole stream, and checks that it
// neither ends too soon nor goes on afterwards.
void SimulatedHubTest::traffic_arrivesAtItsRate()
{
    QFETCH(bool, extended);
    QFETCH(bool, remote);
    QFETCH(int, dataLength);
    QFETCH(quint8, channel);
    QFETCH(QByteArray, firstFrame);

    // Twenty frames at 200 per second take 100 ms, the least time accepted below.
    constexpr int count = 20;
    constexpr double rate = 200;
    SimulatedHub::Traffic t;
    t.framesPerSecond = rate;
    t.count = count;
    t.extended = extended;
    t.remote = remote;
    t.dataLength = dataLength;
    t.channel = channel;
    QSignalSpy finished(hub.get(), &SimulatedHub::trafficFinished);
    QElapsedTimer clock;
    // Started before the traffic, so the measured time can't come out shorter than the run.
    clock.start();
    hub->setTraffic(t);

    const QByteArray expected = trafficStream(0, count, extended, remote, dataLength, channel);
    const QByteArray got = pc->waitFor(expected.size());
    QCOMPARE(hexText(got.left(firstFrame.size())), hexText(firstFrame));
    QCOMPARE(hexText(got), hexText(expected));
    QTRY_COMPARE(finished.count(), 1);
    // Frame k is due k / rate seconds after the start, never sooner.
    QVERIFY(clock.elapsed() >= qint64(count * 1000 / rate));
    // At this rate another twenty frames would fit into 100 ms, so silence shows that the count
    // was obeyed.
    QVERIFY(pc->staysSilent(100));
    // Numbers start at 0, so after twenty frames the next is 20.
    QCOMPARE(hub->nextTrafficNumber(), quint32(count));
}

void SimulatedHubTest::sendFrames_passesAllAtOnce()
{
    // The second call continues the numbering of the first: frames 0 and 1, then 2 to 101, 102 in
    // all. No traffic is set, so they are standard data frames of eight bytes on channel 0.
    hub->sendFrames(2);
    hub->sendFrames(100);
    const QByteArray expected = trafficStream(0, 102, false, false, 8, 0);
    QCOMPARE(hexText(pc->waitFor(expected.size())), hexText(expected));
    QCOMPARE(hub->pendingOutput(), 0);
}

void SimulatedHubTest::transparent_trafficAsRawChunks_data()
{
    // The setting's first byte, 80, turns the mode on, the second selects extended chunks with 80,
    // and the third is the offset of the ID.
    QTest::addColumn<QByteArray>("setting");
    QTest::addColumn<bool>("extendedTraffic");
    QTest::addColumn<QByteArray>("firstChunk");

    // IDs shifted left by the offset; a standard ID low-order byte first, an
    // extended one most significant byte first. 0x123 << 2 is 0x048c.
    QTest::newRow("standard, offset 2") << bytes("80 00 02") << false << bytes("8c 04 00 01 02 03 04 05 06 07");
    // 0x12345678 shifted left by 1 is 0x2468acf0, sent as 24 68 ac f0.
    QTest::newRow("extended, offset 1") << bytes("80 80 01") << true
                                        << bytes("24 68 ac f0 00 01 02 03 04 05 06 07");
}

// Switches the mode on over the line, then has the hub send three frames, which must arrive as
// bare chunks without start, check or end bytes.
void SimulatedHubTest::transparent_trafficAsRawChunks()
{
    QFETCH(QByteArray, setting);
    QFETCH(bool, extendedTraffic);
    QFETCH(QByteArray, firstChunk);

    QSignalSpy transparent(hub.get(), &SimulatedHub::transparentChanged);
    pc->write(makeFrame(0x51, setting));
    const QByteArray echo = makeFrame(0x51, setting, ResetAckFlag);
    // The echo still comes as a link frame. Taking it off the line first keeps it out of the
    // chunks read later.
    QCOMPARE(hexText(pc->waitFor(echo.size())), hexText(echo));
    QCOMPARE(transparent.count(), 1);
    QVERIFY(hub->isTransparent());

    SimulatedHub::Traffic t;
    // The kind of frame has to match the chunk format chosen by the setting.
    t.extended = extendedTraffic;
    hub->setTraffic(t);
    hub->sendFrames(3);
    QByteArray expected;
    for (quint32 n = 0; n < 3; ++n)
        expected += rawChunk(trafficFrame(n, extendedTraffic, false, 8), extendedTraffic, setting.at(2));
    // Chunks have a fixed length: two ID bytes and eight data bytes make 10, with an extended ID
    // 12.
    QCOMPARE(expected.size(), 3 * firstChunk.size());
    QCOMPARE(hexText(pc->waitFor(expected.size()).left(firstChunk.size())), hexText(firstChunk));
    QVERIFY(pc->staysSilent(50));
}

// Chunks for each format, 10 bytes for standard and 12 for extended, the lengths by which the hub
// parts them.
void SimulatedHubTest::transparent_takesRawAndLinkFrames_data()
{
    QTest::addColumn<QByteArray>("setting");
    QTest::addColumn<QByteArray>("raw1");
    QTest::addColumn<QByteArray>("raw2");

    // raw2 begins like a channel settings frame; it is raw all the same.
    QTest::newRow("standard") << bytes("80 00 00") << bytes("01 23 11 22 33 44 55 66 77 88")
                              << bytes("55 01 31 01 06 00 00 00 00 00");
    QTest::newRow("extended") << bytes("80 80 00") << bytes("12 34 56 78 11 22 33 44 55 66 77 88")
                              << bytes("55 01 31 01 06 00 00 00 00 00 00 00");
}

// In transparent mode the hub must take fixed-length chunks as CAN data and still obey link
// frames: here a version request and the command that turns the mode off.
void SimulatedHubTest::transparent_takesRawAndLinkFrames()
{
    QFETCH(QByteArray, setting);
    QFETCH(QByteArray, raw1);
    QFETCH(QByteArray, raw2);

    const QByteArray on = makeFrame(0x51, setting);
    pc->write(on);
    QCOMPARE(pc->waitFor(on.size()), makeFrame(0x51, setting, ResetAckFlag));
    QSignalSpy rawSpy(hub.get(), &SimulatedHub::rawFrameReceived);

    const QByteArray off = request(0x51, "00 00 00");
    // In pieces of four, the border between the standard chunks at byte 10 falls inside a piece,
    // so the hub has to put chunks together across reads.
    writeInPieces(raw1 + raw2 + VersionRequest + off, 4);

    const QByteArray replies = answer(0xc2, "56 31 2e 30") + echoOf(0x51, "00 00 00");
    QCOMPARE(hexText(pc->waitFor(replies.size())), hexText(replies));
    QCOMPARE(hub->receivedRawFrames(), QList<QByteArray>({raw1, raw2}));
    QCOMPARE(rawSpy.count(), 2);
    // The raw chunks are missing here, even the one that begins like a frame; the command that
    // turned the mode on is listed, as it came before the spy but not before the hub's record.
    QCOMPARE(hub->receivedFrames(), QList<QByteArray>({on, VersionRequest, off}));
    QVERIFY(!hub->isTransparent());
}

// "transmit" names the targets in its second byte: 07 has the bits of CAN0, CAN1 and CAN2. In
// "returned" that byte is the channel the frame came from, 01.
void SimulatedHubTest::canFrame_routedBackToPc_data()
{
    QTest::addColumn<QByteArray>("transmit");
    QTest::addColumn<CanFrame>("frame");
    QTest::addColumn<QByteArray>("returned");

    CanFrame f;
    f.id = 0x123;
    f.data = bytes("11 22");
    QTest::newRow("standard data") << request(0x41, "00 07 01 23 11 22") << f
                                   << bytes("55 01 41 01 06 00 01 01 23 11 22 02 aa");
    f.extended = true;
    f.id = 0x1fffffff;
    // The data equals the end and start marks, so the hub has to go by the length byte and not by
    // the first aa.
    f.data = bytes("aa 55");
    QTest::newRow("extended data, markers inside") << request(0x41, "80 07 1f ff ff ff aa 55") << f
                                                   << bytes("55 01 41 01 08 80 01 1f ff ff ff aa 55 82 aa");
    // Cleared, as f would otherwise still be extended and carry data.
    f = {};
    f.remote = true;
    f.id = 0x7ff;
    QTest::newRow("standard remote") << request(0x41, "40 07 07 ff") << f << bytes("55 01 41 01 04 40 01 07 ff a9 aa");
}

// CAN0 to CAN2 are the targets; only CAN1 routes to the serial side.
void SimulatedHubTest::canFrame_routedBackToPc()
{
    QFETCH(QByteArray, transmit);
    QFETCH(CanFrame, frame);
    QFETCH(QByteArray, returned);

    // Routing to the serial side is what brings a frame back to the PC; CAN0 keeps the settings of
    // a new hub and returns nothing.
    SimulatedHub::ChannelSettings toUart;
    toUart.routeMask = UartRouteBit;
    SimulatedHub::ChannelSettings toCan0;
    toCan0.routeMask = 0x01;
    hub->setChannelSettings(1, toUart);
    hub->setChannelSettings(2, toCan0);
    // CAN3 would route back too, but it is not among the targets, so it must add no second copy.
    hub->setChannelSettings(3, toUart);
    QSignalSpy spy(hub.get(), &SimulatedHub::canFrameTransmitted);

    pc->write(transmit);

    QCOMPARE(hexText(pc->waitFor(returned.size())), hexText(returned));
    QVERIFY(pc->staysSilent(50));
    const QList<SimulatedHub::Transmission> sent = hub->transmissions();
    QCOMPARE(sent.size(), 3);
    // Each target records the frame, in channel order, whatever its routing.
    for (int k = 0; k < 3; ++k) {
        QCOMPARE(sent.at(k).channel, k);
        QVERIFY(sent.at(k).frame == frame);
    }
    QCOMPARE(spy.count(), 3);
}

// Output sent while nobody holds the port must be dropped, not kept. A PC that opens it later
// first finds silence and then gets normal answers.
void SimulatedHubTest::closedLine_losesOutputAndServesAgain()
{
    pc->close();
    QVERIFY(!hub->peerAttached());
    hub->sendFrames(3);
    QCOMPARE(hub->pendingOutput(), 0);

    pc = std::make_unique<PcSide>(hub->slavePath());
    QVERIFY(hub->peerAttached());
    QVERIFY(pc->staysSilent(100));
    pc->write(VersionRequest);
    // Eleven bytes: five before the payload, four of version text, the check byte and the end
    // mark.
    QCOMPARE(pc->waitFor(11), answer(0xc2, "56 31 2e 30"));
}

// Gives each option a value and reads it back from the hub's own state; nothing goes over the
// line.
void SimulatedHubTest::options_setTheHub()
{
    QCommandLineParser parser;
    addSimOptions(parser, QStringLiteral("0"));
    QVERIFY(parser.parse({"canhub-sim", "--firmware-version", "V2.3", "--bus-state", "4", "--rate", "0.5",
                          "--count", "7", "--extended", "--remote", "--data-length", "3", "--source-channel", "2",
                          "--split", "3", "--split-gap", "40", "--delay", "100", "--negative-echo", "--no-replies",
                          "--garbage", "00137f", "--traffic", "engine"}));
    QString error;
    QVERIFY2(applySimOptions(parser, *hub, &error), qPrintable(error));

    QCOMPARE(hub->versionText(), QByteArray("V2.3"));
    QCOMPARE(hub->busState(0), quint8(4));
    // Channels 0 and 5 both show the value: the option is not limited to one channel.
    QCOMPARE(hub->busState(5), quint8(4));
    const SimulatedHub::Traffic t = hub->traffic();
    QCOMPARE(t.framesPerSecond, 0.5);
    QCOMPARE(t.count, 7);
    QVERIFY(t.extended && t.remote);
    QCOMPARE(t.dataLength, 3);
    QCOMPARE(t.channel, quint8(2));
    QCOMPARE(t.kind, SimulatedHub::Traffic::Kind::Engine);
    const SimulatedHub::Faults f = hub->faults();
    QCOMPARE(f.splitPieces, 3);
    QCOMPARE(f.splitGapMs, 40);
    QCOMPARE(f.replyDelayMs, 100);
    QVERIFY(f.negativeEcho && f.noReplies);
    QCOMPARE(f.garbage, bytes("00 13 7f"));
}

// Two drive cycles of the vehicle's traffic, read with docs/demo.dbc: every
// value within its range, the engine speeding up in each gear and dropping
// at each shift up, the gears one to five and again, the counter counting
// and the checksum the XOR of the bytes before it.
void SimulatedHubTest::engineTraffic_drivesAsTheDemoDbcReadsIt()
{
    // The decoding relies on the DBC file, so a change there can fail this test as much as a
    // change in the traffic.
    const DbcLoad demo = DbcDatabase::load(QStringLiteral(DEMO_DBC));
    QVERIFY(demo.ok());
    const DbcMessage *engine = demo.database.message(0x123, false);
    const DbcMessage *vehicle = demo.database.message(0x124, false);
    QVERIFY(engine && vehicle);
    // Two cycles of five gears with 80 ticks each, 800 ticks.
    constexpr int Ticks = 2 * 5 * 80;
    double lastRpm = 0;
    // The starting values describe the tick before the first: from gear 5 the next is 5 % 5 + 1 =
    // 1, and from counter 15 the next is 0. The first tick thus passes the same checks as the
    // later ones and counts as a shift.
    int lastGear = 5;
    int lastCounter = 15;
    int shifts = 0;
    for (quint32 tick = 0; tick < Ticks; ++tick) {
        // Even numbers give the engine frame, odd ones the vehicle frame, so each tick reads a
        // pair that belongs together.
        const CanFrame e = engineTrafficFrame(2 * tick);
        const CanFrame v = engineTrafficFrame(2 * tick + 1);
        QCOMPARE(e.id, engine->id);
        QCOMPARE(v.id, vehicle->id);
        QVERIFY(!e.extended && !e.remote && e.data.size() == 8 && v.data.size() == 8);
        const auto *ed = reinterpret_cast<const quint8 *>(e.data.constData());
        const auto *vd = reinterpret_cast<const quint8 *>(v.data.constData());
        const QVector<DecodedSignal> es = decodeSignals(*engine, ed, 8);
        const QVector<DecodedSignal> vs = decodeSignals(*vehicle, vd, 8);
        for (const DecodedSignal &d : es + vs)
            QVERIFY2(!d.missing && !d.outOfRange, qPrintable(d.signal->name));
        // Signals are addressed by position, which ties these lines to their order in the DBC
        // file: the first is the engine speed, the third the gear.
        const double rpm = es[0].physical;
        const int gear = int(es[2].physical);
        QVERIFY(!es[2].valueText.isEmpty());
        if (gear == lastGear) {
            QVERIFY(rpm > lastRpm);
        } else {
            // One gear up at a time, with 5 followed by 1.
            QCOMPARE(gear, lastGear % 5 + 1);
            QVERIFY(tick == 0 || rpm < lastRpm);
            ++shifts;
        }
        const double kmhPerRpm = vs[0].physical / rpm;
        // The road speed must fit engine speed and gear. In gear 3 the ratio has to lie between
        // 0.0175 and 0.020; the margin leaves room for rounding in the signals.
        QVERIFY(kmhPerRpm > 0.006 * gear - 0.0005 && kmhPerRpm < 0.006 * gear + 0.002);
        QCOMPARE(int(vs[1].physical), (lastCounter + 1) % 16);
        // XOR of bytes 0 to 6, compared with byte 7.
        quint8 check = 0;
        for (int i = 0; i < 7; ++i)
            check ^= vd[i];
        QCOMPARE(vd[7], check);
        lastRpm = rpm;
        lastGear = gear;
        lastCounter = int(vs[1].physical);
    }
    // Five gears in each of two cycles, the entry into the very first gear included.
    QCOMPARE(shifts, 10);
    // The same number gives the same data again, so the frames depend on no hidden state.
    QCOMPARE(engineTrafficFrame(7).data, engineTrafficFrame(7).data);
}

void SimulatedHubTest::options_rejectBadValues_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::newRow("split not a number") << QStringList{"--split", "x"};
    QTest::newRow("data length 9") << QStringList{"--data-length", "9"};
    QTest::newRow("negative rate") << QStringList{"--rate", "-1"};
    QTest::newRow("garbage not hex") << QStringList{"--garbage", "zz"};
    QTest::newRow("no such traffic") << QStringList{"--traffic", "diesel"};
}

// Each of these command lines parses, since the parser does not judge values; it takes even -1 as
// the value of --rate. The refusal must come from applySimOptions(), with an error that names the
// option.
void SimulatedHubTest::options_rejectBadValues()
{
    QFETCH(QStringList, args);
    QCommandLineParser parser;
    addSimOptions(parser, QStringLiteral("0"));
    QVERIFY(parser.parse(QStringList{"canhub-sim"} + args));
    QString error;
    QVERIFY(!applySimOptions(parser, *hub, &error));
    QVERIFY(error.contains(args.first()));
}

// Starts the real program and talks to it as a user's software would: the first line it prints is
// the path of the port to open.
void SimulatedHubTest::program_servesThePortItPrints()
{
    QProcess sim;
    sim.start(QStringLiteral(CANHUB_SIM), {"--firmware-version", "V9"});
    QVERIFY(sim.waitForStarted());
    // Waits for a complete line, so that the path isn't read in part; trimmed() then removes the
    // line end.
    QTRY_VERIFY_WITH_TIMEOUT(sim.canReadLine(), 10000);
    const QString path = QString::fromLocal8Bit(sim.readLine()).trimmed();
    PcSide line(path);
    QVERIFY2(line.isOpen(), qPrintable(path));

    line.write(VersionRequest);
    // "V9" is two bytes of payload, and the seven bytes around it make nine.
    QCOMPARE(line.waitFor(9), answer(0xc2, "56 39"));
    // The program is still serving at this point, so it is killed, and waiting for its end keeps
    // the QProcess from being destroyed while it runs.
    sim.kill();
    sim.waitForFinished();
}

QTEST_MAIN(SimulatedHubTest)
#include "tst_simulatedhub.moc"
