/*
 * Checks that the window still decodes, saves and logs correctly while the hub misbehaves on the
 * serial line. Each test fills a Faults value and hands it to the hub before causing any traffic,
 * so the fault covers the whole exchange. By then the shared set-up has opened the port and,
 * through prepare, stored known CAN1 settings that the query tests expect back. Results are read
 * from the receive window, the frame log, the window's state and the hub's own record of frames
 * taken.
 */
#include "commands/settingswidgets.h"
#include "mainwindow/framelogtable.h"
#include "simsession.h"

#include <QLabel>
#include <QTest>

#include <memory>

namespace {

// What the hub holds for CAN1 where a test queries it, and how the window shows it.
SimulatedHub::ChannelSettings can1Settings()
{
    SimulatedHub::ChannelSettings settings;
    settings.rateCode = 7;
    // Bits 0, 2 and 3 are set, so the query shows forwarding to CAN0, CAN2 and CAN3 and none to
    // CAN1, CAN4 or the serial port.
    settings.routeMask = 0x0D;
    settings.frameMode = 0x82;
    // Shown in hex by the window: 1000 is 0x03e8.
    settings.checkInterval = 1000;
    return settings;
}

QStringList can1QueryLines()
{
    // These lines must change together with can1Settings, as they are the decoded form of the same
    // values.
    return {"CAN通道1", "CAN波特率:250Kbps", "转发都CAN0", "不转发到CAN1", "转发都CAN2", "转发都CAN3", "不转发到CAN4",
            "不转发到串口", "扩展帧", "循环检查模式", "检查时间为0x03e8", "正常通信状态"};
}

QStringList versionLines()
{
    // The success text stands on both sides of the version bytes, which is why roundTrip waits for
    // two more of it.
    return {"读取固件版本成功", "56312e30", "读取固件版本成功"};
}

} // namespace

// The window against a hub that splits, spoils, withholds or pads what it sends.
class FaultsTest : public SimTestCase
{
    Q_OBJECT

private slots:
    void splitReply_isDecodedWhole_data();
    void splitReply_isDecodedWhole();
    void negativeEcho_stopsSaveAtFirstChannel();
    void noReplies_windowStaysResponsiveAndInventsNothing();
    void garbageAfterReplies_nextRepliesDecoded_data();
    void garbageAfterReplies_nextRepliesDecoded();
    void garbageAfterCanFrames_everyFrameLogged_data();
    void garbageAfterCanFrames_everyFrameLogged();

private:
    void prepare() override { s->hub.setChannelSettings(1, can1Settings()); }
    // Qt Test pairs a data function with a test by name, so two tests can share this table only
    // through a helper that each of their data functions calls.
    static void garbage_data();
};

void FaultsTest::splitReply_isDecodedWhole_data()
{
    QTest::addColumn<int>("pieces");
    QTest::addColumn<QByteArray>("button");
    QTest::addColumn<QString>("enquiry");
    QTest::addColumn<QStringList>("lines");

    QTest::newRow("version in 2") << 2 << QByteArray("FirmwareVision") << QString() << versionLines();
    QTest::newRow("version in 4") << 4 << QByteArray("FirmwareVision") << QString() << versionLines();
    QTest::newRow("CAN1 query in 3") << 3 << QByteArray("Enquiry") << QStringLiteral("CAN1") << can1QueryLines();
    QTest::newRow("transparent query in 3") << 3 << QByteArray("Enquiry") << QStringLiteral("透传配置查询")
                                            << QStringList{"关闭透传", "标准帧", "标准帧偏移:00"};
    QTest::newRow("reset echo in 5") << 5 << QByteArray("systemReset") << QString() << QStringList{"系统复位成功"};
}

void FaultsTest::splitReply_isDecodedWhole()
{
    QFETCH(int, pieces);
    QFETCH(QByteArray, button);
    QFETCH(QString, enquiry);
    QFETCH(QStringList, lines);

    SimulatedHub::Faults faults;
    faults.splitPieces = pieces;
    faults.splitGapMs = 100; // ten times the window's quiet time
    s->hub.setFaults(faults);
    if (!enquiry.isEmpty())
        s->view.choose("enquireBox", enquiry);
    s->view.click(button.constData());

    // Only lines after the last read line count, so the decoded text has to follow the read that
    // completed the reply. Lines produced from an earlier piece would stand before that read and
    // fail the comparison.
    QTRY_COMPARE_WITH_TIMEOUT(s->linesAfterLastRead(), lines, WaitMs);
    // Without this check the test could pass on a reply that arrived whole, leaving the joining of
    // pieces untested.
    QVERIFY2(s->readLineCount() > 1, "the reply came in one read");
}

// The hub stores CAN0 but echoes it spoilt: the save goes no further.
void FaultsTest::negativeEcho_stopsSaveAtFirstChannel()
{
    SimulatedHub::Faults faults;
    faults.negativeEcho = true;
    s->hub.setFaults(faults);
    // CAN2 and the serial rate are filled in as well, so that the save has more to send if it
    // wrongly carries on after CAN0.
    applySettings(s->view, validCan(0) + validCan(2) + QStringList{"UartBr=9600bps"});
    s->view.click("CanchannSave");

    QTRY_COMPARE_WITH_TIMEOUT(s->outcomeLines(), QStringList{"Can0配置失败"}, WaitMs);
    // The hub has taken everything the window wrote before this request, so a second settings
    // frame would be in its record by now. Checked without the round trip, the count of one could
    // merely be early.
    QVERIFY(s->roundTrip());
    QCOMPARE(s->outcomeLines(), QStringList{"Can0配置失败"});
    QCOMPARE(s->framesTaken(Command::ChannelSettings).size(), 1);
    // Entries 2 and 5 are still waiting, since the save ended before their turn.
    QVERIFY(s->state.channelReplyPending[2]);
    QVERIFY(s->state.channelReplyPending[5]);
}

void FaultsTest::noReplies_windowStaysResponsiveAndInventsNothing()
{
    SimulatedHub::Faults faults;
    faults.noReplies = true;
    s->hub.setFaults(faults);
    // Read before the first click, so the later comparison holds whatever text the label starts
    // with.
    const QString versionShown = s->view.find<QLabel>("FirmwareV")->text();

    s->view.click("FirmwareVision");
    s->view.choose("enquireBox", QStringLiteral("CAN1"));
    s->view.click("Enquiry");
    s->view.click("systemReset");
    applySettings(s->view, validCan(0) + QStringList{"UartBr=9600bps"});
    s->view.click("CanchannSave");

    // Buttons pressed after them still work, and their frame reaches the hub
    // behind the unanswered ones.
    applySettings(s->view, {"FwCan1", "FrameFormat=Dataframe", "FrameType=stdandard", "FrameID=7ff"});
    s->view.click("forwardDate");
    // Compared without a wait and with replies switched off, so this confirmation must come from
    // the window alone.
    QCOMPARE(s->lineCount("转发通道设置保存成功"), 1);
    s->view.click("sendButton");
    QTRY_COMPARE_WITH_TIMEOUT(s->hub.transmissions().size(), 1, WaitMs);
    QCOMPARE(s->hub.transmissions().first().channel, 1);
    QCOMPARE(s->hub.transmissions().first().frame.id, 0x7FFu);
    // No waiting is needed: the transmission seen above was written last, so these earlier
    // requests have already reached the hub.
    for (quint8 command : {Command::FirmwareVersion, Command::ChannelQuery, Command::SystemReset})
        QCOMPARE(s->framesTaken(command).size(), 1);
    QCOMPARE(s->framesTaken(Command::ChannelSettings).size(), 1);

    QCOMPARE(s->readLineCount(), 0);
    QCOMPARE(s->outcomeLines(), QStringList());
    QCOMPARE(s->lineCount("读取固件版本成功"), 0);
    QCOMPARE(s->lineCount("系统复位成功") + s->lineCount("系统复位失败"), 0);
    QCOMPARE(s->view.find<QLabel>("FirmwareV")->text(), versionShown);
    QVERIFY(s->view.boxes.boxes.isEmpty());

    // Once the hub answers again, so does the window.
    s->hub.setFaults({});
    QVERIFY(s->roundTrip());
    QCOMPARE(s->view.find<QLabel>("FirmwareV")->text(), QStringLiteral("V1.0"));
}

// Garbage the hub sends after every reply and every CAN frame.
void FaultsTest::garbage_data()
{
    QTest::addColumn<QByteArray>("garbage");
    QTest::newRow("no marker bytes") << hex("00 13 7f");
    QTest::newRow("stray end byte") << hex("aa");
    QTest::newRow("stray start byte") << hex("55");
    QTest::newRow("start and end byte") << hex("55 aa");
    // Begins like a CAN frame but stops short, so the bytes of the next genuine message arrive
    // where its remainder would be.
    QTest::newRow("cut-off CAN frame") << hex("55 01 41 01 0c 00");
    // Built by makeFrame like a regular frame, so it is the command, not the framing, that the
    // window has to pass over.
    QTest::newRow("frame of unknown command") << makeFrame(0x99, hex("01"));
}

void FaultsTest::garbageAfterReplies_nextRepliesDecoded_data()
{
    garbage_data();
}

void FaultsTest::garbageAfterReplies_nextRepliesDecoded()
{
    QFETCH(QByteArray, garbage);
    SimulatedHub::Faults faults;
    faults.garbage = garbage;
    s->hub.setFaults(faults);

    QVERIFY(s->roundTrip());
    QCOMPARE(s->view.find<QLabel>("FirmwareV")->text(), QStringLiteral("V1.0"));

    // What follows the version reply is held as the head of a frame yet to
    // come, so it stands in front of the next reply.
    s->view.choose("enquireBox", QStringLiteral("CAN1"));
    s->view.click("Enquiry");
    QTRY_COMPARE_WITH_TIMEOUT(s->linesAfterLastRead(), can1QueryLines(), WaitMs);
    // This exchange meets the garbage that trailed the query reply, so recovery is tested a second
    // time.
    QVERIFY(s->roundTrip());
}

void FaultsTest::garbageAfterCanFrames_everyFrameLogged_data()
{
    garbage_data();
}

void FaultsTest::garbageAfterCanFrames_everyFrameLogged()
{
    QFETCH(QByteArray, garbage);
    SimulatedHub::Faults faults;
    faults.garbage = garbage;
    s->hub.setFaults(faults);

    // Traffic settings and the next number are taken before sending, so that firstTraffic belongs
    // to the first of the 20 frames and the expected ones can be rebuilt below.
    const SimulatedHub::Traffic traffic = s->hub.traffic();
    const quint32 firstTraffic = s->hub.nextTrafficNumber();
    s->hub.sendFrames(20);
    QTRY_COMPARE_WITH_TIMEOUT(s->state.frameCount, 20u, WaitMs);

    // A clean frame behind them all: once it is logged, nothing else is.
    CanFrame last;
    // The id is too large for the 11 bits of a standard frame, so the extended flag has to be set.
    last.extended = true;
    last.id = 0x1ABCDEF0;
    last.data = hex("de ad");
    s->hub.sendRaw(canFrameMessage(last, 4));
    QTRY_COMPARE_WITH_TIMEOUT(s->state.frameCount, 21u, WaitMs);
    // Reaching 21 is not enough, as garbage logged as a frame would also raise the count; the
    // content shows that entry 21 is this frame.
    QCOMPARE(s->logEntry(21).at(DataColumn), hexText(canFrameMessage(last, 4)));
    // The log keeps ten entries and entry 21 has replaced entry 11, so 12 to 20 remain to be
    // checked. For k = 11 the frame numbered firstTraffic + 11 is expected in entry 12, which is
    // row 1.
    for (quint32 k = 11; k < 20; ++k) {
        const CanFrame frame = trafficFrame(firstTraffic + k, traffic.extended, traffic.remote, traffic.dataLength);
        QCOMPARE(s->logEntry(k + 1).at(DataColumn), hexText(canFrameMessage(frame, traffic.channel)));
    }
}

QTEST_MAIN(FaultsTest)
#include "tst_e2e_faults.moc"
