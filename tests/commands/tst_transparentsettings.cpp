/*
 * Checks the transparent setting request sent by TransmitSe and the switch of receive mode that
 * its acknowledgement brings about. The data rows give mode, ID type and offset text with either
 * the expected request or the message that refuses it. The last test follows one window through a
 * full cycle: the same firmware version reply is kept as raw bytes while transparent mode is on
 * and decoded as a frame once it is off again.
 */
#include "support/hubtestcase.h"
#include "settingswidgets.h"

#include <QLabel>
#include <QTest>
#include <QTextEdit>

#include <algorithm>

// "透传设置": the transparent setting request, and how its acknowledgement
// switches the window between link frames and raw data.
class TransparentSettingsTest : public HubTestCase
{
    Q_OBJECT

private slots:
    void set_sendsRequestOrShowsMessage_data();
    void set_sendsRequestOrShowsMessage();
    void set_portClosed_doesNothing();
    void acknowledgement_switchesReceivingToRawAndBack();

private:
    // Sets all three inputs on each call, so a press never depends on what an earlier one left.
    // The port has to be opened by the caller.
    void pressTransmitSe(const QString &mode, const QString &idType, const QString &offset);
    bool hasLine(const QString &line) const;
};

namespace {

// Mode is 0x80 for TransOpen and 0x00 for TransOff; ID type is 0x80 for extended and 0x00 for
// stdandard. With five bytes ahead of the payload, the offset lands in byte 7 of the ten.
QByteArray transRequest(int mode, int idType, int offset)
{
    QByteArray payload;
    payload.append(char(mode)).append(char(idType)).append(char(offset));
    return makeFrame(Command::TransparentSetting, payload);
}

const QString standardRange = QStringLiteral("标准帧偏移0~5位，偏移超出范围");
const QString extendedRange = QStringLiteral("扩展帧ID：偏移0-3位");
const QString missingInput = QStringLiteral("请检查透传设置");

// The firmware version reply 55 01 c2 ... "V1.0": the frame path decodes it,
// the raw path does not.
const QByteArray versionReply = hex("55 01 c2 01 04 56 31 2e 30 ea aa");

} // namespace

void TransparentSettingsTest::pressTransmitSe(const QString &mode, const QString &idType, const QString &offset)
{
    f->choose("TransSwitch", mode);
    f->choose("TransFrameType", idType);
    f->setText("OffsetBit", offset);
    f->click("TransmitSe");
}

bool TransparentSettingsTest::hasLine(const QString &line) const
{
    const QStringList lines = f->receiveLines();
    return std::any_of(lines.begin(), lines.end(), [&](const QString &l) { return l.trimmed() == line; });
}

void TransparentSettingsTest::set_sendsRequestOrShowsMessage_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("idType");
    QTest::addColumn<QString>("offset");
    QTest::addColumn<QByteArray>("request"); // empty when refused
    QTest::addColumn<QString>("message");

    // Literal frames pin the layout independently of makeFrame(). The byte before aa is an XOR:
    // 55^01^51^01^03^80^80^03 = 04.
    QTest::newRow("TransOpen extended 3")
        << "TransOpen" << "extended" << "3" << hex("55 01 51 01 03 80 80 03 04 aa") << QString();
    QTest::newRow("TransOff stdandard 5")
        << "TransOff" << "stdandard" << "5" << hex("55 01 51 01 03 00 00 05 02 aa") << QString();
    // The offset is read as hex, in the way QByteArray::fromHex() does it, and the first byte
    // counts. "123" becomes 01 23 and gives 1, "0x3" loses its x and gives 3, and "zz" yields no
    // byte and gives 0.
    QTest::newRow("offset 03") << "TransOpen" << "stdandard" << "03" << transRequest(0x80, 0x00, 3) << QString();
    QTest::newRow("offset 123 is byte 01") << "TransOpen" << "stdandard" << "123" << transRequest(0x80, 0x00, 1)
                                           << QString();
    QTest::newRow("offset 0x3 skips the x") << "TransOff" << "extended" << "0x3" << transRequest(0x00, 0x80, 3)
                                            << QString();
    QTest::newRow("offset without hex digits is 0") << "TransOpen" << "extended" << "zz"
                                                    << transRequest(0x80, 0x80, 0) << QString();
    // Hex 12 is 18, above the limit of 5 for stdandard. The limit for extended is 3, so 4 is
    // refused there although stdandard would take it.
    QTest::newRow("offset 12 is 18") << "TransOpen" << "stdandard" << "12" << QByteArray() << standardRange;
    QTest::newRow("offset a is 10") << "TransOpen" << "stdandard" << "a" << QByteArray() << standardRange;
    QTest::newRow("stdandard 6") << "TransOff" << "stdandard" << "6" << QByteArray() << standardRange;
    QTest::newRow("extended 4") << "TransOpen" << "extended" << "4" << QByteArray() << extendedRange;
    QTest::newRow("extended 12") << "TransOpen" << "extended" << "12" << QByteArray() << extendedRange;
    // Empty text is missing input and is refused, unlike "zz", which is accepted as 0.
    QTest::newRow("empty offset") << "TransOpen" << "stdandard" << "" << QByteArray() << missingInput;
    QTest::newRow("switch NO") << "NO" << "stdandard" << "1" << QByteArray() << missingInput;
    QTest::newRow("ID type NO") << "TransOpen" << "NO" << "1" << QByteArray() << missingInput;
}

void TransparentSettingsTest::set_sendsRequestOrShowsMessage()
{
    QFETCH(QString, mode);
    QFETCH(QString, idType);
    QFETCH(QString, offset);
    QFETCH(QByteArray, request);
    QFETCH(QString, message);

    QVERIFY(f->openPort());
    f->setText("textEdit", QStringLiteral("first line\nsecond"));
    // Marks the bytes behind the ten of the request, so the comparison below proves that the rest
    // of the buffer is zeroed.
    std::fill(f->state.transSetFrame + 10, f->state.transSetFrame + FrameBufferSize, quint8(0xEE));
    // No accepted offset can be 7, so this value tells an untouched field from an updated one.
    f->state.transIdOffset = 7;
    f->state.lastCommand = versionFrame;

    pressTransmitSe(mode, idType, offset);

    if (!message.isEmpty()) {
        QCOMPARE(f->boxes.onlyText(), message);
        QCOMPARE(f->boxes.boxes.first().title, QStringLiteral("Error"));
        QVERIFY(f->hub.staysSilent());
        QCOMPARE(f->receiveText(), QStringLiteral("first line\nsecond"));
        QCOMPARE(f->state.transIdOffset, 7);
        QVERIFY(!f->state.transReplyPending);
        QVERIFY(f->state.lastCommand == versionFrame);
        // A refused press ends here; the checks below are for requests that were sent.
        return;
    }

    QCOMPARE(f->boxes.boxes.size(), 0);
    QCOMPARE(f->hub.waitForWritten(10), request);
    QVERIFY(f->hub.staysSilent());
    QCOMPARE(bytesOf(f->state.transSetFrame), request + QByteArray(FrameBufferSize - request.size(), 0));

    // The echo is a line of its own: it no longer runs into the line before.
    QCOMPARE(f->receiveText(), QStringLiteral("first line\nsecond\n") + hexText(request) + QStringLiteral("\n"));

    // The offset is stored when the request goes out, before the hub has acknowledged it.
    QCOMPARE(f->state.transIdOffset, int(quint8(request.at(7))));
    QVERIFY(f->state.transReplyPending);
    QVERIFY(f->state.lastCommand == f->state.transSetFrame);
}

void TransparentSettingsTest::set_portClosed_doesNothing()
{
    f->choose("TransSwitch", QStringLiteral("TransOpen"));
    f->choose("TransFrameType", QStringLiteral("extended"));
    // 9 is out of range, yet no box appears: the closed port ends the press before the inputs are
    // judged.
    f->setText("OffsetBit", QStringLiteral("9"));
    f->click("TransmitSe");

    QVERIFY(f->hub.staysSilent());
    QCOMPARE(f->boxes.boxes.size(), 0);
    QCOMPARE(f->receiveText(), QString());
    QCOMPARE(bytesOf(f->state.transSetFrame), QByteArray(FrameBufferSize, 0));
    QVERIFY(!f->state.transReplyPending);
    QCOMPARE(f->state.transIdOffset, 0);
    QVERIFY(f->state.lastCommand == nullptr);
}

void TransparentSettingsTest::acknowledgement_switchesReceivingToRawAndBack()
{
    QVERIFY(f->openPort());
    pressTransmitSe(QStringLiteral("TransOpen"), QStringLiteral("stdandard"), QStringLiteral("2"));
    const QByteArray open = f->hub.waitForWritten(10);
    QCOMPARE(open, transRequest(0x80, 0x00, 2));
    // Sending the request does not switch the mode; that waits for the acknowledgement.
    QVERIFY(!f->state.transparentOn);

    f->hub.send(acknowledgement(open));
    QTRY_VERIFY(f->state.transparentOn);
    QVERIFY(!f->state.transparentOff());
    QVERIFY(!f->state.transReplyPending);
    QVERIFY(hasLine(QStringLiteral("数据透传设置成功")));
    QVERIFY(hasLine(QStringLiteral("数据透传打开")));

    // With no ID type chosen the raw path keeps the bytes where they can be seen.
    f->choose("TransFrameType", QStringLiteral("NO"));
    // Remembered so that the label can be shown not to change while the reply is treated as raw
    // data.
    const QString firmware = f->find<QLabel>("FirmwareV")->text();
    f->hub.send(versionReply);
    // The buffer holds the reply and nothing else, so no bytes of the acknowledgement were left in
    // it.
    QTRY_COMPARE(f->state.transRxBuffer, versionReply);
    QVERIFY(!f->receiveText().contains(QStringLiteral("读取固件版本成功")));
    QCOMPARE(f->find<QLabel>("FirmwareV")->text(), firmware);

    // Chooses an ID type again as well; with NO still selected the request would be refused. The
    // acknowledgement must be recognised although the window is receiving raw data.
    pressTransmitSe(QStringLiteral("TransOff"), QStringLiteral("stdandard"), QStringLiteral("2"));
    const QByteArray off = f->hub.waitForWritten(10);
    QCOMPARE(off, transRequest(0x00, 0x00, 2));
    f->hub.send(acknowledgement(off));
    QTRY_VERIFY(f->state.transparentOff());
    QVERIFY(!f->state.transparentOn);
    QVERIFY(hasLine(QStringLiteral("数据透传关闭")));
    // Switching off empties the raw buffer, so the version reply kept above does not linger into
    // frame mode.
    QVERIFY(f->state.transRxBuffer.isEmpty());

    // The same bytes as before now take the frame path: the success line appears and the label
    // shows V1.0.
    f->hub.send(versionReply);
    QTRY_VERIFY(hasLine(QStringLiteral("读取固件版本成功")));
    QCOMPARE(f->find<QLabel>("FirmwareV")->text(), QStringLiteral("V1.0"));
    QVERIFY(f->state.transRxBuffer.isEmpty());
    // The decoded frame has been consumed completely, leaving nothing to be joined to the next
    // one.
    QVERIFY(f->state.rxBuffer.isEmpty());
}

QTEST_MAIN(TransparentSettingsTest)
#include "tst_transparentsettings.moc"
