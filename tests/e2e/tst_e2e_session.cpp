/*
 * Plays one user session against the simulated hub and compares both ends after each command: the
 * window's text, log rows and pending flags on one side, the hub's stored settings and received
 * frames on the other. The steps run in a fixed order within a single test and share the fixture,
 * so later ones rely on what earlier ones left: the saved routes decide which forwarded copy comes
 * back, and the traffic settings of one step shape the frames of later ones. Expected rows are
 * built by the helpers at the top from frame numbers noted before anything is sent.
 */
#include "commands/settingswidgets.h"
#include "mainwindow/framelogtable.h"
#include "simsession.h"

#include <QLabel>
#include <QTest>

#include <initializer_list>
#include <memory>

namespace {

// One channel as the user sets it, as the hub stores it and as the query shows it.
struct ChannelCase
{
    // The strings are the window's own texts, matched letter for letter, so their spelling must
    // follow the window's.
    const char *entry; // in enquireBox
    QStringList widgets;
    const char *stored; // rateCode, routeMask, frameMode, checkInterval high and low
    QStringList queryLines;
};

// FrameType and CheckMode are shared by the CAN channels: extended, cyclic check.
const QList<ChannelCase> &channelCases()
{
    // The order is the hub's channel order, since channelsSaved() uses the index as the channel
    // number. In routeMask bits 0 to 4 stand for CAN0 to CAN4 and bit 5 for the serial side: 0x22
    // routes to CAN1 and serial, 0x0d to CAN0, CAN2 and CAN3. The interval is typed in decimal and
    // stored as two bytes, so 1000 becomes 03 e8.
    static const QList<ChannelCase> cases = {
        {"CAN0",
         {"Can0Br=500Kpbs", "CAN01", "UART00", "Can0ChTime=21"},
         "08 22 82 00 15",
         {"CAN通道0", "CAN波特率:500Kbps", "不转发到CAN0", "转发都CAN1", "不转发到CAN2", "不转发到CAN3", "不转发到CAN4",
          "转发到串口", "扩展帧", "循环检查模式", "检查时间为0x0015", "正常通信状态"}},
        {"CAN1",
         {"Can1Br=250Kbps", "CAN10", "CAN12", "CAN13", "Can1ChTime=1000"},
         "07 0d 82 03 e8",
         {"CAN通道1", "CAN波特率:250Kbps", "转发都CAN0", "不转发到CAN1", "转发都CAN2", "转发都CAN3", "不转发到CAN4",
          "不转发到串口", "扩展帧", "循环检查模式", "检查时间为0x03e8", "正常通信状态"}},
        {"CAN2",
         {"Can2Br=5Kpbs", "UART20", "Can2ChTime=300"},
         "00 20 82 01 2c",
         {"CAN通道2", "CAN波特率：5Kbps", "不转发到CAN0", "不转发到CAN1", "不转发到CAN2", "不转发到CAN3", "不转发到CAN4",
          "转发到串口", "扩展帧", "循环检查模式", "检查时间为0x012c", "正常通信状态"}},
        {"CAN3",
         {"Can3Br=50Kpbs", "CAN30", "CAN31", "CAN32", "CAN34", "UART30", "Can3ChTime=65534"},
         "04 37 82 ff fe",
         {"CAN通道3", "CAN波特率:50Kbps", "转发都CAN0", "转发都CAN1", "转发都CAN2", "不转发到CAN3", "转发都CAN4",
          "转发到串口", "扩展帧", "循环检查模式", "检查时间为0xfffe", "正常通信状态"}},
        // The hub reports this line as not connected.
        {"CAN4",
         {"Can4Br=10Kpbs", "Can4ChTime=4660"},
         "01 00 82 12 34",
         {"CAN通道4", "CAN波特率:10Kbps", "不转发到CAN0", "不转发到CAN1", "不转发到CAN2", "不转发到CAN3", "不转发到CAN4",
          "不转发到串口", "扩展帧", "循环检查模式", "检查时间为0x1234", "线路未连接状态"}},
        {"UART",
         {"UartBr=115200bps", "UCAN0", "UCAN4"},
         "05 11 00 00 00",
         {"UART通道", "CAN波特率:115200bps", "转发都CAN0", "不转发到CAN1", "不转发到CAN2", "不转发到CAN3", "转发都CAN4",
          "不转发到串口", "检查时间为0x0000", "正常通信状态"}},
    };
    return cases;
}
// An index into channelCases(): the row whose last query line differs from the others.
constexpr int UnconnectedChannel = 4;
constexpr quint8 UnconnectedBusState = 4;

QByteArray storedBytes(const SimulatedHub::ChannelSettings &s)
{
    // The casts are needed because a braced list does not allow narrowing to char. The interval
    // goes high byte first.
    const char bytes[] = {char(s.rateCode), char(s.routeMask), char(s.frameMode), char(s.checkInterval >> 8),
                          char(s.checkInterval & 0xFF)};
    // The size is passed because the bytes may include zeros, where a plain C string would end: 08
    // 22 82 00 15 would keep three of its five bytes.
    return QByteArray(bytes, sizeof bytes);
}

// An 11-bit standard ID shifted by 5 fills the 16 bits of the raw frame's two ID bytes exactly.
constexpr int TransparentOffset = 5;

// The log row of a link frame as the window shows it.
QStringList linkFrameRow(quint32 number, const char *direction, const char *kind, const QString &id,
                         const QByteArray &frame)
{
    // The length byte is shown in decimal and counts more than the data: 0x0c shows as 12, four
    // bytes of flags, target and ID plus eight of data. The quint8 cast keeps values from 0x80 up
    // from turning negative.
    return {QString::number(number), QLatin1String(direction), QLatin1String(kind), QStringLiteral("stdandard"), id,
            QString::number(quint8(frame.at(LengthPos))), hexText(frame)};
}

QString hexDigits(quint32 value, int digits)
{
    // The width is a minimum: short values are padded with zeros, longer ones are not cut.
    return QStringLiteral("%1").arg(value, digits, 16, QLatin1Char('0'));
}

// A standard ID received in a link frame, as the window shows it.
QString linkIdText(quint32 id)
{
    return QStringLiteral("0x") + hexDigits(id, 4);
}

// A standard raw ID as the window shows it: shifted back, low-order byte first.
QString rawIdText(quint32 id)
{
    // For 0x123 this gives 0x2301.
    return QStringLiteral("0x") + hexDigits(id & 0xFF, 2) + hexDigits((id >> 8) & 0xFF, 2);
}

} // namespace

// One whole session of a user with the hub: every command, both modes, and
// the hub's own traffic, each outcome seen both in the window and in the hub.
class SessionTest : public SimTestCase
{
    Q_OBJECT

private slots:
    void session_everyCommandAndBothModes();

private:
    // The steps are ordinary member functions, not slots, so QtTest does not run them on its own;
    // their order is set by the list in session_everyCommandAndBothModes().
    void versionShown();
    void channelsSaved();
    void channelsQueried();
    void framesForwarded();
    void trafficLogged();
    void transparentSwitchedOn();
    void rawFramesBothWays();
    void transparentSwitchedOff();
    void hubReset();

    // Clears the receive window and presses TransmitSe with TransSwitch at `mode`.
    void switchTransparent(const char *mode);
};

void SessionTest::session_everyCommandAndBothModes()
{
    const auto steps = {&SessionTest::versionShown,          &SessionTest::channelsSaved,
                        &SessionTest::channelsQueried,       &SessionTest::framesForwarded,
                        &SessionTest::trafficLogged,         &SessionTest::transparentSwitchedOn,
                        &SessionTest::rawFramesBothWays,     &SessionTest::transparentSwitchedOff,
                        &SessionTest::hubReset};
    for (auto step : steps) {
        (this->*step)();
        // A failed QCOMPARE returns from the step alone, so the session has to stop here; later
        // steps would otherwise run on a state that was never reached.
        if (QTest::currentTestFailed())
            return;
    }
}

void SessionTest::versionShown()
{
    s->view.click("FirmwareVision");
    QTRY_COMPARE_WITH_TIMEOUT(s->view.find<QLabel>("FirmwareV")->text(), QStringLiteral("V1.0"), WaitMs);
    // The middle line is the reply's text in hex: 56 31 2e 30 spells V1.0. The parentheses keep
    // the commas of the braced list from splitting the macro's arguments.
    QCOMPARE(s->linesAfterLastRead(), (QStringList{"读取固件版本成功", "56312e30", "读取固件版本成功"}));
    QVERIFY(!s->state.versionReplyPending);
}

void SessionTest::channelsSaved()
{
    // Frame type and check mode are set once, before the channels, and a single click then saves
    // all six.
    applySettings(s->view, {"FrameType=extended", "CheckMode=CycleCheck"});
    for (const ChannelCase &c : channelCases())
        applySettings(s->view, c.widgets);
    s->view.click("CanchannSave");

    QTRY_COMPARE_WITH_TIMEOUT(s->outcomeLines(),
                              (QStringList{"Can0配置成功", "Can1配置成功", "Can2配置成功", "Can3配置成功", "Can4配置成功",
                                           "Uart配置成功"}),
                              WaitMs);
    QVERIFY(s->view.boxes.boxes.isEmpty());
    for (int k = 0; k < ChannelCount; ++k) {
        // Both sides go through hexText(), so a mismatch prints readable bytes.
        QCOMPARE(hexText(storedBytes(s->hub.channelSettings(k))), hexText(hex(channelCases().at(k).stored)));
        QVERIFY(!s->state.channelReplyPending[k]);
    }
    // One settings frame per channel: a repeated or missing one changes the size.
    QCOMPARE(s->framesTaken(Command::ChannelSettings).size(), ChannelCount);
}

void SessionTest::channelsQueried()
{
    // Set before the queries, because the reply for CAN4 must already report the line as not
    // connected.
    s->hub.setBusState(UnconnectedChannel, UnconnectedBusState);
    for (const ChannelCase &c : channelCases()) {
        // Cleared for each channel, so the lines compared belong to this query alone.
        s->clearReceiveWindow();
        s->view.choose("enquireBox", QLatin1String(c.entry));
        s->view.click("Enquiry");
        QTRY_COMPARE_WITH_TIMEOUT(s->linesAfterLastRead(), c.queryLines, WaitMs);
        QVERIFY(!s->state.queryReplyPending);
    }
}

// Sent to CAN2, which routes to the serial side, and CAN4, which does not:
// the hub transmits on both and passes the CAN2 copy back.
void SessionTest::framesForwarded()
{
    applySettings(s->view, {"FwCan2", "FwCan4"});
    s->view.click("forwardDate");
    QCOMPARE(s->lineCount("转发通道设置保存成功"), 1);

    const quint32 first = s->state.frameCount + 1;
    // The frame type is still extended from channelsSaved(), so it has to be set back for an
    // 11-bit ID.
    applySettings(s->view, {"FrameFormat=Dataframe", "FrameType=stdandard", "FrameID=123"});
    s->view.setText("textEdit_2", QStringLiteral("11 22 33 44 55 66 77 88"));
    s->view.click("sendButton");

    CanFrame can;
    can.id = 0x123;
    can.data = hex("11 22 33 44 55 66 77 88");
    QTRY_COMPARE_WITH_TIMEOUT(s->hub.transmissions().size(), 2, WaitMs);
    QCOMPARE(s->hub.transmissions().at(0).channel, 2);
    QCOMPARE(s->hub.transmissions().at(1).channel, 4);
    for (const SimulatedHub::Transmission &t : s->hub.transmissions())
        QVERIFY(t.frame == can);
    // The target byte 0x14 has bits 2 and 4 set, for CAN2 and CAN4. The byte before the closing aa
    // is the XOR of the bytes before it, a6 here, so a change to any of them changes it too.
    const QByteArray sent = hex("55 01 41 01 0c 00 14 01 23 11 22 33 44 55 66 77 88 a6 aa");
    QCOMPARE(s->framesTaken(Command::CanFrame), QList<QByteArray>{sent});

    QVERIFY(s->roundTrip());
    // The sent frame took number first, and the one copy passed back took the next; a copy from
    // CAN4 would make it one more.
    QCOMPARE(s->state.frameCount, first + 1);
    // The two rows differ on purpose: a sent ID appears as typed, 0x123, a received one with four
    // digits, 0x0123, and the kind is spelled differently.
    QCOMPARE(s->logEntry(first), linkFrameRow(first, "0x01", "Dataframe", QStringLiteral("0x123"), sent));
    QCOMPARE(s->logEntry(first + 1),
             linkFrameRow(first + 1, "0x02", "DateFrame", linkIdText(can.id), canFrameMessage(can, 2)));
}

// A hundred frames at a steady rate, cut across reads as they come: each one
// logged once, in order.
void SessionTest::trafficLogged()
{
    const quint32 before = s->state.frameCount;
    const quint32 firstTraffic = s->hub.nextTrafficNumber();
    SimulatedHub::Traffic traffic;
    traffic.framesPerSecond = 500;
    traffic.count = 100;
    traffic.channel = 3;
    s->hub.setTraffic(traffic);

    QTRY_COMPARE_WITH_TIMEOUT(s->state.frameCount, before + 100, WaitMs);
    QVERIFY(s->roundTrip());
    QCOMPARE(s->state.frameCount, before + 100);
    // The table keeps ten rows, so just the last ten frames can still be read. Frame k counts from
    // 0 and log numbers from the one after before, hence before + k + 1.
    for (quint32 k = 90; k < 100; ++k) {
        const CanFrame frame = trafficFrame(firstTraffic + k, traffic.extended, traffic.remote, traffic.dataLength);
        QCOMPARE(s->logEntry(before + k + 1),
                 linkFrameRow(before + k + 1, "0x02", "DateFrame", linkIdText(frame.id),
                              canFrameMessage(frame, traffic.channel)));
    }
}

void SessionTest::switchTransparent(const char *mode)
{
    s->clearReceiveWindow();
    applySettings(s->view, {QStringLiteral("TransSwitch=%1").arg(QLatin1String(mode)), "TransFrameType=stdandard",
                            QStringLiteral("OffsetBit=%1").arg(TransparentOffset)});
    s->view.click("TransmitSe");
}

void SessionTest::transparentSwitchedOn()
{
    switchTransparent("TransOpen");
    QTRY_COMPARE_WITH_TIMEOUT(s->linesAfterLastRead(), (QStringList{"数据透传设置成功", "数据透传打开"}), WaitMs);
    // The switch counts as done when both ends agree: the window's state and the hub's own mode
    // and offset.
    QVERIFY(!s->state.transReplyPending);
    QVERIFY(s->state.transparentOn);
    QVERIFY(s->hub.isTransparent());
    QCOMPARE(s->hub.transparentSettings().idOffset, quint8(TransparentOffset));

    s->clearReceiveWindow();
    s->view.choose("enquireBox", QStringLiteral("透传配置查询"));
    s->view.click("Enquiry");
    QTRY_COMPARE_WITH_TIMEOUT(s->linesAfterLastRead(), (QStringList{"开启透传", "标准帧", "标准帧偏移:05"}), WaitMs);
}

void SessionTest::rawFramesBothWays()
{
    const quint32 first = s->state.frameCount + 1;
    applySettings(s->view, {"FrameType=stdandard", "FrameID=123"});
    s->view.setText("textEdit_2", QStringLiteral("11 22 33 44 55 66 77 88"));
    s->view.click("sendButton");

    // 0x123 shifted left by 5 is 0x2460.
    const QByteArray raw = hex("24 60 11 22 33 44 55 66 77 88");
    QTRY_COMPARE_WITH_TIMEOUT(s->hub.receivedRawFrames(), QList<QByteArray>{raw}, WaitMs);
    // In a raw row the kind columns hold 00, and the length 08 counts the data without the two ID
    // bytes.
    QCOMPARE(s->logEntry(first),
             (QStringList{QString::number(first), "0x01", "00", "00", "0x2460", "08", hexText(raw)}));

    // The settings are those trafficLogged() left in the hub; the expected frames are built from
    // the same values.
    const SimulatedHub::Traffic traffic = s->hub.traffic();
    const quint32 firstTraffic = s->hub.nextTrafficNumber();
    s->hub.sendFrames(3);
    QTRY_COMPARE_WITH_TIMEOUT(s->state.frameCount, first + 3, WaitMs);
    QVERIFY(s->roundTrip());
    QCOMPARE(s->state.frameCount, first + 3);
    for (quint32 k = 0; k < 3; ++k) {
        const CanFrame frame = trafficFrame(firstTraffic + k, traffic.extended, traffic.remote, traffic.dataLength);
        const QStringList row = s->logEntry(first + 1 + k);
        QCOMPARE(row.at(NumberColumn), QString::number(first + 1 + k));
        QCOMPARE(row.mid(DirectionColumn, 3), (QStringList{"0x02", "00", "00"}));
        QCOMPARE(row.at(DataLengthColumn), QStringLiteral("08"));
        QCOMPARE(row.at(DataColumn), hexText(rawChunk(frame, false, TransparentOffset)));
        // Chunks of one read all carry the ID of the first.
        if (k == 0)
            QCOMPARE(row.at(FrameIdColumn), rawIdText(frame.id));
    }
    QCOMPARE(s->framesTaken(Command::CanFrame).size(), 1); // the raw frame was not taken for a link frame
}

void SessionTest::transparentSwitchedOff()
{
    switchTransparent("TransOff");
    QTRY_COMPARE_WITH_TIMEOUT(s->linesAfterLastRead(), (QStringList{"数据透传设置成功", "数据透传关闭"}), WaitMs);
    QVERIFY(!s->state.transReplyPending);
    QVERIFY(!s->state.transparentOn);
    QVERIFY(!s->hub.isTransparent());

    const quint32 number = s->state.frameCount + 1;
    const SimulatedHub::Traffic traffic = s->hub.traffic();
    // Worked out before sendFrames(), while the hub's next number still belongs to the frame about
    // to be sent.
    const CanFrame frame =
        trafficFrame(s->hub.nextTrafficNumber(), traffic.extended, traffic.remote, traffic.dataLength);
    s->hub.sendFrames(1);
    QTRY_COMPARE_WITH_TIMEOUT(s->state.frameCount, number, WaitMs);
    QCOMPARE(s->logEntry(number),
             linkFrameRow(number, "0x02", "DateFrame", linkIdText(frame.id), canFrameMessage(frame, traffic.channel)));
}

void SessionTest::hubReset()
{
    s->view.click("systemReset");
    // Waits for the success line, then makes sure that no failure was reported beside it.
    QTRY_COMPARE_WITH_TIMEOUT(s->lineCount("系统复位成功"), 1, WaitMs);
    QCOMPARE(s->lineCount("系统复位失败"), 0);
    QVERIFY(!s->state.resetReplyPending);
}

QTEST_MAIN(SessionTest)
#include "tst_e2e_session.moc"
