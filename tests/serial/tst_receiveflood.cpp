#include "session/receivebounds.h"
#include "session/receivetiming.h"
#include "mainwindow/receivewindow.h"
#include "support/hubfixture.h"

#include <QTest>
#include <QTextDocument>
#include <QTextEdit>

#include <memory>
#include <random>

// A fast or hostile line: whatever arrives is taken a bounded slice at a
// time, nothing read is lost or shown out of order, and good frames after
// the junk are logged.
class ReceiveFloodTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup() { f.reset(); }

    void hostileRead_thenGoodFramesLogged_data();
    void hostileRead_thenGoodFramesLogged();
    void heldBackBeyondBound_reportedAndNewestKept();

private:
    QByteArray shownBytes() const;
    std::unique_ptr<HubFixture> f;
    int largestInsert = 0; // characters the receive window took in one edit
};

static const QString rxPrefix = QStringLiteral("接收←");

// A CAN frame whose only markers are its first and last byte, so that a
// search that starts inside it finds no frame there.
static QByteArray canFrame(int k)
{
    for (;; ++k) {
        const QByteArray frame = makeFrame(Command::CanFrame, hex("00 01 01 23 11 22 33 44 66 77 88") + char(k));
        if (frame.count(char(StartByte)) == 1 && frame.count(char(EndByte)) == 1)
            return frame;
    }
}

void ReceiveFloodTest::init()
{
    f.reset(new HubFixture);
    largestInsert = 0;
    connect(f->find<QTextEdit>("textEdit")->document(), &QTextDocument::contentsChange, this,
            [this](int, int, int added) { largestInsert = qMax(largestInsert, added); });
    QVERIFY(f->openPort());
}

// Every received byte the window shows, in the order shown.
QByteArray ReceiveFloodTest::shownBytes() const
{
    QByteArray bytes;
    for (const QString &line : f->receiveLines()) {
        if (line.startsWith(rxPrefix))
            bytes += QByteArray::fromHex(line.mid(rxPrefix.size()).toLatin1());
    }
    return bytes;
}

void ReceiveFloodTest::hostileRead_thenGoodFramesLogged_data()
{
    constexpr int Size = 128 * 1024;
    QTest::addColumn<QByteArray>("junk");

    QByteArray random(Size, '\0');
    std::mt19937 generator(15);
    for (char &b : random)
        b = char(generator() & 0xFF);
    QByteArray hugeLengths;
    while (hugeLengths.size() < Size)
        hugeLengths += hex("55 01 41 01 ff");
    QByteArray sparseEnds(Size, char(StartByte));
    for (int at = 1023; at < Size; at += 1024)
        sparseEnds[at] = char(EndByte);
    QByteArray oneEnd(Size, char(StartByte));
    oneEnd[Size - 1] = char(EndByte);

    QTest::newRow("random") << random;
    QTest::newRow("start bytes with huge lengths") << hugeLengths;
    QTest::newRow("start bytes without ends") << QByteArray(Size, char(StartByte));
    QTest::newRow("sparse end bytes") << sparseEnds;
    QTest::newRow("one end byte, the last") << oneEnd;
}

void ReceiveFloodTest::hostileRead_thenGoodFramesLogged()
{
    QFETCH(QByteArray, junk);
    // A frame head in the junk may claim up to 262 bytes of what follows;
    // as many bytes without a 0x55 settle it, as a quiet line would.
    const QByteArray settle(300, '\0');
    QByteArray good;
    for (int k = 0; k < 5; ++k)
        good += canFrame(k);

    f->hub.send(junk + settle);
    QTRY_COMPARE(shownBytes().size(), junk.size() + settle.size());
    const quint32 rowsBefore = f->state.frameCount;
    f->hub.send(good);
    QTRY_COMPARE(f->state.frameCount, rowsBefore + 5);

    QCOMPARE(shownBytes(), junk + settle + good);
    QStringList logged;
    for (int row = 0; row < 10; ++row)
        logged << f->logRowTexts(row).last();
    for (int k = 0; k < 5; ++k)
        QVERIFY(logged.contains(hexText(canFrame(k))));
    // A slice shown is at most this long: its lines, each with prefix and line
    // end, one per ReceivedBytesPerLine bytes and one more per frame end
    // (0xAA before 0x55) in it.
    int frameEnds = 0;
    for (int i = 0; i + 1 < junk.size(); ++i)
        frameEnds += quint8(junk.at(i)) == EndByte && quint8(junk.at(i + 1)) == StartByte;
    const int sliceLines = RxSliceBytes / ReceivedBytesPerLine + frameEnds;
    QVERIFY2(largestInsert <= RxSliceBytes * 3 + sliceLines * (rxPrefix.size() + 1) + 1,
             qPrintable(QString::number(largestInsert)));
    QVERIFY(f->session.reader().port()->readBufferSize() == RxPortBufferBytes);
    QVERIFY(f->state.rxBuffer.size() <= RxBufferMax);
}

// With the display off CAN frames wait in the buffer; beyond its bound the
// oldest go, a status line says so, and the newest are logged once the
// display is back on.
void ReceiveFloodTest::heldBackBeyondBound_reportedAndNewestKept()
{
    const int frameSize = canFrame(0).size();
    f->click("startOrstop");
    QByteArray frames;
    for (int k = 0; frames.size() < 2 * RxBufferMax; ++k)
        frames += canFrame(k & 0xFF);

    f->hub.send(frames);
    QTRY_VERIFY(f->receiveText().contains(QStringLiteral("接收缓冲区已满，丢弃最早的")));
    const int held = f->state.rxBuffer.size();
    QCOMPARE(held, RxBufferMax - RxBufferMax % frameSize);
    QCOMPARE(f->state.rxBuffer, frames.right(held));

    f->click("startOrstop");
    f->hub.send(canFrame(0));
    QTRY_COMPARE(f->state.frameCount, quint32(held / frameSize + 1));
}

QTEST_MAIN(ReceiveFloodTest)
#include "tst_receiveflood.moc"
