#include "support/hubtestcase.h"

#include <QTest>

#include <cstring>

// Frames typed in the send window, as they cross the serial line.
class SendWindowTest : public HubTestCase
{
    Q_OBJECT

public:
    SendWindowTest() : HubTestCase(Port::Open) {}

private slots:
    void send_writesEchoesAndLogsFrame_data();
    void send_writesEchoesAndLogsFrame();
    void send_refused_data();
    void send_refused();
    void transparentSend_data();
    void transparentSend();
    void strayCharacters_refusedWhateverTheHexBox_data();
    void strayCharacters_refusedWhateverTheHexBox();
    void press_endsSaveSoRepliesPassThrough_data();
    void press_endsSaveSoRepliesPassThrough();

private:
    void prepare() override;
    // What saving the forwarding targets leaves in txFrame.
    void saveTargets(quint8 mask);
    void type(const QString &format, const QString &type, const QString &id, const QString &data);
};

void SendWindowTest::prepare()
{
    // Every press must clear it, whatever the outcome.
    f->state.channelSaveActive = true;
}

void SendWindowTest::saveTargets(quint8 mask)
{
    quint8 *tx = f->state.txFrame;
    std::memset(tx, 0, TxFrameSize);
    std::memcpy(tx, "\x55\x01\x41\x01", 4);
    tx[6] = mask;
    f->state.forwardSaved = true;
}

void SendWindowTest::type(const QString &format, const QString &frameType, const QString &id, const QString &data)
{
    f->choose("FrameFormat", format);
    f->choose("FrameType", frameType);
    f->setText("FrameID", id);
    f->setText("textEdit_2", data);
}

void SendWindowTest::send_writesEchoesAndLogsFrame_data()
{
    QTest::addColumn<int>("mask");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("frameType");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("data");
    QTest::addColumn<bool>("hexSend");
    QTest::addColumn<QByteArray>("wire");
    QTest::addColumn<QString>("loggedId");

    const QString eight = QStringLiteral("11 22 33 44 55 66 77 88");
    QTest::newRow("standard data, CAN0 CAN1")
        << 0x03 << "Dataframe" << "stdandard" << "123" << eight << false
        << hex("55 01 41 01 0c 00 03 01 23 11 22 33 44 55 66 77 88 b1 aa") << "0x123";
    QTest::newRow("extended data, CAN4") << 0x10 << "Dataframe" << "extended" << "12345678" << "aa bb" << false
                                         << hex("55 01 41 01 08 80 10 12 34 56 78 aa bb 95 aa") << "0x12345678";
    QTest::newRow("standard remote, CAN2") << 0x04 << "RemoteFrame" << "stdandard" << "7FF" << "any text" << false
                                           << hex("55 01 41 01 04 40 04 07 ff ac aa") << "0x7FF";
    QTest::newRow("standard remote ID FFFF") << 0x01 << "RemoteFrame" << "stdandard" << "FFFF" << "" << false
                                             << makeFrame(Command::CanFrame, hex("40 01 ff ff")) << "0xFFFF";
    QTest::newRow("extended remote") << 0x01 << "RemoteFrame" << "extended" << "1FFFFFFF" << eight << false
                                     << makeFrame(Command::CanFrame, hex("c0 01 1f ff ff ff")) << "0x1FFFFFFF";
    QTest::newRow("extended data ID 1FFFFFFF, 8 bytes")
        << 0x1F << "Dataframe" << "extended" << "1FFFFFFF" << eight << false
        << makeFrame(Command::CanFrame, hex("80 1f 1f ff ff ff 11 22 33 44 55 66 77 88")) << "0x1FFFFFFF";
    QTest::newRow("ID typed 0x7FF") << 0x01 << "Dataframe" << "stdandard" << "0x7FF" << "01" << false
                                    << makeFrame(Command::CanFrame, hex("00 01 07 ff 01")) << "0x0x7FF";
    QTest::newRow("ID typed 7 FF") << 0x01 << "Dataframe" << "stdandard" << " 7 FF\t" << "01" << false
                                   << makeFrame(Command::CanFrame, hex("00 01 07 ff 01")) << "0x7FF";
    QTest::newRow("ID typed 7-FF") << 0x01 << "Dataframe" << "stdandard" << "7-FF" << "01" << false
                                   << makeFrame(Command::CanFrame, hex("00 01 07 ff 01")) << "0x7-FF";
    QTest::newRow("data 1 2 3 is two bytes") << 0x01 << "Dataframe" << "stdandard" << "123" << "1 2 3" << false
                                             << makeFrame(Command::CanFrame, hex("00 01 01 23 01 23")) << "0x123";
    QTest::newRow("data with commas, colons and dashes")
        << 0x01 << "Dataframe" << "stdandard" << "123" << "11,22:33-44" << false
        << makeFrame(Command::CanFrame, hex("00 01 01 23 11 22 33 44")) << "0x123";
    QTest::newRow("empty data") << 0x01 << "Dataframe" << "stdandard" << "123" << "" << false
                                << hex("55 01 41 01 04 00 01 01 23 33 aa") << "0x123";
    QTest::newRow("isHexSend on reads the same") << 0x03 << "Dataframe" << "stdandard" << "123" << eight << true
                                                 << hex("55 01 41 01 0c 00 03 01 23 11 22 33 44 55 66 77 88 b1 aa")
                                                 << "0x123";
}

void SendWindowTest::send_writesEchoesAndLogsFrame()
{
    QFETCH(int, mask);
    QFETCH(QString, format);
    QFETCH(QString, frameType);
    QFETCH(QString, id);
    QFETCH(QString, data);
    QFETCH(bool, hexSend);
    QFETCH(QByteArray, wire);
    QFETCH(QString, loggedId);

    saveTargets(quint8(mask));
    type(format, frameType, id, data);
    f->check("isHexSend", hexSend);
    f->window.receiveView().appendStatusLine(QStringLiteral("转发通道设置保存成功"));
    f->click("sendButton");

    QCOMPARE(f->hub.waitForWritten(wire.size()), wire);
    QVERIFY(f->hub.staysSilent(100));
    QVERIFY2(f->boxes.boxes.isEmpty(), qPrintable(f->boxes.onlyText()));
    // The echo is a line of its own; the window shows CR LF as one line end.
    QCOMPARE(f->receiveText(), QStringLiteral("转发通道设置保存成功\n") + hexText(wire) + QStringLiteral("\n"));
    QCOMPARE(f->logRowTexts(0), QStringList({"1", "0x01", format, frameType, loggedId,
                                             QString::number(quint8(wire.at(4))), hexText(wire)}));
    QVERIFY(!f->state.channelSaveActive);

    // The frame is the one held in txFrame, and the next press sends it again.
    QCOMPARE(bytesOf(f->state.txFrame).left(wire.size()), wire);
    f->click("sendButton");
    QCOMPARE(f->hub.waitForWritten(wire.size()), wire);
    QCOMPARE(f->logRowTexts(1).first(), QStringLiteral("2"));
}

void SendWindowTest::send_refused_data()
{
    QTest::addColumn<bool>("saved");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("frameType");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("data");
    QTest::addColumn<QString>("message");

    const QString check = QStringLiteral("Please Check the FrameFormat and FrameID");
    const QString stdRange = QStringLiteral("输入标准帧ID超出范围");
    const QString stdLength = QStringLiteral("标准帧ID长度和帧类型不匹配");
    const QString extRange = QStringLiteral("输入扩展帧ID超出范围");
    const QString extLength = QStringLiteral("扩展帧ID长度和帧类型不匹配");
    const QString tooLong = QStringLiteral("数据长度超过8");

    QTest::newRow("targets never saved") << false << "Dataframe" << "stdandard" << "123" << "11"
                                         << "请点击转发数据按钮保存设置";
    QTest::newRow("FrameType NO") << true << "Dataframe" << "NO" << "123" << "11" << check;
    QTest::newRow("FrameFormat NO") << true << "NO" << "stdandard" << "123" << "11" << check;
    QTest::newRow("ID one space") << true << "Dataframe" << "stdandard" << " " << "11" << check;
    QTest::newRow("ID two spaces") << true << "Dataframe" << "stdandard" << "  " << "11" << stdLength;
    QTest::newRow("empty ID") << true << "Dataframe" << "stdandard" << "" << "11" << stdLength;
    QTest::newRow("standard 800") << true << "Dataframe" << "stdandard" << "800" << "11" << stdRange;
    QTest::newRow("standard 7F") << true << "Dataframe" << "stdandard" << "7F" << "11" << stdLength;
    QTest::newRow("standard remote 7F") << true << "RemoteFrame" << "stdandard" << "7F" << "" << stdLength;
    QTest::newRow("extended 20000000") << true << "Dataframe" << "extended" << "20000000" << "11" << extRange;
    QTest::newRow("extended FFFFFFFF") << true << "Dataframe" << "extended" << "FFFFFFFF" << "11" << extRange;
    QTest::newRow("extended 123") << true << "Dataframe" << "extended" << "123" << "11" << extLength;
    QTest::newRow("extended remote 123") << true << "RemoteFrame" << "extended" << "123" << "" << extLength;
    // More than 32 bits is no number, so its value 0 passes the range check.
    QTest::newRow("extended ID of 36 bits") << true << "Dataframe" << "extended" << "123456789" << "11" << extLength;
    // The check reads the value the frame would carry, not the text as a number.
    QTest::newRow("standard F-FF") << true << "Dataframe" << "stdandard" << "F-FF" << "11" << stdRange;
    QTest::newRow("standard 0x-800") << true << "Dataframe" << "stdandard" << "0x-800" << "11" << stdRange;
    QTest::newRow("extended FF-FF-FF-FF") << true << "Dataframe" << "extended" << "FF-FF-FF-FF" << "11" << extRange;
    QTest::newRow("extended 2000:0000") << true << "Dataframe" << "extended" << "2000:0000" << "11" << extRange;
    QTest::newRow("standard, 9 data bytes") << true << "Dataframe" << "stdandard" << "123"
                                            << "11 22 33 44 55 66 77 88 99" << tooLong;
    QTest::newRow("extended, 9 data bytes") << true << "Dataframe" << "extended" << "12345678"
                                            << "11 22 33 44 55 66 77 88 99" << tooLong;
}

void SendWindowTest::send_refused()
{
    QFETCH(bool, saved);
    QFETCH(QString, format);
    QFETCH(QString, frameType);
    QFETCH(QString, id);
    QFETCH(QString, data);
    QFETCH(QString, message);

    if (saved)
        saveTargets(0x01);
    type(format, frameType, id, data);
    f->click("sendButton");

    QCOMPARE(f->boxes.boxes.size(), 1);
    QCOMPARE(f->boxes.boxes.first().title, QStringLiteral("Error"));
    QCOMPARE(f->boxes.boxes.first().text, message);
    QVERIFY(f->hub.staysSilent());
    QCOMPARE(f->receiveText(), QString());
    QCOMPARE(f->logRowTexts(0).join(QString()), QString());
    QCOMPARE(f->state.frameCount, 0u);
    QVERIFY(!f->state.channelSaveActive);
}

void SendWindowTest::transparentSend_data()
{
    QTest::addColumn<QString>("transType");
    QTest::addColumn<QString>("frameType");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("offset");
    QTest::addColumn<QString>("data");
    QTest::addColumn<QByteArray>("wire");   // empty: nothing sent
    QTest::addColumn<QString>("message");   // empty: no box
    QTest::addColumn<QString>("loggedId");

    const QString eight = QStringLiteral("11 22 33 44 55 66 77 88");
    const QString lengthMismatch = QStringLiteral("帧ID长度和帧类型不匹配");
    const QString notEight = QStringLiteral("数据长度不为8");

    QTest::newRow("standard, offset 5") << "stdandard" << "stdandard" << "7FF" << "5" << eight
                                        << hex("ff e0 11 22 33 44 55 66 77 88") << "" << "0xffe0";
    QTest::newRow("extended, one-byte ID") << "extended" << "extended" << "1" << "0" << eight
                                           << hex("00 00 00 01 11 22 33 44 55 66 77 88") << "" << "0x00000001";
    QTest::newRow("extended, offset 3") << "extended" << "extended" << "1FFFFFFF" << "3" << eight
                                        << hex("ff ff ff f8 11 22 33 44 55 66 77 88") << "" << "0xfffffff8";
    QTest::newRow("standard, offset cut to 16 bits") << "stdandard" << "stdandard" << "FFFF" << "4" << eight
                                                     << hex("ff f0 11 22 33 44 55 66 77 88") << "" << "0xfff0";
    QTest::newRow("offset not a number") << "stdandard" << "stdandard" << "0123" << "x" << eight
                                         << hex("01 23 11 22 33 44 55 66 77 88") << "" << "0x0123";
    // Offsets outside 0..31 are taken modulo 32.
    QTest::newRow("offset 33") << "stdandard" << "stdandard" << "7FF" << "33" << eight
                               << hex("0f fe 11 22 33 44 55 66 77 88") << "" << "0x0ffe";
    QTest::newRow("offset 32") << "extended" << "extended" << "1" << "32" << eight
                               << hex("00 00 00 01 11 22 33 44 55 66 77 88") << "" << "0x00000001";
    QTest::newRow("offset -1") << "extended" << "extended" << "1" << "-1" << eight
                               << hex("80 00 00 00 11 22 33 44 55 66 77 88") << "" << "0x80000000";
    QTest::newRow("standard, 7 data bytes") << "stdandard" << "stdandard" << "7FF" << "0"
                                            << "11 22 33 44 55 66 77" << QByteArray() << notEight << "";
    QTest::newRow("extended, 7 data bytes") << "extended" << "extended" << "1" << "0" << "11 22 33 44 55 66 77"
                                            << QByteArray() << notEight << "";
    QTest::newRow("standard, 9 data bytes") << "stdandard" << "stdandard" << "7FF" << "0"
                                            << "11 22 33 44 55 66 77 88 99" << QByteArray() << notEight << "";
    QTest::newRow("frame type differs") << "stdandard" << "extended" << "7FF" << "0" << eight << QByteArray()
                                        << "透传帧类型设置和帧类型不匹配" << "";
    QTest::newRow("frame type NO") << "extended" << "NO" << "1" << "0" << eight << QByteArray()
                                   << "透传帧类型设置和帧类型不匹配" << "";
    QTest::newRow("standard, one-byte ID") << "stdandard" << "stdandard" << "7F" << "0" << eight << QByteArray()
                                           << lengthMismatch << "";
    QTest::newRow("extended, five-byte ID") << "extended" << "extended" << "123456789" << "0" << eight
                                            << QByteArray() << lengthMismatch << "";
    QTest::newRow("extended, empty ID") << "extended" << "extended" << "" << "0" << eight << QByteArray()
                                        << lengthMismatch << "";
    QTest::newRow("empty send window") << "stdandard" << "stdandard" << "7FF" << "0" << "" << QByteArray() << ""
                                       << "";
    QTest::newRow("TransFrameType NO") << "NO" << "stdandard" << "7FF" << "0" << eight << QByteArray() << "" << "";
}

void SendWindowTest::transparentSend()
{
    QFETCH(QString, transType);
    QFETCH(QString, frameType);
    QFETCH(QString, id);
    QFETCH(QString, offset);
    QFETCH(QString, data);
    QFETCH(QByteArray, wire);
    QFETCH(QString, message);
    QFETCH(QString, loggedId);

    // Neither the frame kind nor the saved targets play a part here.
    f->state.transparentOn = true;
    f->choose("TransFrameType", transType);
    f->setText("OffsetBit", offset);
    type(QStringLiteral("NO"), frameType, id, data);
    f->window.receiveView().appendStatusLine(QStringLiteral("透传设置成功"));
    f->click("sendButton");

    if (wire.isEmpty()) {
        QVERIFY(f->hub.staysSilent());
        QCOMPARE(f->logRowTexts(0).join(QString()), QString());
    } else {
        QCOMPARE(f->hub.waitForWritten(wire.size()), wire);
        QVERIFY(f->hub.staysSilent(100));
        QCOMPARE(f->logRowTexts(0), QStringList({"1", "0x01", "00", "00", loggedId, "08", hexText(wire)}));
    }
    if (message.isEmpty()) {
        QVERIFY2(f->boxes.boxes.isEmpty(), qPrintable(f->boxes.onlyText()));
    } else {
        QCOMPARE(f->boxes.boxes.size(), 1);
        QCOMPARE(f->boxes.boxes.first().title, QStringLiteral("Error"));
        QCOMPARE(f->boxes.boxes.first().text, message);
    }
    QCOMPARE(f->receiveText(), QStringLiteral("透传设置成功"));
    QCOMPARE(f->state.transFrameLength, 0);
    QCOMPARE(bytesOf(f->state.transFrame), QByteArray(FrameBufferSize, 0));
    QVERIFY(!f->state.channelSaveActive);
}

void SendWindowTest::strayCharacters_refusedWhateverTheHexBox_data()
{
    QTest::addColumn<bool>("transparent");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("data");
    QTest::addColumn<QString>("message");

    const QString eight = QStringLiteral("11 22 33 44 55 66 77 88");
    const auto inData = [](const char *c) { return QStringLiteral("发送区含有非十六进制字符“%1”，没有发送").arg(QLatin1String(c)); };
    const auto inId = [](const char *c) { return QStringLiteral("帧ID含有非十六进制字符“%1”，没有发送").arg(QLatin1String(c)); };
    // Each of these once sent bytes the user never typed: "hello" was 0x0e.
    QTest::newRow("a word") << false << "123" << "hello" << inData("h");
    QTest::newRow("a letter among bytes") << false << "123" << "11 22 g3" << inData("g");
    QTest::newRow("an x that is no 0x") << false << "123" << "11 x2" << inData("x");
    QTest::newRow("a dot") << false << "123" << "11.22" << inData(".");
    QTest::newRow("a letter in the ID") << false << "12G" << "11" << inId("G");
    QTest::newRow("transparent: a word") << true << "7FF" << "hello world" << inData("h");
    QTest::newRow("transparent: the ID") << true << "7F;F" << eight << inId(";");
}

void SendWindowTest::strayCharacters_refusedWhateverTheHexBox()
{
    QFETCH(bool, transparent);
    QFETCH(QString, id);
    QFETCH(QString, data);
    QFETCH(QString, message);

    saveTargets(0x01);
    f->state.transparentOn = transparent;
    f->choose("TransFrameType", QStringLiteral("stdandard"));
    type(QStringLiteral("Dataframe"), QStringLiteral("stdandard"), id, data);
    for (const bool hexSend : {false, true}) {
        f->check("isHexSend", hexSend);
        f->boxes.boxes.clear();
        f->click("sendButton");
        QCOMPARE(f->boxes.boxes.size(), 1);
        QCOMPARE(f->boxes.boxes.first().text, message);
        QVERIFY(f->hub.staysSilent());
        QCOMPARE(f->state.frameCount, 0u);
    }
}

void SendWindowTest::press_endsSaveSoRepliesPassThrough_data()
{
    QTest::addColumn<bool>("press");
    QTest::newRow("send pressed after the save") << true;
    QTest::newRow("no press") << false;
}

// In transparent mode a started save makes the dispatcher look for its
// acknowledgement; a press of the send button ends that.
void SendWindowTest::press_endsSaveSoRepliesPassThrough()
{
    QFETCH(bool, press);

    f->state.transparentOn = true;
    if (press)
        f->click("sendButton");
    QCOMPARE(f->state.channelSaveActive, !press);

    const QByteArray ack = hex("55 01 31 01 06 00 08 22 82 03 e8 21 aa");
    f->hub.send(ack);
    QTRY_VERIFY(f->receiveText().contains(hexText(ack)));
    QCOMPARE(f->state.transRxBuffer, press ? ack : QByteArray());
    QVERIFY(f->state.rxBuffer.isEmpty());
    QVERIFY(f->boxes.boxes.isEmpty());
}

QTEST_MAIN(SendWindowTest)
#include "tst_sendwindow.moc"
