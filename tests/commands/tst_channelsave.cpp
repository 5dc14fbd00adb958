/*
 * Drives the settings window against the test hub, with each test playing the hub's side by hand.
 * A test fills the widgets through applySettings, presses CanchannSave, reads a 13-byte frame from
 * the hub and answers with that frame passed through acknowledgement(), altered first where a
 * failure is wanted. Reads and answers must alternate, because an answer is built from the frame
 * just read and the next frame depends on it. Results are checked on the line, in f->state and in
 * the window's receive lines.
 */
#include "support/hubtestcase.h"
#include "settingswidgets.h"

#include <QTest>

// The save of the channel settings as the hub sees it: one frame at a time,
// each sent once the one before was acknowledged.
class ChannelSaveTest : public HubTestCase
{
    Q_OBJECT

public:
    // Tests begin with the port open; the one that needs it closed calls closePort() itself.
    ChannelSaveTest() : HubTestCase(Port::Open) {}

private slots:
    void save_sendsNextFrameOnEachAcknowledgement();
    void save_echoWithChangedSettingsByte_reportsFailureAndStops_data();
    void save_echoWithChangedSettingsByte_reportsFailureAndStops();
    void save_portClosed_showsMessageAndStillCountsAsSavePress();
    void save_buildErrorAfterTwoChannels_laterSaveSendsNeitherFrame();
    void save_channelLeftOutOfNewSave_isNotSentFromEarlierSave();
    void save_allRatesNoAfterFailedAcknowledgement_sendsNoZeroFrame();

private:
    QStringList outcomeLines() const;
    QByteArray pressSave();
};

// Keeps just the success and failure lines, in order, so that comparing the whole list also
// catches a missing, repeated or extra outcome.
QStringList ChannelSaveTest::outcomeLines() const
{
    QStringList outcomes;
    for (const QString &line : f->receiveLines())
        if (line.contains(QStringLiteral("配置成功")) || line.contains(QStringLiteral("配置失败")))
            outcomes << line.trimmed();
    return outcomes;
}

// Presses save and takes the first frame it sends.
QByteArray ChannelSaveTest::pressSave()
{
    f->click("CanchannSave");
    // A frame is 13 bytes on the line, while its buffer in channelFrames is FrameBufferSize long,
    // hence the left(13) in the comparisons.
    return f->hub.waitForWritten(13);
}

void ChannelSaveTest::save_sendsNextFrameOnEachAcknowledgement()
{
    applySettings(*f, validCan(0) + validCan(2) + QStringList{"UartBr=9600bps", "UCAN2"});
    const QByteArray can0 = pressSave();
    QCOMPARE(can0, bytesOf(f->state.channelFrames[0]).left(13));
    QCOMPARE(quint8(can0.at(PayloadPos)), quint8(0));
    // Read before any acknowledgement: the later frames are already built by the press, though
    // only the first has been sent.
    const QByteArray can2 = bytesOf(f->state.channelFrames[2]).left(13);
    const QByteArray uart = bytesOf(f->state.channelFrames[5]).left(13);
    QVERIFY(f->hub.staysSilent());
    // configStep is the slot whose answer is awaited. Here it goes 0, 2, 5, passing over the
    // channels without a frame, and ends at 6, one past the Uart slot.
    QCOMPARE(f->state.configStep, 0);

    f->hub.send(acknowledgement(can0));
    QCOMPARE(f->hub.waitForWritten(13), can2);
    QCOMPARE(quint8(can2.at(PayloadPos)), quint8(2));
    QVERIFY(f->hub.staysSilent());
    QCOMPARE(f->state.configStep, 2);
    QCOMPARE(outcomeLines(), QStringList{QStringLiteral("Can0配置成功")});

    f->hub.send(acknowledgement(can2));
    QCOMPARE(f->hub.waitForWritten(13), uart);
    // After the slot number 05 come 01 for 9600bps and 04, which is bit 2, for UCAN2. The byte
    // before aa is the XOR of the eleven before it, here 62.
    QCOMPARE(uart, hex("55 01 31 01 06 05 01 04 00 00 00 62 aa"));
    QCOMPARE(f->state.configStep, 5);

    f->hub.send(acknowledgement(uart));
    // No further frame follows the last answer, so there is none to wait for and the outcome has
    // to be polled.
    QTRY_COMPARE(outcomeLines(),
                 (QStringList{QStringLiteral("Can0配置成功"), QStringLiteral("Can2配置成功"), QStringLiteral("Uart配置成功")}));
    QVERIFY(f->hub.staysSilent());
    QCOMPARE(f->state.configStep, 6);
    for (int k = 0; k < ChannelCount; ++k)
        QVERIFY(!f->state.channelReplyPending[k]);
}

void ChannelSaveTest::save_echoWithChangedSettingsByte_reportsFailureAndStops_data()
{
    QTest::addColumn<int>("position");
    QTest::newRow("rate code") << 6;
    QTest::newRow("route mask") << 7;
    QTest::newRow("frame mode") << 8;
    QTest::newRow("interval low byte") << 10;
}

void ChannelSaveTest::save_echoWithChangedSettingsByte_reportsFailureAndStops()
{
    QFETCH(int, position);

    applySettings(*f, validCan(0) + validCan(2) + QStringList{"UartBr=9600bps"});
    f->hub.send(acknowledgement(pressSave()));
    const QByteArray can2 = f->hub.waitForWritten(13);
    QCOMPARE(can2.size(), 13);

    // The byte is changed before acknowledgement() computes the check byte, so the answer is well
    // formed and differs in the setting alone.
    QByteArray changed = can2;
    changed[position] = char(changed.at(position) ^ 0x01);
    f->hub.send(acknowledgement(changed));

    QTRY_COMPARE(outcomeLines(), (QStringList{QStringLiteral("Can0配置成功"), QStringLiteral("Can2配置失败")}));
    QVERIFY(f->hub.staysSilent());
    QCOMPARE(f->state.configStep, 2);
    // Both flags stay set after a failure: slot 2 was not confirmed and slot 5 was never sent.
    QVERIFY(f->state.channelReplyPending[2]);
    QVERIFY(f->state.channelReplyPending[5]);
}

void ChannelSaveTest::save_portClosed_showsMessageAndStillCountsAsSavePress()
{
    f->closePort();
    applySettings(*f, validCan(0));
    // A flag set by hand shows that a press with the port closed neither sets nor clears any: slot
    // 3 keeps it and slot 0 gets none.
    f->state.channelReplyPending[3] = true;

    f->click("CanchannSave");

    QCOMPARE(f->boxes.onlyText(), QStringLiteral("请打开串口"));
    QCOMPARE(f->boxes.boxes.first().title, QStringLiteral("Error"));
    QVERIFY(f->state.channelSaveActive);
    QVERIFY(f->hub.staysSilent());
    QCOMPARE(bytesOf(f->state.channelFrames[0]), QByteArray(FrameBufferSize, 0));
    QVERIFY(!f->state.channelReplyPending[0]);
    QVERIFY(f->state.channelReplyPending[3]);
}

void ChannelSaveTest::save_buildErrorAfterTwoChannels_laterSaveSendsNeitherFrame()
{
    // The + binds before the <<, so this entry comes last and its 20 replaces the 100 from
    // validCan(2).
    applySettings(*f, validCan(0) + validCan(1) + validCan(2) << "Can2ChTime=20");
    f->click("CanchannSave");
    QCOMPARE(f->boxes.onlyText(), QStringLiteral("请检查时间设置"));
    QVERIFY(f->hub.staysSilent());
    for (int k = 0; k < ChannelCount; ++k)
        QVERIFY(!f->state.channelReplyPending[k]);

    applySettings(*f, {"Can0Br=NO", "Can1Br=NO", "Can2Br=NO", "UartBr=4800bps"});
    const QByteArray uart = pressSave();
    QCOMPARE(uart, hex("55 01 31 01 06 05 00 00 00 00 00 67 aa"));
    QCOMPARE(f->state.configStep, 5);
    f->hub.send(acknowledgement(uart));
    QTRY_COMPARE(outcomeLines(), QStringList{QStringLiteral("Uart配置成功")});
    QVERIFY(f->hub.staysSilent());
}

void ChannelSaveTest::save_channelLeftOutOfNewSave_isNotSentFromEarlierSave()
{
    // CAN4's frame goes out and the hub never answers.
    applySettings(*f, validCan(4));
    const QByteArray can4 = pressSave();
    QCOMPARE(can4, bytesOf(f->state.channelFrames[4]).left(13));

    applySettings(*f, QStringList{"Can4Br=NO"} + validCan(1));
    const QByteArray can1 = pressSave();
    QCOMPARE(quint8(can1.at(PayloadPos)), quint8(1));
    // Slot 4 lies after slot 1, so a flag left over here could send the old frame once CAN1 is
    // acknowledged.
    QVERIFY(!f->state.channelReplyPending[4]);

    f->hub.send(acknowledgement(can1));
    QTRY_COMPARE(outcomeLines(), QStringList{QStringLiteral("Can1配置成功")});
    QVERIFY(f->hub.staysSilent());
}

void ChannelSaveTest::save_allRatesNoAfterFailedAcknowledgement_sendsNoZeroFrame()
{
    applySettings(*f, validCan(0));
    QByteArray changed = pressSave();
    changed[6] = char(changed.at(6) ^ 0x01);
    f->hub.send(acknowledgement(changed));
    QTRY_COMPARE(outcomeLines(), QStringList{QStringLiteral("Can0配置失败")});

    applySettings(*f, {"Can0Br=NO"});
    // Clicked directly, since pressSave() would wait for a frame that must not come.
    f->click("CanchannSave");

    QCOMPARE(f->boxes.boxes.size(), 0);
    QVERIFY(f->hub.staysSilent());
    for (int k = 0; k < ChannelCount; ++k)
        QVERIFY(!f->state.channelReplyPending[k]);
    // Nothing went out, and the window says why.
    QCOMPARE(f->receiveLines().last(), QStringLiteral("没有要保存的通道：每个通道的波特率都是“NO”"));
}

// The tests use widgets, which need the application object that QTEST_GUILESS_MAIN would not
// create.
QTEST_MAIN(ChannelSaveTest)
#include "tst_channelsave.moc"
