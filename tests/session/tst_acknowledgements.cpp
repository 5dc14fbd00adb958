/*
 * Feeds hand-made hub replies to processReceived and checks the text in the window together with
 * the flags and frames left in the session state. A test first fills in f->state by hand, such as
 * the stored request or a pending flag, then passes in the reply bytes and compares.
 * Acknowledgements are built from the request itself: echo() gives the positive form and changed()
 * spoils one byte of it for the negative one. Query replies are built from payload bytes, and
 * their expected lines from the tables and helpers below.
 */
#include "support/sessiontestcase.h"

#include <QSignalSpy>
#include <QTest>

#include <cstring>
#include <memory>

namespace {

// The payload is the channel number and 5 settings bytes. With 5 bytes before it and the check and
// end bytes behind it, the frame has 13 bytes, the length compared in the tests.
QByteArray channelFrame(int k)
{
    return makeFrame(Command::ChannelSettings, char(k) + hex("03 21 82 01 f4"));
}

// 3 payload bytes make a frame of 10. The payload starts at index 5, so the 05 is at index 7.
const QByteArray transOpen = makeFrame(Command::TransparentSetting, hex("80 00 05"));
const QByteArray resetRequest = hex("55 01 d1 01 09 53 59 53 5f 52 45 53 45 54 de aa");

// The hub's echo of a request, with its own flag and check byte.
QByteArray echo(QByteArray frame, quint8 flag = ResetAckFlag)
{
    // The frame is taken by value, so the request passed in stays as it was.
    frame[FlagPos] = char(flag);
    // The check byte is the last but one. It is set to 0x5a whatever the frame holds, so a reply
    // expected to succeed must be judged without comparing this byte to the request's.
    frame[frame.size() - 2] = char(0x5a);
    return frame;
}

QByteArray changed(QByteArray frame, int pos)
{
    // Flipping a bit gives a different byte whatever was there before, which writing a fixed value
    // would not.
    frame[pos] = char(frame[pos] ^ 0x01);
    return frame;
}

// The storage must have room for the whole frame. Bytes behind the frame keep their value, which
// is why the tests cut the storage to the frame's length before comparing.
void place(quint8 *storage, const QByteArray &frame)
{
    std::memcpy(storage, frame.constData(), size_t(frame.size()));
}

bool allZero(const QByteArray &bytes)
{
    return bytes.count('\0') == bytes.size();
}

// The index is the rate code in the reply. The texts are compared exactly, so the full-width colon
// in the first entry is part of what is expected.
const char *const canRates[] = {"CAN波特率：5Kbps",  "CAN波特率:10Kbps",  "CAN波特率:20Kbps",
                                "CAN波特率:25Kbps",  "CAN波特率:50Kbps",  "CAN波特率:100Kbps",
                                "CAN波特率:125Kbps", "CAN波特率:250Kbps", "CAN波特率:500Kbps"};
const char *const uartRates[] = {"CAN波特率:4800bps",   "CAN波特率:9600bps",   "CAN波特率:19200bps",
                                 "CAN波特率:38400bps",  "CAN波特率:57600Kbps", "CAN波特率:115200bps",
                                 "CAN波特率:128000bps", "CAN波特率:230400bps", "CAN波特率:256000bps"};
// The index is the last payload byte of a channel query reply.
const char *const busStates[] = {"总线检查状态", "正常通信状态", "线路短接状态", "线路反接状态", "线路未连接状态"};

// Bits 0 to 4 stand for CAN0 to CAN4 and bit 5 for the UART. For example 0x1e is 01 1110 in
// binary: CAN1 to CAN4 are forwarded to, CAN0 and the UART are not. Higher bits have no effect.
QStringList routeLines(int mask)
{
    QStringList lines;
    for (int bit = 0; bit < 5; ++bit)
        lines << (mask >> bit & 1 ? QStringLiteral("转发都CAN%1") : QStringLiteral("不转发到CAN%1")).arg(bit);
    lines << (mask & 0x20 ? QStringLiteral("转发到串口") : QStringLiteral("不转发到串口"));
    return lines;
}

// The lines of a channel query reply; an empty text stands for a line left out.
QStringList channelReplyLines(const QString &channel, const QString &rate, int routeMask, const QStringList &mode,
                              const QString &interval, const QString &bus)
{
    // + binds tighter than <<, so the lists are joined first and the interval and bus lines are
    // appended to the result.
    QStringList lines = QStringList{channel, rate} + routeLines(routeMask) + mode
        << QStringLiteral("检查时间为0x") + interval << bus;
    // A null QString compares equal to an empty one, so this drops the lines passed as "".
    lines.removeAll(QString());
    return lines;
}

QByteArray channelReply(const char *payload)
{
    return makeFrame(Command::ChannelQuery, hex(payload));
}

} // namespace

// Lets the switchChoice column hold this type in a QVariant.
Q_DECLARE_METATYPE(TransSwitchChoice)

// How each reply that tells whether a command was taken is judged and
// reported, and how the replies to the configuration queries are shown.
// Every reply here is handed to the receive path directly; the port stays closed.
class AcknowledgementsTest : public SessionTestCase
{
    Q_OBJECT

public:
    AcknowledgementsTest() : SessionTestCase(Port::Closed) {}

private slots:
    void channelAcknowledgement_data();
    void channelAcknowledgement();
    void channelAcknowledgement_noPendingChannel_ignored();
    void nothingSentYet_acknowledgementIgnored_data();
    void nothingSentYet_acknowledgementIgnored();
    void transparentAcknowledgement_data();
    void transparentAcknowledgement();
    void transparentAcknowledgement_repeated_negative();
    void resetReply_data();
    void resetReply();
    void versionReply_data();
    void versionReply();
    void queryReply_data();
    void queryReply();
};

void AcknowledgementsTest::channelAcknowledgement_data()
{
    QTest::addColumn<int>("channel");
    QTest::addColumn<bool>("positive");
    QTest::addColumn<QString>("line");

    // Ordered by channel number, since the loop index is both the name's position and the channel:
    // 0 to 4 are CAN, 5 is the UART.
    const char *names[ChannelCount] = {"Can0", "Can1", "Can2", "Can3", "Can4", "Uart"};
    for (int k = 0; k < ChannelCount; ++k) {
        QTest::addRow("%s positive", names[k]) << k << true << QString::fromLatin1(names[k]) + "配置成功\r\n";
        QTest::addRow("%s negative", names[k]) << k << false << QString::fromLatin1(names[k]) + "配置失败\r\n";
    }
}

void AcknowledgementsTest::channelAcknowledgement()
{
    QFETCH(int, channel);
    QFETCH(bool, positive);
    QFETCH(QString, line);

    // Every channel pending, so the channel number alone picks the frame.
    for (int k = 0; k < ChannelCount; ++k) {
        place(f->state.channelFrames[k], channelFrame(k));
        f->state.channelReplyPending[k] = true;
    }
    f->state.configStep = UartChannel; // nothing is sent after this one
    // Names the request being answered. Without it the same echo is ignored, as
    // nothingSentYet_acknowledgementIgnored expects.
    f->state.lastCommand = f->state.channelFrames[channel];

    const QByteArray reply = echo(channelFrame(channel));
    // Index 9 is the fifth payload byte, 0x01 in channelFrame, so the negative reply has 0x00
    // there. The channel number at index 5 stays intact, so the failure is still reported for the
    // right channel.
    f->session.processReceived(positive ? reply : changed(reply, 9));

    QCOMPARE(f->statusText(), shown({line}));
    // A failure leaves the channel pending, while the stored frame is zeroed in both cases.
    QCOMPARE(f->state.channelReplyPending[channel], !positive);
    QVERIFY(allZero(bytesOf(f->state.channelFrames[channel])));
    for (int k = 0; k < ChannelCount; ++k) {
        if (k != channel)
            QCOMPARE(bytesOf(f->state.channelFrames[k]).left(13), channelFrame(k));
    }
    QCOMPARE(f->state.rxBuffer, QByteArray());
}

void AcknowledgementsTest::channelAcknowledgement_noPendingChannel_ignored()
{
    place(f->state.channelFrames[0], channelFrame(0));
    f->state.channelReplyPending[0] = true;
    f->state.lastCommand = f->state.channelFrames[0];

    // Channel 3 has neither a stored frame nor a pending flag. Its reply is used up without a line
    // and must not be counted for channel 0, which is still waiting.
    f->session.processReceived(echo(channelFrame(3)));

    QCOMPARE(f->statusText(), QString());
    QVERIFY(f->state.channelReplyPending[0]);
    QCOMPARE(bytesOf(f->state.channelFrames[0]).left(13), channelFrame(0));
    QCOMPARE(f->state.rxBuffer, QByteArray());
}

void AcknowledgementsTest::nothingSentYet_acknowledgementIgnored_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::newRow("channel settings") << echo(channelFrame(2));
    QTest::newRow("transparent setting") << echo(transOpen);
}

void AcknowledgementsTest::nothingSentYet_acknowledgementIgnored()
{
    QFETCH(QByteArray, reply);
    // Frames and pending flags are in place for both rows, but lastCommand is not set, as before a
    // first send.
    place(f->state.channelFrames[2], channelFrame(2));
    f->state.channelReplyPending[2] = true;
    place(f->state.transSetFrame, transOpen);
    f->state.transReplyPending = true;
    // With Open chosen, an accepted echo would turn transparentOn on, so the check below would
    // notice it.
    f->session.setTransparentSwitch(TransSwitchChoice::Open);

    // The version reply behind the acknowledgement shows that the ignored frame was taken off the
    // buffer and reading went on: only the version lines appear.
    f->session.processReceived(reply + hex("55 01 c2 01 00 97 aa"));

    QCOMPARE(f->statusText(), shown({"读取固件版本成功\n", "", "读取固件版本成功\n"}));
    QVERIFY(f->state.channelReplyPending[2]);
    QCOMPARE(bytesOf(f->state.channelFrames[2]).left(13), channelFrame(2));
    QCOMPARE(bytesOf(f->state.transSetFrame).left(10), transOpen);
    QVERIFY(!f->state.transparentOn);
    QCOMPARE(f->state.rxBuffer, QByteArray());
}

void AcknowledgementsTest::transparentAcknowledgement_data()
{
    QTest::addColumn<TransSwitchChoice>("switchChoice");
    QTest::addColumn<bool>("wasOn");
    QTest::addColumn<bool>("positive");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<bool>("on");
    QTest::addColumn<bool>("stillPending");

    // In the Open and Off rows that succeed, wasOn is the opposite of the result, so the switch
    // can be seen to happen.
    QTest::newRow("TransOpen positive") << TransSwitchChoice::Open << false << true
                                        << QStringList{"数据透传设置成功\r\n", "数据透传打开\r\n"} << true << false;
    QTest::newRow("TransOff positive") << TransSwitchChoice::Off << true << true
                                       << QStringList{"数据透传设置成功\r\n", "数据透传关闭\r\n"} << false << false;
    // With no choice made the success is reported, but there is nothing to switch to: the state
    // stays as it was and the reply stays pending.
    QTest::newRow("NO positive") << TransSwitchChoice::NotChosen << true << true
                                 << QStringList{"数据透传设置成功\r\n"} << true << true;
    // A failure changes neither the state nor the pending flag, whichever way the switch was set.
    QTest::newRow("TransOpen negative") << TransSwitchChoice::Open << false << false
                                        << QStringList{"数据透传设置失败\r\n"} << false << true;
    QTest::newRow("TransOff negative") << TransSwitchChoice::Off << true << false
                                       << QStringList{"数据透传设置失败\r\n"} << true << true;
}

void AcknowledgementsTest::transparentAcknowledgement()
{
    QFETCH(TransSwitchChoice, switchChoice);
    QFETCH(bool, wasOn);
    QFETCH(bool, positive);
    QFETCH(QStringList, lines);
    QFETCH(bool, on);
    QFETCH(bool, stillPending);

    f->session.setTransparentSwitch(switchChoice);
    f->state.transparentOn = wasOn;
    place(f->state.transSetFrame, transOpen);
    f->state.lastCommand = f->state.transSetFrame;
    f->state.transReplyPending = true;
    // Raw bytes from before the acknowledgement. Success empties this buffer, even with no choice
    // made; failure leaves it alone. Where wasOn is true, it also shows that the reply was not
    // added to it as raw data.
    f->state.transRxBuffer = hex("12 34 56");

    const QByteArray reply = echo(transOpen);
    // Index 7 is the last payload byte, so 05 becomes 04.
    f->session.processReceived(positive ? reply : changed(reply, 7));

    QCOMPARE(f->statusText(), shown(lines));
    QCOMPARE(f->state.transparentOn, on);
    QCOMPARE(f->state.transparentOff(), !on);
    QCOMPARE(f->state.transReplyPending, stillPending);
    QCOMPARE(f->state.transRxBuffer, positive ? QByteArray() : hex("12 34 56"));
    QVERIFY(allZero(bytesOf(f->state.transSetFrame)));
}

// The acknowledged frame is gone, so the same echo again matches nothing.
// TransOff keeps the second echo off the raw path.
void AcknowledgementsTest::transparentAcknowledgement_repeated_negative()
{
    f->session.setTransparentSwitch(TransSwitchChoice::Off);
    place(f->state.transSetFrame, transOpen);
    f->state.lastCommand = f->state.transSetFrame;
    f->state.transReplyPending = true;

    // Both echoes come in one read, so the second is judged after the first has taken effect. It
    // is not passed over in silence but reported as a failure, and the switch made by the first
    // stays.
    f->session.processReceived(echo(transOpen) + echo(transOpen));

    QCOMPARE(f->statusText(), shown({"数据透传设置成功\r\n", "数据透传关闭\r\n", "数据透传设置失败\r\n"}));
    QVERIFY(f->state.transparentOff());
}

// Success takes either an exact copy of the request, or flag 0x02 with the payload unchanged and
// any check byte. Flag 0x01 with a different check byte is neither, so it fails.
void AcknowledgementsTest::resetReply_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("line");

    QTest::newRow("flag 0x02, own check byte") << echo(resetRequest, 0x02) << "系统复位成功\n";
    QTest::newRow("exact echo, flag 0x01") << resetRequest << "系统复位成功\n";
    QTest::newRow("flag 0x01, own check byte") << echo(resetRequest, 0x01) << "系统复位失败\n";
    QTest::newRow("flag 0x03") << echo(resetRequest, 0x03) << "系统复位失败\n";
    QTest::newRow("payload changed") << changed(echo(resetRequest, 0x02), 9) << "系统复位失败\n";
    // The length byte still says 9, but only 7 payload bytes come before the check and end bytes.
    QTest::newRow("too short") << resetRequest.left(12) + hex("00 aa") << "系统复位失败\n";
}

void AcknowledgementsTest::resetReply()
{
    QFETCH(QByteArray, reply);
    QFETCH(QString, line);
    f->state.resetFrame = resetRequest;
    f->state.resetReplyPending = true;

    f->session.processReceived(reply);

    QCOMPARE(f->statusText(), shown({line}));
    // Cleared after a failure too, unlike the channel and transparent flags. The request is also
    // kept, where those frames are zeroed.
    QVERIFY(!f->state.resetReplyPending);
    QCOMPARE(f->state.resetFrame, resetRequest);
}

void AcknowledgementsTest::versionReply_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("hexLine");

    QTest::newRow("V1.0") << hex("55 01 c2 01 04 56 31 2e 30 ea aa") << "V1.0"
                          << "56312e30";
    // The version ends at the zero byte, giving V2, but the hex line shows all 4 payload bytes.
    QTest::newRow("text up to the first zero byte") << makeFrame(Command::FirmwareVersion, hex("56 32 00 41")) << "V2"
                                                    << "56320041";
    QTest::newRow("UTF-8 text") << makeFrame(Command::FirmwareVersion, QByteArray("固件2")) << "固件2"
                                << "e59bbae4bbb632";
    QTest::newRow("no payload") << hex("55 01 c2 01 00 97 aa") << "" << "";
    // The length byte says 8 and 4 bytes arrived. The payload is cut to those, so the check byte
    // 41 does not show up as a letter A behind V1.0.
    QTest::newRow("length byte beyond what arrived") << hex("55 01 c2 01 08 56 31 2e 30 41 aa") << "V1.0"
                                                     << "56312e30";
    // One byte less than the 7 of a frame with an empty payload. It is still reported, with an
    // empty version.
    QTest::newRow("six bytes") << hex("55 01 c2 01 04 aa") << "" << "";
}

void AcknowledgementsTest::versionReply()
{
    QFETCH(QByteArray, reply);
    QFETCH(QString, version);
    QFETCH(QString, hexLine);
    f->state.versionReplyPending = true;
    // An empty version is reported too, so that a view drops the one it showed.
    QSignalSpy versions(&f->session, &HubSession::firmwareVersionRead);

    f->session.processReceived(reply);

    // One signal, although the success line appears twice in the window.
    QCOMPARE(versions.count(), 1);
    QCOMPARE(f->firmwareVersion, version);
    QCOMPARE(f->statusText(), shown({"读取固件版本成功\n", hexLine, "读取固件版本成功\n"}));
    QVERIFY(!f->state.versionReplyPending);
    QCOMPARE(f->state.rxBuffer, QByteArray());
}

// Payload bytes are channel, rate code, route mask, frame mode, two interval bytes and bus state,
// each read by its position in the frame. The echoed query 55 01 32 01 01 00 66 aa shows this:
// index 5 gives channel 0, index 6 the unknown rate 0x66, index 7 the mask 0xaa, which sets CAN1,
// CAN3 and the UART. Later positions do not exist, so their lines are left out.
void AcknowledgementsTest::queryReply_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QStringList>("lines");

    // Spelled out in full instead of built by channelReplyLines, so the helper is not the only
    // source of expected text.
    QTest::newRow("CAN0 example") << channelReply("00 06 1e 81 00 64 01")
                                  << QStringList{"CAN通道0",    "CAN波特率:125Kbps", "不转发到CAN0", "转发都CAN1",
                                                 "转发都CAN2",  "转发都CAN3",        "转发都CAN4",   "不转发到串口",
                                                 "扩展帧",      "单次检查模式",      "检查时间为0x0064",
                                                 "正常通信状态"};
    QTest::newRow("UART, rate code 0")
        << channelReply("05 00 1e 81 00 64 01")
        << channelReplyLines("UART通道", "CAN波特率:4800bps", 0x1e, {"扩展帧", "单次检查模式"}, "0064", "正常通信状态");
    // An unknown channel loses its own line only; the rate is then looked up as for a CAN channel.
    QTest::newRow("channel 7: no channel line, CAN rates")
        << channelReply("07 00 00 01 00 64 01")
        << channelReplyLines("", "CAN波特率：5Kbps", 0, {"标准帧", "单次检查模式"}, "0064", "正常通信状态");

    // Runs to 9, one past both tables, where the rate line is left out and the others stay.
    for (int code = 0; code <= 9; ++code) {
        const QByteArray fields = char(code) + hex("00 01 00 64 01");
        const QByteArray can = makeFrame(Command::ChannelQuery, char(2) + fields);
        const QByteArray uart = makeFrame(Command::ChannelQuery, char(UartChannel) + fields);
        QTest::addRow("CAN rate code %d", code)
            << can << channelReplyLines("CAN通道2", code < 9 ? canRates[code] : "", 0, {"标准帧", "单次检查模式"},
                                        "0064", "正常通信状态");
        QTest::addRow("UART rate code %d", code)
            << uart << channelReplyLines("UART通道", code < 9 ? uartRates[code] : "", 0, {"标准帧", "单次检查模式"},
                                         "0064", "正常通信状态");
    }

    // The high bit means an extended frame, and the rest picks the check mode: 1 single, 2
    // repeated, 3 none. Other values, as in 80 and 84, give no check line. Without the high bit,
    // 00 gives no frame type line either.
    const struct { const char *mode; QStringList lines; } modes[] = {
        {"00", {}},                         {"80", {"扩展帧"}},
        {"82", {"扩展帧", "循环检查模式"}}, {"03", {"标准帧", "无检查模式"}},
        {"01", {"标准帧", "单次检查模式"}}, {"84", {"扩展帧"}},
    };
    for (const auto &m : modes)
        QTest::addRow("frame mode %s", m.mode)
            << channelReply(qPrintable(QStringLiteral("01 08 3f %1 ab cd 00").arg(QLatin1String(m.mode))))
            << channelReplyLines("CAN通道1", "CAN波特率:500Kbps", 0x3f, m.lines, "abcd", "总线检查状态");

    // State 5 is one past the table and gives no bus line. The route mask 0xc0 sets only bits 6
    // and 7, so its lines are the same as for 0.
    for (int state = 0; state <= 5; ++state)
        QTest::addRow("bus state %d", state)
            << channelReply(qPrintable(QStringLiteral("04 07 c0 83 ff ff %1").arg(state, 2, 16, QLatin1Char('0'))))
            << channelReplyLines("CAN通道4", "CAN波特率:250Kbps", 0, {"扩展帧", "无检查模式"}, "ffff",
                                 state < 5 ? busStates[state] : "");

    // Too short for some positions: the hub answering with the query itself.
    QTest::newRow("channel query echoed") << hex("55 01 32 01 01 00 66 aa")
                                          << (QStringList{"CAN通道0"} + routeLines(0xaa));

    QTest::newRow("transparent example") << makeFrame(Command::TransparentQuery, hex("80 00 05"))
                                         << QStringList{"开启透传", "标准帧", "标准帧偏移:05\r\n"};
    QTest::newRow("transparent off, extended")
        << makeFrame(Command::TransparentQuery, hex("00 80 03")) << QStringList{"关闭透传", "扩展帧", "扩展帧偏移:03\r\n"};
    // 7f has its high bit clear, so it reads as off although it is not 0; 81 has it set, so it
    // reads as extended.
    QTest::newRow("transparent, only the high bits count")
        << makeFrame(Command::TransparentQuery, hex("7f 81 ab")) << QStringList{"关闭透传", "扩展帧", "扩展帧偏移:ab\r\n"};
    // The check byte 07 lands where the switch is read and the end byte aa where the frame type
    // is, giving off and extended. Nothing is left for the offset, so its line is missing.
    QTest::newRow("transparent query echoed") << hex("55 01 52 01 00 07 aa") << QStringList{"关闭透传", "扩展帧"};
}

void AcknowledgementsTest::queryReply()
{
    QFETCH(QByteArray, reply);
    QFETCH(QStringList, lines);
    f->state.queryReplyPending = true;

    f->session.processReceived(reply);

    QCOMPARE(f->statusText(), shown(lines));
    QVERIFY(!f->state.queryReplyPending);
    QCOMPARE(f->state.rxBuffer, QByteArray());
}

// Creates a QCoreApplication, so the tests run without a display.
QTEST_GUILESS_MAIN(AcknowledgementsTest)
#include "tst_acknowledgements.moc"
