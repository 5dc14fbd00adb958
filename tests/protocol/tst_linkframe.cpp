#include "protocol/linkframe.h"
#include "support/hubfixture.h"

#include <QTest>

#include <cstring>

// The wire format's arithmetic and text conventions.
class LinkFrameTest : public QObject
{
    Q_OBJECT

private slots:
    void requestFrames_data();
    void requestFrames();
    void versionFrame_isTheVersionRequest();
    void checkByte_shortLengths_data();
    void checkByte_shortLengths();
    void hexText_data();
    void hexText();
    void decodeHexInput_data();
    void decodeHexInput();
    void frameMatches_data();
    void frameMatches();
};

static const quint8 *bytesOf(const QByteArray &a)
{
    return reinterpret_cast<const quint8 *>(a.constData());
}

void LinkFrameTest::requestFrames_data()
{
    QTest::addColumn<quint8>("command");
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<QByteArray>("frame");
    QTest::newRow("firmware version") << Command::FirmwareVersion << QByteArray() << hex("55 01 c2 01 00 97 aa");
    QTest::newRow("query CAN0") << Command::ChannelQuery << hex("00") << hex("55 01 32 01 01 00 66 aa");
    QTest::newRow("query UART") << Command::ChannelQuery << hex("05") << hex("55 01 32 01 01 05 63 aa");
    QTest::newRow("transparent query") << Command::TransparentQuery << QByteArray() << hex("55 01 52 01 00 07 aa");
    QTest::newRow("system reset") << Command::SystemReset
                                  << QByteArray(reinterpret_cast<const char *>(resetPayload), sizeof resetPayload)
                                  << hex("55 01 d1 01 09 53 59 53 5f 52 45 53 45 54 de aa");
    QTest::newRow("markers in payload, no escaping")
        << Command::TransparentSetting << hex("55 aa 55") << hex("55 01 51 01 03 55 aa 55 ad aa");
}

void LinkFrameTest::requestFrames()
{
    QFETCH(quint8, command);
    QFETCH(QByteArray, payload);
    QFETCH(QByteArray, frame);

    QCOMPARE(makeFrame(command, payload), frame);
    QCOMPARE(frameLength(bytesOf(frame)), frame.size());
    QCOMPARE(checkByte(bytesOf(frame), quint8(frame.size())), quint8(frame.at(frame.size() - 2)));

    // A sender fills a frame buffer up to its payload and seals it.
    quint8 buffer[FrameBufferSize] = {};
    std::memcpy(buffer, frame.constData(), size_t(frame.size() - 2));
    sealFrame(buffer);
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(buffer), frame.size()), frame);
    QCOMPARE(buffer[frame.size()], quint8(0));
}

void LinkFrameTest::versionFrame_isTheVersionRequest()
{
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(versionFrame), sizeof versionFrame),
             hex("55 01 c2 01 00 97 aa"));
}

void LinkFrameTest::checkByte_shortLengths_data()
{
    QTest::addColumn<int>("totalLength");
    QTest::addColumn<quint8>("expected");
    QTest::newRow("0") << 0 << quint8(0);
    QTest::newRow("1") << 1 << quint8(0);
    QTest::newRow("2") << 2 << quint8(0);
    QTest::newRow("3: the first byte") << 3 << quint8(0x55);
    QTest::newRow("4") << 4 << quint8(0x55 ^ 0x01);
    QTest::newRow("7: bytes 0 to 4") << 7 << quint8(0x97);
}

void LinkFrameTest::checkByte_shortLengths()
{
    QFETCH(int, totalLength);
    QFETCH(quint8, expected);
    const QByteArray frame = hex("55 01 c2 01 00 97 aa");
    QCOMPARE(checkByte(bytesOf(frame), quint8(totalLength)), expected);
}

void LinkFrameTest::hexText_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << QByteArray() << QString();
    QTest::newRow("one byte") << hex("0a") << "0a ";
    QTest::newRow("lowercase, every byte followed by a space")
        << hex("55 01 C2 01 00 97 AA") << "55 01 c2 01 00 97 aa ";
    QTest::newRow("zero and high bytes") << hex("00 ff 80 7f") << "00 ff 80 7f ";
}

void LinkFrameTest::hexText()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(::hexText(bytes), text);
    QCOMPARE(::hexText(bytesOf(bytes), bytes.size()), text);
}

void LinkFrameTest::decodeHexInput_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("odd count pairs from the end") << "123" << hex("01 23");
    QTest::newRow("spaces between single digits") << "1 2 3 4" << hex("12 34");
    QTest::newRow("empty") << "" << QByteArray();
    QTest::newRow("spaced pairs") << "55 01 c2" << hex("55 01 c2");
    QTest::newRow("upper case") << "AA bB" << hex("aa bb");
    QTest::newRow("non-hex skipped") << "x55,g0z1" << hex("55 01");
    QTest::newRow("non-Latin characters skipped") << "55，接收aa" << hex("55 aa");
}

void LinkFrameTest::decodeHexInput()
{
    QFETCH(QString, input);
    QFETCH(QByteArray, bytes);
    QCOMPARE(::decodeHexInput(input), bytes);
}

void LinkFrameTest::frameMatches_data()
{
    QTest::addColumn<QByteArray>("sent");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("matches");
    QTest::newRow("empty sent, empty reply") << QByteArray() << QByteArray() << true;
    QTest::newRow("empty sent, any reply") << QByteArray() << hex("55 01") << true;
    QTest::newRow("equal") << hex("55 01 c2") << hex("55 01 c2") << true;
    QTest::newRow("reply longer") << hex("55 01 c2") << hex("55 01 c2 aa") << true;
    QTest::newRow("reply shorter") << hex("55 01 c2") << hex("55 01") << false;
    QTest::newRow("empty reply") << hex("55") << QByteArray() << false;
    QTest::newRow("one byte differs") << hex("55 01 c2") << hex("55 02 c2") << false;
}

void LinkFrameTest::frameMatches()
{
    QFETCH(QByteArray, sent);
    QFETCH(QByteArray, reply);
    QFETCH(bool, matches);
    QCOMPARE(::frameMatches(sent, reply), matches);
}

QTEST_MAIN(LinkFrameTest)
#include "tst_linkframe.moc"
