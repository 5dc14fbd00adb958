#include "receivetext.h"

#include <QLabel>
#include <QTest>

#include <cstring>

namespace {

QByteArray channelFrame(int k)
{
    return makeFrame(Command::ChannelSettings, char(k) + hex("03 21 82 01 f4"));
}

const QByteArray transOpen = makeFrame(Command::TransparentSetting, hex("80 00 05"));
const QByteArray resetRequest = hex("55 01 d1 01 09 53 59 53 5f 52 45 53 45 54 de aa");

// The hub's echo of a request, with its own flag and check byte.
QByteArray echo(QByteArray frame, quint8 flag = ResetAckFlag)
{
    frame[FlagPos] = char(flag);
    frame[frame.size() - 2] = char(0x5a);
    return frame;
}

QByteArray changed(QByteArray frame, int pos)
{
    frame[pos] = char(frame[pos] ^ 0x01);
    return frame;
}

void place(quint8 *storage, const QByteArray &frame)
{
    std::memcpy(storage, frame.constData(), size_t(frame.size()));
}

bool allZero(const QByteArray &bytes)
{
    return bytes.count('\0') == bytes.size();
}

} // namespace

// How each reply that tells whether a command was taken is judged and reported.
class AcknowledgementsTest : public QObject
{
    Q_OBJECT

private slots:
    void init() { f.reset(new HubFixture); }
    void cleanup() { f.reset(); }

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

private:
    std::unique_ptr<HubFixture> f;
};

void AcknowledgementsTest::channelAcknowledgement_data()
{
    QTest::addColumn<int>("channel");
    QTest::addColumn<bool>("positive");
    QTest::addColumn<QString>("line");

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
        place(f->state.channelFrameData(k), channelFrame(k));
        f->state.channelReplyPending(k) = true;
    }
    f->state.configStep() = UartChannel; // nothing is sent after this one
    f->state.lastCommand() = f->state.channelFrameAddress(channel);

    const QByteArray reply = echo(channelFrame(channel));
    f->window.processReceived(positive ? reply : changed(reply, 9));

    QCOMPARE(statusText(*f), shown({line}));
    QCOMPARE(f->state.channelReplyPending(channel), !positive);
    QVERIFY(allZero(f->state.channelFrame(channel)));
    for (int k = 0; k < ChannelCount; ++k) {
        if (k != channel)
            QCOMPARE(f->state.channelFrame(k).left(13), channelFrame(k));
    }
    QCOMPARE(f->state.rxBuffer(), QByteArray());
}

void AcknowledgementsTest::channelAcknowledgement_noPendingChannel_ignored()
{
    place(f->state.channelFrameData(0), channelFrame(0));
    f->state.channelReplyPending(0) = true;
    f->state.lastCommand() = f->state.channelFrameAddress(0);

    f->window.processReceived(echo(channelFrame(3)));

    QCOMPARE(statusText(*f), QString());
    QVERIFY(f->state.channelReplyPending(0));
    QCOMPARE(f->state.channelFrame(0).left(13), channelFrame(0));
    QCOMPARE(f->state.rxBuffer(), QByteArray());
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
    place(f->state.channelFrameData(2), channelFrame(2));
    f->state.channelReplyPending(2) = true;
    place(f->state.transSetFrameData(), transOpen);
    f->state.transReplyPending() = true;
    f->choose("TransSwitch", QStringLiteral("TransOpen"));

    f->window.processReceived(reply + hex("55 01 c2 01 00 97 aa"));

    QCOMPARE(statusText(*f), shown({"读取固件版本成功\n", "", "读取固件版本成功\n"}));
    QVERIFY(f->state.channelReplyPending(2));
    QCOMPARE(f->state.channelFrame(2).left(13), channelFrame(2));
    QCOMPARE(f->state.transSetFrame().left(10), transOpen);
    QVERIFY(!f->state.transparentOn());
    QCOMPARE(f->state.rxBuffer(), QByteArray());
}

void AcknowledgementsTest::transparentAcknowledgement_data()
{
    QTest::addColumn<QString>("switchEntry");
    QTest::addColumn<bool>("wasOn");
    QTest::addColumn<bool>("positive");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<bool>("on");
    QTest::addColumn<bool>("stillPending");

    QTest::newRow("TransOpen positive") << "TransOpen" << false << true
                                        << QStringList{"数据透传设置成功\r\n", "数据透传打开\r\n"} << true << false;
    QTest::newRow("TransOff positive") << "TransOff" << true << true
                                       << QStringList{"数据透传设置成功\r\n", "数据透传关闭\r\n"} << false << false;
    QTest::newRow("NO positive") << "NO" << true << true << QStringList{"数据透传设置成功\r\n"} << true << true;
    QTest::newRow("TransOpen negative") << "TransOpen" << false << false << QStringList{"数据透传设置失败\r\n"}
                                        << false << true;
    QTest::newRow("TransOff negative") << "TransOff" << true << false << QStringList{"数据透传设置失败\r\n"} << true
                                       << true;
}

void AcknowledgementsTest::transparentAcknowledgement()
{
    QFETCH(QString, switchEntry);
    QFETCH(bool, wasOn);
    QFETCH(bool, positive);
    QFETCH(QStringList, lines);
    QFETCH(bool, on);
    QFETCH(bool, stillPending);

    f->choose("TransSwitch", switchEntry);
    f->state.transparentOn() = wasOn;
    f->state.transparentOff() = !wasOn;
    place(f->state.transSetFrameData(), transOpen);
    f->state.lastCommand() = f->state.transSetFrameAddress();
    f->state.transReplyPending() = true;
    f->state.transRxBuffer() = hex("12 34 56");

    const QByteArray reply = echo(transOpen);
    f->window.processReceived(positive ? reply : changed(reply, 7));

    QCOMPARE(statusText(*f), shown(lines));
    QCOMPARE(f->state.transparentOn(), on);
    QCOMPARE(f->state.transparentOff(), !on);
    QCOMPARE(f->state.transReplyPending(), stillPending);
    QCOMPARE(f->state.transRxBuffer(), positive ? QByteArray() : hex("12 34 56"));
    QVERIFY(allZero(f->state.transSetFrame()));
}

// The acknowledged frame is gone, so the same echo again matches nothing.
// TransOff keeps the second echo off the raw path.
void AcknowledgementsTest::transparentAcknowledgement_repeated_negative()
{
    f->choose("TransSwitch", QStringLiteral("TransOff"));
    place(f->state.transSetFrameData(), transOpen);
    f->state.lastCommand() = f->state.transSetFrameAddress();
    f->state.transReplyPending() = true;

    f->window.processReceived(echo(transOpen) + echo(transOpen));

    QCOMPARE(statusText(*f), shown({"数据透传设置成功\r\n", "数据透传关闭\r\n", "数据透传设置失败\r\n"}));
    QVERIFY(f->state.transparentOff());
}

void AcknowledgementsTest::resetReply_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("line");

    QTest::newRow("flag 0x02, own check byte") << echo(resetRequest, 0x02) << "系统复位成功\n";
    QTest::newRow("exact echo, flag 0x01") << resetRequest << "系统复位成功\n";
    QTest::newRow("flag 0x01, own check byte") << echo(resetRequest, 0x01) << "系统复位失败\n";
    QTest::newRow("flag 0x03") << echo(resetRequest, 0x03) << "系统复位失败\n";
    QTest::newRow("payload changed") << changed(echo(resetRequest, 0x02), 9) << "系统复位失败\n";
    QTest::newRow("too short") << resetRequest.left(12) + hex("00 aa") << "系统复位失败\n";
}

void AcknowledgementsTest::resetReply()
{
    QFETCH(QByteArray, reply);
    QFETCH(QString, line);
    f->state.resetFrame() = resetRequest;
    f->state.resetReplyPending() = true;

    f->window.processReceived(reply);

    QCOMPARE(statusText(*f), shown({line}));
    QVERIFY(!f->state.resetReplyPending());
    QCOMPARE(f->state.resetFrame(), resetRequest);
}

void AcknowledgementsTest::versionReply_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("hexLine");

    QTest::newRow("V1.0") << hex("55 01 c2 01 04 56 31 2e 30 ea aa") << "V1.0"
                          << "56312e30";
    QTest::newRow("text up to the first zero byte") << makeFrame(Command::FirmwareVersion, hex("56 32 00 41")) << "V2"
                                                    << "56320041";
    QTest::newRow("UTF-8 text") << makeFrame(Command::FirmwareVersion, QByteArray("固件2")) << "固件2"
                                << "e59bbae4bbb632";
    QTest::newRow("no payload") << hex("55 01 c2 01 00 97 aa") << "" << "";
    QTest::newRow("length byte beyond what arrived") << hex("55 01 c2 01 08 56 31 2e 30 41 aa") << "V1.0"
                                                     << "56312e30";
    QTest::newRow("six bytes") << hex("55 01 c2 01 04 aa") << "" << "";
}

void AcknowledgementsTest::versionReply()
{
    QFETCH(QByteArray, reply);
    QFETCH(QString, version);
    QFETCH(QString, hexLine);
    f->state.versionReplyPending() = true;

    f->window.processReceived(reply);

    QCOMPARE(f->find<QLabel>("FirmwareV")->text(), version);
    QCOMPARE(statusText(*f), shown({"读取固件版本成功\n", hexLine, "读取固件版本成功\n"}));
    QVERIFY(!f->state.versionReplyPending());
    QCOMPARE(f->state.rxBuffer(), QByteArray());
}

QTEST_MAIN(AcknowledgementsTest)
#include "tst_acknowledgements.moc"
