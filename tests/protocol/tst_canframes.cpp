#include "support/hubtestcase.h"
#include "mainwindow/framelogtable.h"
#include "session/receivebounds.h"
#include "support/hubfixture.h"

#include <QLabel>
#include <QTest>

namespace {

// Standard data frame, ID 0x0123, eight data bytes: LEN 12.
const QByteArray standardData = makeFrame(Command::CanFrame, hex("00 00 01 23 11 22 33 44 55 66 77 88"));
// Extended remote frame, ID 0x12345678.
const QByteArray extendedRemote = makeFrame(Command::CanFrame, hex("c0 00 12 34 56 78"));
// Markers inside the payload must not disturb the search.
const QByteArray markersInPayload = makeFrame(Command::CanFrame, hex("00 01 07 ff 55 aa 55 aa"));
const QByteArray versionReply = hex("55 01 c2 01 04 56 31 2e 30 ea aa");

QByteArray withLastByte(QByteArray frame, char byte)
{
    frame[frame.size() - 1] = byte;
    return frame;
}

// A frame as the hub's line may garble it.
const QByteArray wrongEndByte = withLastByte(standardData, 0x00);
const QByteArray lostByte = QByteArray(standardData).remove(11, 1);
const QByteArray tooLongLength = QByteArray(standardData).replace(LengthPos, 1, "\x20");

// The cells of a received row after its number.
QString row(const QString &id, const QString &idType, const QString &frameType, int length, const QByteArray &frame)
{
    return QStringList{"0x02", frameType, idType, id, QString::number(length), hexText(frame)}.join(QLatin1Char('|'));
}

const QString standardDataRow = row("0x0123", "stdandard", "DateFrame", 12, standardData);
const QString extendedRemoteRow = row("0x12345678", "extended", "RemoteFrame", 6, extendedRemote);
const QString markersRow = row("0x07ff", "stdandard", "DateFrame", 8, markersInPayload);

} // namespace

// CAN frames the hub passes on: as link frames in normal mode, as raw chunks
// in transparent mode.
class CanFramesTest : public HubTestCase
{
    Q_OBJECT

private slots:
    void canFrames_loggedInOrder_data();
    void canFrames_loggedInOrder();
    void canFrames_splitFrameLoggedWhenRestArrives();
    void canFrames_manyGarbledFramesInOneBuffer();
    void transparentData_cutIntoChunks_data();
    void transparentData_cutIntoChunks();
    void transparentData_modeNoKeepsNewestBytes();

    void read_framesWithNeighbours_data();
    void read_framesWithNeighbours();
    void read_splitFrameOverTheLine();
    void read_displayOffHoldsFramesBack();
    void read_transparentChunks();

private:
    // Texts of the first `count` log rows, without their numbers.
    QStringList loggedRows() const;
};

QStringList CanFramesTest::loggedRows() const
{
    QStringList rows;
    const int count = int(qMin(f->state.frameCount, quint32(LogRowCount)));
    for (int r = 0; r < count; ++r)
        rows << f->logRowTexts(r).mid(1).join(QLatin1Char('|'));
    return rows;
}

void CanFramesTest::canFrames_loggedInOrder_data()
{
    QTest::addColumn<QByteArray>("buffer");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QByteArray>("kept");

    QTest::newRow("two frames") << standardData + extendedRemote << QStringList{standardDataRow, extendedRemoteRow}
                                << QByteArray();
    QTest::newRow("frame and five bytes of the next")
        << standardData + extendedRemote.left(5) << QStringList{standardDataRow} << extendedRemote.left(5);
    QTest::newRow("markers in the payload") << markersInPayload + standardData
                                            << QStringList{markersRow, standardDataRow} << QByteArray();
    QTest::newRow("frame head without end marker") << standardData.left(12) << QStringList{} << standardData.left(12);
    QTest::newRow("length byte too small for the ID")
        << hex("55 01 41 01 00 80 aa") + makeFrame(Command::CanFrame, hex("80 00 12")) + standardData
        << QStringList{row("0x", "extended", "DateFrame", 0, hex("55 01 41 01 00 80 aa")),
                       row("0x12", "extended", "DateFrame", 3, makeFrame(Command::CanFrame, hex("80 00 12"))),
                       standardDataRow}
        << QByteArray();
    QTest::newRow("length byte read as signed")
        << makeFrame(Command::CanFrame, hex("40 00 07 ff") + QByteArray(196, 0x11))
        << QStringList{row("0x07ff", "stdandard", "RemoteFrame", -56,
                           makeFrame(Command::CanFrame, hex("40 00 07 ff") + QByteArray(196, 0x11)))}
        << QByteArray();

    // The dispatcher drops bytes before the first 0x55, so a stray 0xAA
    // there or between frames ends no search.
    QTest::newRow("stray 0xAA before 0x55") << hex("aa") + standardData << QStringList{standardDataRow}
                                            << QByteArray();
    QTest::newRow("stray 0xAA between frames") << standardData + hex("aa 00") + extendedRemote
                                               << QStringList{standardDataRow, extendedRemoteRow} << QByteArray();
    // No frame has its end byte among its first five bytes: such a 0x55 is
    // passed over like a garbled frame.
    QTest::newRow("0xAA within four bytes of 0x55") << hex("55 01 41 aa") + standardData
                                                   << QStringList{standardDataRow} << QByteArray();
    QTest::newRow("0x55 0xAA between frames") << standardData + hex("55 aa") + extendedRemote
                                             << QStringList{standardDataRow, extendedRemoteRow} << QByteArray();

    // A frame of another kind is left, from its 0x55, for the dispatcher.
    QTest::newRow("frame then version reply") << standardData + versionReply << QStringList{standardDataRow}
                                              << versionReply;
    QTest::newRow("frame then reply then frame") << standardData + versionReply + extendedRemote
                                                 << QStringList{standardDataRow} << versionReply + extendedRemote;
    QTest::newRow("frame then garbage between markers") << standardData + hex("55 01 99 01 00 aa")
                                                        << QStringList{standardDataRow} << hex("55 01 99 01 00 aa");

    // A garbled frame does not hold back the frames after it.
    QTest::newRow("wrong end byte then frames") << wrongEndByte + standardData + extendedRemote
                                                << QStringList{standardDataRow, extendedRemoteRow} << QByteArray();
    QTest::newRow("lost byte then frame") << lostByte + markersInPayload << QStringList{markersRow} << QByteArray();
    QTest::newRow("length byte too large then frames")
        << tooLongLength + standardData + extendedRemote + extendedRemote
        << QStringList{standardDataRow, extendedRemoteRow, extendedRemoteRow} << QByteArray();
    QTest::newRow("frames around a garbled one") << standardData + wrongEndByte + extendedRemote
                                                 << QStringList{standardDataRow, extendedRemoteRow} << QByteArray();
    QTest::newRow("garbled frame, then the head of a frame")
        << wrongEndByte + extendedRemote.left(5) << QStringList{} << extendedRemote.left(5);
    QTest::newRow("garbled frame whose length runs past the end")
        << tooLongLength + standardData << QStringList{} << tooLongLength + standardData;
    // Searching on after a garbled frame, only a whole reply ends the search;
    // any other 0x55 that starts no CAN frame is passed over like the garbled one.
    QTest::newRow("garbled frame, reply, frame") << wrongEndByte + versionReply + standardData
                                                 << QStringList{} << versionReply + standardData;
    QTest::newRow("cut-off frame, reply") << standardData.left(9) + versionReply << QStringList{} << versionReply;
    QTest::newRow("garbled frame, cut-off reply, frame") << wrongEndByte + versionReply.left(6) + standardData
                                                         << QStringList{standardDataRow} << QByteArray();
    QTest::newRow("garbled frame, unknown frame, frame") << wrongEndByte + hex("55 01 99 01 00 aa") + standardData
                                                         << QStringList{standardDataRow} << QByteArray();
    QTest::newRow("garbled frame, 0xAA close behind a 0x55")
        << wrongEndByte + hex("55 aa") + standardData << QStringList{standardDataRow} << QByteArray();
}

void CanFramesTest::canFrames_loggedInOrder()
{
    QFETCH(QByteArray, buffer);
    QFETCH(QStringList, rows);
    QFETCH(QByteArray, kept);

    CanFrame last;
    QObject::connect(&f->session, &HubSession::frameLogged, [&last](quint32, const CanFrame &frame) { last = frame; });
    f->session.processCanFrames(buffer);
    QCOMPARE(loggedRows(), rows);
    QCOMPARE(buffer, kept);
    if (!rows.isEmpty())
        QCOMPARE(last.link, hex(qPrintable(rows.last().section('|', 5).remove(' '))));
}

void CanFramesTest::canFrames_splitFrameLoggedWhenRestArrives()
{
    QByteArray buffer = standardData + extendedRemote.left(5);
    f->session.processCanFrames(buffer);
    QCOMPARE(loggedRows(), QStringList{standardDataRow});

    buffer += extendedRemote.mid(5);
    f->session.processCanFrames(buffer);
    QCOMPARE(loggedRows(), QStringList({standardDataRow, extendedRemoteRow}));
    QVERIFY(buffer.isEmpty());
}

// One pass over a long buffer logs every good frame, however many garbled
// ones stand between them.
void CanFramesTest::canFrames_manyGarbledFramesInOneBuffer()
{
    QByteArray buffer;
    const int frames = 3000;
    for (int k = 0; k < frames; ++k)
        buffer += (k % 3 == 1 ? wrongEndByte : k % 3 == 2 ? lostByte : QByteArray())
            + makeFrame(Command::CanFrame, hex("00 00") + char(k >> 8 & 0x07) + char(k & 0xFF));
    f->session.processCanFrames(buffer);

    QCOMPARE(f->state.frameCount, quint32(frames));
    QVERIFY(buffer.isEmpty());
    const int last = frames - 1;
    QCOMPARE(f->logRowTexts(last % 10).at(4), QStringLiteral("0x%1").arg(last & 0x7FF, 4, 16, QLatin1Char('0')));
}

void CanFramesTest::transparentData_cutIntoChunks_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("offset");
    QTest::addColumn<QByteArray>("buffer");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QByteArray>("kept");

    const QByteArray standard25 = hex("12 34 01 02 03 04 05 06 07 08 12 34 11 12 13 14 15 16 17 18 ab cd 21 22 23");
    QTest::newRow("standard, 25 bytes")
        << "stdandard" << 0 << standard25
        << QStringList{"0x1234|" + hexText(standard25.left(10)), "0x1234|" + hexText(standard25.mid(10, 10))}
        << standard25.right(5);
    QTest::newRow("standard, offset 5") << "stdandard" << 5 << hex("e0 ff 01 02 03 04 05 06 07 08")
                                        << QStringList{"0xff07|e0 ff 01 02 03 04 05 06 07 08 "} << QByteArray();
    QTest::newRow("standard, offset 37 is 5") << "stdandard" << 37 << hex("e0 ff 01 02 03 04 05 06 07 08")
                                              << QStringList{"0xff07|e0 ff 01 02 03 04 05 06 07 08 "}
                                              << QByteArray();
    QTest::newRow("standard, 9 bytes wait") << "stdandard" << 0 << hex("12 34 01 02 03 04 05 06 07") << QStringList{}
                                            << hex("12 34 01 02 03 04 05 06 07");

    const QByteArray extended24 = hex("01 02 03 04 a1 a2 a3 a4 a5 a6 a7 a8 09 0a 0b 0c b1 b2 b3 b4 b5 b6 b7 b8");
    QTest::newRow("extended, 24 bytes")
        << "extended" << 3 << extended24
        << QStringList{"0x01020304|" + hexText(extended24.left(12)), "0x01020304|" + hexText(extended24.mid(12))}
        << QByteArray();
    QTest::newRow("extended, 11 bytes wait") << "extended" << 0 << extended24.left(11) << QStringList{}
                                             << extended24.left(11);
    QTest::newRow("mode NO keeps bytes") << "NO" << 0 << extended24 << QStringList{} << extended24;
}

void CanFramesTest::transparentData_cutIntoChunks()
{
    QFETCH(QString, mode);
    QFETCH(int, offset);
    QFETCH(QByteArray, buffer);
    QFETCH(QStringList, rows);
    QFETCH(QByteArray, kept);

    f->choose("TransFrameType", mode);
    f->state.transIdOffset = offset;
    f->session.processTransparentData(buffer);

    QStringList logged;
    for (const QString &r : loggedRows()) {
        const QStringList cells = r.split('|');
        QCOMPARE(cells.mid(0, 3), QStringList({"0x02", "00", "00"}));
        QCOMPARE(cells.at(4), QStringLiteral("08"));
        logged << cells.at(3) + '|' + cells.at(5);
    }
    QCOMPARE(logged, rows);
    QCOMPARE(buffer, kept);
}

void CanFramesTest::transparentData_modeNoKeepsNewestBytes()
{
    QByteArray buffer(TransRxBufferMax - 1, 0x11);
    f->session.processTransparentData(buffer);
    QCOMPARE(buffer.size(), TransRxBufferMax - 1);

    buffer += hex("22 33 44");
    f->session.processTransparentData(buffer);
    QCOMPARE(buffer.size(), TransRxBufferMax);
    QVERIFY(buffer.endsWith(hex("22 33 44")));
    QCOMPARE(f->state.frameCount, 0u);
}

void CanFramesTest::read_framesWithNeighbours_data()
{
    QTest::addColumn<QByteArray>("read");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("version");

    QTest::newRow("two frames") << standardData + extendedRemote << QStringList{standardDataRow, extendedRemoteRow}
                                << "";
    QTest::newRow("frame then version reply") << standardData + versionReply << QStringList{standardDataRow}
                                              << "V1.0";
    QTest::newRow("version reply then frame") << versionReply + standardData << QStringList{standardDataRow}
                                              << "V1.0";
    QTest::newRow("stray 0xAA before 0x55") << hex("aa") + standardData << QStringList{standardDataRow} << "";
    QTest::newRow("wrong end byte then frames") << wrongEndByte + standardData + extendedRemote
                                                << QStringList{standardDataRow, extendedRemoteRow} << "";
    QTest::newRow("frame, wrong end byte, frame then reply")
        << standardData + wrongEndByte + extendedRemote + versionReply
        << QStringList{standardDataRow, extendedRemoteRow} << "V1.0";
}

// Whole reads through the dispatcher, as Read_Data hands them on.
void CanFramesTest::read_framesWithNeighbours()
{
    QFETCH(QByteArray, read);
    QFETCH(QStringList, rows);
    QFETCH(QString, version);

    f->state.versionReplyPending = !version.isEmpty();
    f->session.processReceived(read);

    QCOMPARE(loggedRows(), rows);
    QCOMPARE(f->find<QLabel>("FirmwareV")->text(), version);
    QCOMPARE(f->state.rxBuffer, QByteArray());
}

void CanFramesTest::read_splitFrameOverTheLine()
{
    QVERIFY(f->openPort());
    f->hub.send(standardData + extendedRemote.left(5));
    QTRY_COMPARE(f->state.frameCount, 1u);
    QTRY_COMPARE(f->state.rxBuffer, extendedRemote.left(5));

    f->hub.send(extendedRemote.mid(5));
    QTRY_COMPARE(f->state.frameCount, 2u);
    QCOMPARE(loggedRows(), QStringList({standardDataRow, extendedRemoteRow}));
    QVERIFY(f->state.rxBuffer.isEmpty());
}

void CanFramesTest::read_displayOffHoldsFramesBack()
{
    QVERIFY(f->openPort());
    f->click("startOrstop");
    f->hub.send(standardData);
    QTRY_COMPARE(f->state.rxBuffer, standardData);
    QCOMPARE(f->state.frameCount, 0u);

    f->click("startOrstop");
    f->hub.send(extendedRemote);
    QTRY_COMPARE(f->state.frameCount, 2u);
    QCOMPARE(loggedRows(), QStringList({standardDataRow, extendedRemoteRow}));
    QVERIFY(f->state.rxBuffer.isEmpty());
}

void CanFramesTest::read_transparentChunks()
{
    QVERIFY(f->openPort());
    f->state.transparentOn = true;
    f->choose("TransFrameType", QStringLiteral("stdandard"));
    const QByteArray raw = hex("12 34 01 02 03 04 05 06 07 08 12 34 11 12 13 14 15 16 17 18 ab cd 21 22 23");
    f->hub.send(raw);
    QTRY_COMPARE(f->state.frameCount, 2u);
    QCOMPARE(f->state.transRxBuffer, raw.right(5));
    QCOMPARE(f->logRowTexts(1).at(4), QStringLiteral("0x1234"));
    QVERIFY(f->state.rxBuffer.isEmpty());
}

QTEST_MAIN(CanFramesTest)
#include "tst_canframes.moc"
