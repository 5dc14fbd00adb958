/*
 * Feeds byte sequences to a session's receive path and checks what comes out: status lines, logged
 * CAN frames, bytes sent back, and the bytes left in the two receive buffers. Small builders make
 * the link frames and the hub's answers, and table rows combine them with a Setup that prepares
 * the session state. Most tests call processReceived directly, where one call stands for one run,
 * so a row decides exactly where the data is cut. The last test goes through the port instead and
 * has to wait for its results. The state is set and read directly, so the expected values depend
 * on the fixture starting empty.
 */
#include "protocol/linkframe.h"
#include "session/receivebounds.h"
#include "support/sessiontestcase.h"

#include <QObject>
#include <QTest>

#include <cstring>
#include <functional>
#include <memory>

namespace {

// Puts the session into the state a row needs before its reads.
using Setup = std::function<void(SessionFixture &)>;

// Five bytes come before the data, the fifth being the data length 04. The data 56 31 2e 30 is
// ASCII "V1.0", ea is the XOR of all the bytes before it, and aa ends the frame: 5 + 4 + 2 = 11
// bytes.
const QByteArray versionReply = hex("55 01 c2 01 04 56 31 2e 30 ea aa");
// The middle line is the reply's data in hex, and the success line is expected both before and
// after it.
const QStringList versionLines = {"读取固件版本成功\n", "56312e30", "读取固件版本成功\n"};

// The last data byte, 05, is the offset that the third expected line shows.
const QByteArray transQueryReply = makeFrame(Command::TransparentQuery, hex("80 00 05"));
const QStringList transQueryLines = {"开启透传", "标准帧", "标准帧偏移:05\r\n"};

// Twelve data bytes give a frame of 5 + 12 + 2 = 19 bytes, with the id at index 8. Tests that cut
// a frame with left() and mid() rely on this layout.
QByteArray canFrame(quint8 id)
{
    return makeFrame(Command::CanFrame, hex("00 01 01") + char(id) + hex("11 22 33 44 55 66 77 88"));
}

// The settings frame of channel k as a save sends it, and the hub's answers:
// the echo with its own flag and check byte, or with a setting changed.
QByteArray channelFrame(int k)
{
    return makeFrame(Command::ChannelSettings, char(k) + hex("06 1e 81 00 64"));
}

// With six data bytes at indexes 5 to 10, the check byte is at index 11. It is inverted rather
// than computed anew, so a change to the payload length in channelFrame() would make this index
// wrong.
QByteArray ack(int k)
{
    QByteArray reply = channelFrame(k);
    reply[FlagPos] = char(ResetAckFlag);
    reply[11] = char(~reply[11]);
    return reply;
}

// Starts from the positive answer and changes only index 6, the data byte after the channel
// number, from 06 to 07. The check byte stays as ack() left it.
QByteArray nack(int k)
{
    QByteArray reply = ack(k);
    reply[6] = 0x07;
    return reply;
}

// Channels other than the UART are named by their number, so channel 2 gives "Can2" and a line for
// success or failure.
QString channelLine(int k, bool positive)
{
    const QString name = k == UartChannel ? QStringLiteral("Uart") : QStringLiteral("Can%1").arg(k);
    return name + (positive ? QStringLiteral("配置成功\r\n") : QStringLiteral("配置失败\r\n"));
}

// Sets the flag directly, so no setting frame has to be exchanged first. It chooses no transparent
// frame type; a row that needs one sets it itself.
void setTransparent(SessionFixture &f)
{
    f.state.transparentOn = true;
}

// The frames logged, oldest first, as the bytes each one came in.
QList<QByteArray> loggedLinks(const SessionFixture &f)
{
    QList<QByteArray> links;
    for (const CanFrame &frame : f.frames)
        links << frame.link;
    return links;
}

// The reads shown and the lines reported, in one list in the order the
// session reported them: the fixture keeps each kind apart.
class ReportOrder
{
public:
    // Must be built before the reads it is to observe, as earlier signals are not recorded. The
    // slots capture this, so the object has to stay in place while it is connected.
    explicit ReportOrder(HubSession &session)
    {
        QObject::connect(&session, &HubSession::bytesShown, &context, [this](const QByteArray &read) {
            reports << QStringLiteral("shown ") + QString::fromLatin1(read.toHex(' '));
        });
        QObject::connect(&session, &HubSession::statusLine, &context,
                         [this](const QString &line) { reports << QStringLiteral("line ") + line; });
    }

    QStringList reports;

private:
    QObject context; // goes first, and takes the connections with it
};

} // namespace

// Qt Test stores column values by meta-type, so addColumn and QFETCH need this for the function
// type. It specialises a Qt template and therefore stands outside the unnamed namespace.
Q_DECLARE_METATYPE(Setup)

// What every run of the receive path does with the bytes that arrived: which
// decoder gets them, what is kept for the next run, what is dropped.
class DispatcherTest : public SessionTestCase
{
    Q_OBJECT

private slots:
    // Qt Test pairs a slot ending in _data with the test of the same name: it runs first to fill
    // the table, then the test runs once for each row.
    void reads_outcome_data();
    void reads_outcome();
    void read_shownBeforeDecoderLines();
    void displaySwitchedOn_logsHeldBackFrames();
    void transOffAcknowledgement_afterRawTraffic_leavesTransparentMode();
    void heldBackBytes_boundedKeepingNewest_data();
    void heldBackBytes_boundedKeepingNewest();
    void saveSequence_sendsNextPendingFrame_data();
    void saveSequence_sendsNextPendingFrame();
    void overThePort_requestAndReplyInPieces();
};

// Each entry in reads becomes one processReceived call. The last two columns are what must remain
// afterwards, rxLeft in the ordinary buffer and transLeft in the one for raw transparent traffic.
void DispatcherTest::reads_outcome_data()
{
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<QList<QByteArray>>("reads");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QList<QByteArray>>("logged");
    QTest::addColumn<QByteArray>("rxLeft");
    QTest::addColumn<QByteArray>("transLeft");

    const Setup normal = [](SessionFixture &) {};
    const Setup transparentNoType = [](SessionFixture &f) { setTransparent(f); };
    const QByteArray none;
    // The data of this frame itself contains 55 c2, so passing over the unknown code must not turn
    // its inside into a reply.
    const QByteArray unknownCode = hex("55 01 99 01 02 55 c2 00 aa");
    // The length byte 0x22 announces 34 data bytes, so the whole frame would take 5 + 34 + 2 = 41
    // bytes. These 39 contain no 0xAA and are two short of that.
    const QByteArray waiting39 = hex("55 01 c2 01 22") + QByteArray(34, '\x11');
    // Raw traffic that happens to contain both 0x55 and 0xAA, so finding the markers alone does
    // not make it a link frame.
    const QByteArray raw = hex("55 12 34 55 01 41 aa 00");

    QTest::newRow("version reply") << normal << QList<QByteArray>{versionReply} << versionLines
                                   << QList<QByteArray>{} << none << none;
    // Four bytes stop just before the length byte, so the frame's size is not yet known and the
    // bytes have to be kept.
    QTest::newRow("first piece of a reply waits") << normal << QList<QByteArray>{versionReply.left(4)} << QStringList{}
                                                  << QList<QByteArray>{} << versionReply.left(4) << none;
    QTest::newRow("reply split across two runs")
        << normal << QList<QByteArray>{versionReply.left(4), versionReply.mid(4)} << versionLines
        << QList<QByteArray>{} << none << none;
    QTest::newRow("39 bytes without 0xAA wait") << normal << QList<QByteArray>{waiting39} << QStringList{}
                                                << QList<QByteArray>{} << waiting39 << none;
    // One more byte makes 40, still one short of the announced 41, yet the buffer must end up
    // empty: the limit applies before the frame could be complete.
    QTest::newRow("40 bytes without 0xAA are dropped")
        << normal << QList<QByteArray>{waiting39, hex("11")} << QStringList{} << QList<QByteArray>{} << none << none;
    // Unlike the four-byte piece above, which waits, this one already contains 0xAA and is
    // discarded although it is shorter than the smallest frame of seven bytes.
    QTest::newRow("five bytes with both markers are dropped")
        << normal << QList<QByteArray>{hex("55 01 c2 aa 00")} << QStringList{} << QList<QByteArray>{} << none << none;
    QTest::newRow("two replies in one run") << normal << QList<QByteArray>{versionReply + transQueryReply}
                                            << versionLines + transQueryLines << QList<QByteArray>{} << none << none;
    QTest::newRow("reply then CAN frames")
        << normal << QList<QByteArray>{versionReply + canFrame(1) + canFrame(2)} << versionLines
        << QList<QByteArray>{canFrame(1), canFrame(2)} << none << none;
    QTest::newRow("CAN frames then reply")
        << normal << QList<QByteArray>{canFrame(1) + canFrame(2) + versionReply} << versionLines
        << QList<QByteArray>{canFrame(1), canFrame(2)} << none << none;
    QTest::newRow("CAN frame, reply, CAN frame")
        << normal << QList<QByteArray>{canFrame(1) + versionReply + canFrame(2)} << versionLines
        << QList<QByteArray>{canFrame(1), canFrame(2)} << none << none;
    // The reply is consumed and the five bytes of the next frame stay at the front of the buffer,
    // ready for the rest to be appended.
    QTest::newRow("reply then the head of a CAN frame")
        << normal << QList<QByteArray>{versionReply + canFrame(1).left(5)} << versionLines << QList<QByteArray>{}
        << canFrame(1).left(5) << none;
    // The stray bytes include an 0xAA, which must not count as the end of a frame because no 0x55
    // precedes it.
    QTest::newRow("stray bytes before 0x55") << normal << QList<QByteArray>{hex("00 13 aa") + versionReply}
                                             << versionLines << QList<QByteArray>{} << none << none;
    QTest::newRow("stray bytes between replies")
        << normal << QList<QByteArray>{versionReply + hex("00 aa 13") + transQueryReply} << versionLines + transQueryLines
        << QList<QByteArray>{} << none << none;
    QTest::newRow("code outside the table") << normal << QList<QByteArray>{unknownCode + versionReply} << versionLines
                                            << QList<QByteArray>{} << none << none;
    // A lone 0x55 held from the run before reads as a frame of no known kind
    // that does not end where its length says: only that byte is passed over.
    QTest::newRow("stray 0x55 held before a reply")
        << normal << QList<QByteArray>{hex("55"), versionReply} << versionLines << QList<QByteArray>{} << none << none;
    QTest::newRow("stray 0x55 between CAN frames")
        << normal << QList<QByteArray>{canFrame(1) + hex("55") + canFrame(2)} << QStringList{}
        << QList<QByteArray>{canFrame(1), canFrame(2)} << none << none;
    // Once the cut-off frame's length has arrived it is seen to be garbled.
    QTest::newRow("cut-off CAN frame held before replies")
        << normal << QList<QByteArray>{canFrame(1).left(6), versionReply + transQueryReply}
        << versionLines + transQueryLines << QList<QByteArray>{} << none << none;
    // The same bytes that give version lines in normal mode give none here: with no reply awaited
    // they are kept whole in the raw buffer.
    QTest::newRow("transparent: a link frame goes to the raw path")
        << transparentNoType << QList<QByteArray>{versionReply} << QStringList{} << QList<QByteArray>{} << none
        << versionReply;
    // The three reads are joined in order, 8 + 4 + 8 = 20 bytes, without any being cut at a
    // marker.
    QTest::newRow("transparent: every read goes to the raw path")
        << transparentNoType << QList<QByteArray>{raw, versionReply.left(4), raw} << QStringList{}
        << QList<QByteArray>{} << none << raw + versionReply.left(4) + raw;
    // Only the pending flag differs from the row that sends a link frame to the raw path, and it
    // is enough to have the reply decoded and nothing left in either buffer.
    QTest::newRow("transparent: an awaited reply is searched for")
        << Setup([](SessionFixture &f) {
               setTransparent(f);
               f.state.versionReplyPending = true;
           })
        << QList<QByteArray>{versionReply} << versionLines << QList<QByteArray>{} << none << none;
    // With a frame type chosen and the window blank, the 16 bytes stay in the ordinary buffer and
    // do not move to the raw one.
    QTest::newRow("transparent: send window holding one space")
        << Setup([](SessionFixture &f) {
               setTransparent(f);
               f.session.setTransparentFrameType(IdChoice::Standard);
               f.session.setSendWindowBlank(true);
           })
        << QList<QByteArray>{raw + raw} << QStringList{} << QList<QByteArray>{} << raw + raw << none;
    QTest::newRow("display off holds CAN frames back")
        << Setup([](SessionFixture &f) { f.session.setReceiveDisplayOn(false); })
        << QList<QByteArray>{canFrame(1), canFrame(2)} << QStringList{} << QList<QByteArray>{}
        << canFrame(1) + canFrame(2) << none;
}

void DispatcherTest::reads_outcome()
{
    QFETCH(Setup, setup);
    QFETCH(QList<QByteArray>, reads);
    QFETCH(QStringList, lines);
    QFETCH(QList<QByteArray>, logged);
    QFETCH(QByteArray, rxLeft);
    QFETCH(QByteArray, transLeft);

    // The setup has to come before the first read, since the mode and pending flags decide which
    // path the bytes take.
    setup(*f);
    for (const QByteArray &read : reads)
        f->session.processReceived(read);

    QCOMPARE(f->statusText(), shown(lines));
    QCOMPARE(loggedLinks(*f), logged);
    QCOMPARE(f->state.frameCount, quint32(logged.size())); // each one numbered after the last
    QCOMPARE(f->state.rxBuffer.toHex(' '), rxLeft.toHex(' '));
    QCOMPARE(f->state.transRxBuffer.toHex(' '), transLeft.toHex(' '));
    QCOMPARE(f->written(), QByteArray()); // only the save sequence answers the hub
}

void DispatcherTest::read_shownBeforeDecoderLines()
{
    const ReportOrder order(f->session);

    // An empty read changes nothing.
    f->state.rxBuffer = hex("55 01");
    // The buffer holds the start of a frame here, so the check would notice an empty read that
    // dropped or reported it.
    f->session.processReceived(QByteArray());
    QCOMPARE(f->shownReads, QList<QByteArray>{});
    QCOMPARE(f->statusText(), QString());
    QCOMPARE(f->state.rxBuffer, hex("55 01"));
    // Without this the next read would be appended to the leftover 55 01 instead of starting a
    // frame of its own.
    f->state.rxBuffer.clear();

    // A reply with length 00 has no version text but still reports success. The check byte is 55 ^
    // 01 ^ c2 ^ 01 ^ 00 = 97.
    f->session.processReceived(hex("55 01 c2 01 00 97 aa"));
    // value() gives an empty string for a missing entry, so too few reports fail the comparison
    // instead of going out of range.
    QCOMPARE(order.reports.value(0), QStringLiteral("shown 55 01 c2 01 00 97 aa"));
    QCOMPARE(order.reports.value(1), QStringLiteral("line 读取固件版本成功\n"));
}

void DispatcherTest::displaySwitchedOn_logsHeldBackFrames()
{
    f->session.setReceiveDisplayOn(false);
    // The cut after nine bytes falls between the id and the eight CAN data bytes, so a frame is
    // also completed while the display is off.
    f->session.processReceived(canFrame(1) + canFrame(2).left(9));
    f->session.processReceived(canFrame(2).mid(9));
    QCOMPARE(loggedLinks(*f), QList<QByteArray>{});
    QCOMPARE(f->state.frameCount, 0u);
    QCOMPARE(f->shownReads, QList<QByteArray>{});
    QCOMPARE(f->statusText(), QString());

    f->session.setReceiveDisplayOn(true);
    // The log is checked after this further read: the two held frames must come out ahead of the
    // new one, and the numbering covers all three.
    f->session.processReceived(canFrame(3));
    QCOMPARE(loggedLinks(*f), (QList<QByteArray>{canFrame(1), canFrame(2), canFrame(3)}));
    QCOMPARE(f->state.frameCount, 3u);
    QCOMPARE(f->state.rxBuffer, QByteArray());
}

void DispatcherTest::transOffAcknowledgement_afterRawTraffic_leavesTransparentMode()
{
    setTransparent(*f);
    f->session.setTransparentSwitch(TransSwitchChoice::Off);
    // The traffic ends in 55 01, which looks like the start of a link frame. The acknowledgement
    // arriving next must be recognised all the same.
    const QByteArray raw = hex("55 12 34 55 01 51 aa 00 55 01");
    f->session.processReceived(raw);
    QCOMPARE(f->state.rxBuffer, QByteArray());

    // The user switches transparent mode off.
    const QByteArray transOff = makeFrame(Command::TransparentSetting, hex("00 00 00"));
    std::memcpy(f->state.transSetFrame, transOff.constData(), size_t(transOff.size()));
    // Refers to the copy in the state, not to the local byte array, so the command outlives this
    // function's variables.
    f->state.lastCommand = f->state.transSetFrame;
    f->state.transReplyPending = true;

    QByteArray reply = transOff;
    reply[FlagPos] = char(ResetAckFlag);
    // Index 8 is the check byte, after 5 leading and 3 data bytes. The reply is expected to be
    // accepted with this value.
    reply[8] = 0x00;
    f->session.processReceived(reply);

    QCOMPARE(f->statusText(), shown({"数据透传设置成功\r\n", "数据透传关闭\r\n"}));
    QVERIFY(!f->state.transparentOn);
    QVERIFY(f->state.transparentOff());
    QVERIFY(!f->state.transReplyPending);
    // Leaving transparent mode also discards the raw bytes collected before the acknowledgement.
    QCOMPARE(f->state.transRxBuffer, QByteArray());
}

void DispatcherTest::heldBackBytes_boundedKeepingNewest_data()
{
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<QByteArray>("read");

    QByteArray raw;
    // As 7 and 256 have no common factor, the values run through all 256 bytes before repeating,
    // so both frame markers occur throughout.
    for (int i = 0; i < 70000; ++i)
        raw += char(i * 7);
    QByteArray frames;
    // The ids repeat after 256 frames. The total is 4000 * 19 = 76000 bytes.
    for (int i = 0; i < 4000; ++i)
        frames += canFrame(quint8(i));

    QTest::newRow("raw path, send window one space")
        << Setup([](SessionFixture &f) {
               setTransparent(f);
               f.session.setSendWindowBlank(true);
           })
        << raw;
    QTest::newRow("CAN frames, display off")
        << Setup([](SessionFixture &f) { f.session.setReceiveDisplayOn(false); }) << frames;
}

void DispatcherTest::heldBackBytes_boundedKeepingNewest()
{
    QFETCH(Setup, setup);
    QFETCH(QByteArray, read);
    // Guards the test itself: if the limit were raised to the size of the data or above, nothing
    // would be dropped and the checks below would mean nothing.
    QVERIFY(read.size() > RxBufferMax);

    setup(*f);
    const int half = read.size() / 2;
    f->session.processReceived(read.left(half));
    f->session.processReceived(read.mid(half));

    // The limit counts bytes, not frames: exactly RxBufferMax bytes remain, even if that cuts into
    // the oldest frame.
    QCOMPARE(f->state.rxBuffer.size(), RxBufferMax);
    QVERIFY(f->state.rxBuffer == read.right(RxBufferMax));
    // Both runs' drops in one line, once the dropping has stopped.
    const QString dropped = QStringLiteral("接收缓冲区已满，丢弃最早的%1字节\r\n").arg(read.size() - RxBufferMax);
    // The line comes some time after the reads, so this waits for it. The whole filtered list is
    // compared, so a separate line for each run would fail.
    QTRY_COMPARE(f->statusLines.filter(QStringLiteral("接收缓冲区已满")), QStringList{dropped});
}

// For each row, sentAfter needs one entry per read, with an empty one where nothing may be sent.
// The channel numbers in pending, first and lastCommandAt index the stored frames, 5 being the
// UART.
void DispatcherTest::saveSequence_sendsNextPendingFrame_data()
{
    QTest::addColumn<QList<int>>("pending");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("stepBefore");
    QTest::addColumn<QList<QByteArray>>("reads");
    QTest::addColumn<QList<QByteArray>>("sentAfter");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("stepAfter");
    QTest::addColumn<int>("lastCommandAt");
    QTest::addColumn<QList<int>>("pendingAfter");

    // Each acknowledgement releases the next pending channel, skipping those without changes: 0,
    // then 2, then 5. With none left, the step ends at 6 while the last command remains that of
    // channel 5.
    QTest::newRow("CAN0, CAN2 and UART")
        << QList<int>{0, 2, 5} << 0 << 0 << QList<QByteArray>{ack(0), ack(2), ack(5)}
        << QList<QByteArray>{channelFrame(2), channelFrame(5), QByteArray()}
        << QStringList{channelLine(0, true), channelLine(2, true), channelLine(5, true)} << 6 << 5 << QList<int>{};
    // Nothing more is sent, and both channels stay pending, including the one that was refused.
    QTest::newRow("negative acknowledgement stops the save")
        << QList<int>{0, 2} << 0 << 0 << QList<QByteArray>{nack(0)} << QList<QByteArray>{QByteArray()}
        << QStringList{channelLine(0, false)} << 0 << 0 << QList<int>{0, 2};
    // Channel 2 is sent on the first acknowledgement, and the second one is matched against it
    // within the same run, so a single read finishes the save.
    QTest::newRow("two acknowledgements in one run")
        << QList<int>{0, 2} << 0 << 0 << QList<QByteArray>{ack(0) + ack(2)} << QList<QByteArray>{channelFrame(2)}
        << QStringList{channelLine(0, true), channelLine(2, true)} << 6 << 2 << QList<int>{};
    QTest::newRow("CAN frame before the acknowledgement")
        << QList<int>{1, 3} << 1 << 1 << QList<QByteArray>{canFrame(7) + ack(1)} << QList<QByteArray>{channelFrame(3)}
        << QStringList{channelLine(1, true)} << 3 << 3 << QList<int>{3};
    // The answer has 13 bytes, so the first nine must not trigger a send.
    QTest::newRow("acknowledgement split across two runs")
        << QList<int>{4, 5} << 4 << 4 << QList<QByteArray>{ack(4).left(9), ack(4).mid(9)}
        << QList<QByteArray>{QByteArray(), channelFrame(5)} << QStringList{channelLine(4, true)} << 5 << 5 << QList<int>{5};
    // Step 6 is already past the last channel, so the search has to wrap round to find channel 1,
    // and the step then becomes 1.
    QTest::newRow("after the UART frame the search starts at CAN1")
        << QList<int>{1, 4} << 4 << 6 << QList<QByteArray>{ack(4)} << QList<QByteArray>{channelFrame(1)}
        << QStringList{channelLine(4, true)} << 1 << 1 << QList<int>{1};
}

void DispatcherTest::saveSequence_sendsNextPendingFrame()
{
    QFETCH(QList<int>, pending);
    QFETCH(int, first);
    QFETCH(int, stepBefore);
    QFETCH(QList<QByteArray>, reads);
    QFETCH(QList<QByteArray>, sentAfter);
    QFETCH(QStringList, lines);
    QFETCH(int, stepAfter);
    QFETCH(int, lastCommandAt);
    QFETCH(QList<int>, pendingAfter);

    // As the save leaves things once it has sent the first frame.
    for (int k : pending) {
        const QByteArray frame = channelFrame(k);
        std::memcpy(f->state.channelFrames[k], frame.constData(), size_t(frame.size()));
        f->state.channelReplyPending[k] = true;
    }
    f->state.channelSaveActive = true;
    f->state.configStep = stepBefore;
    f->state.lastCommand = f->state.channelFrames[first];

    for (int i = 0; i < reads.size(); ++i) {
        f->session.processReceived(reads[i]);
        // Checked after every read because written() is expected to give only the bytes sent since
        // the previous call.
        QCOMPARE(f->written().toHex(' '), sentAfter[i].toHex(' '));
    }
    QCOMPARE(f->statusText(), shown(lines));
    QCOMPARE(f->state.configStep, stepAfter);
    QCOMPARE(f->state.lastCommand, f->state.channelFrames[lastCommandAt]);
    // Goes through all channels, so a flag set by mistake on a channel outside the row is noticed
    // too.
    for (int k = 0; k < ChannelCount; ++k)
        QCOMPARE(f->state.channelReplyPending[k], pendingAfter.contains(k));
    QCOMPARE(f->state.rxBuffer, QByteArray());
}

// Through the port and the quiet timer, as a hub answers.
void DispatcherTest::overThePort_requestAndReplyInPieces()
{
    f->session.requestVersion();
    QCOMPARE(f->hub.waitForWritten(7), hex("55 01 c2 01 00 97 aa"));

    f->hub.send(hex("00") + versionReply.left(4));
    // Waits until the first piece has been handled and the stray 00 dropped. Sending the rest at
    // once could let both pieces arrive in one read, and the split would go untested.
    QTRY_COMPARE(f->state.rxBuffer, versionReply.left(4));
    f->hub.send(versionReply.mid(4) + canFrame(9));
    QTRY_COMPARE(f->firmwareVersion, QStringLiteral("V1.0"));
    QTRY_COMPARE(loggedLinks(*f), QList<QByteArray>{canFrame(9)});
    QCOMPARE(f->state.frameCount, 1u);
    QVERIFY(!f->state.versionReplyPending);
    QCOMPARE(f->statusText(), shown(versionLines));
}

// Provides a main() with a QCoreApplication, whose event loop the port, the timers and the waiting
// checks need, and no GUI. The moc file is included because the Q_OBJECT class is defined in a
// .cpp file.
QTEST_GUILESS_MAIN(DispatcherTest)
#include "tst_dispatcher.moc"
