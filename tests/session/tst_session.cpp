#include "capture/recorder.h"
#include "session/receivebounds.h"
#include "support/sessiontestcase.h"

#include <QFile>

#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

QByteArray channelFrame(int k, quint8 rateCode, quint8 routeMask)
{
    QByteArray payload;
    payload += char(k);
    payload += char(rateCode);
    payload += char(routeMask);
    payload += k == UartChannel ? hex("00 00 00") : hex("81 00 64");
    return makeFrame(Command::ChannelSettings, payload);
}

// A standard data frame as the hub passes it on.
QByteArray canFrame(quint32 id)
{
    return encodeLinkFrame(makeCanFrame(id, false, false, hex("11 22 33 44")));
}

// The hub's echo of a request, with a flag and check byte of its own.
QByteArray echoOf(QByteArray frame)
{
    frame[FlagPos] = char(ResetAckFlag);
    frame[frame.size() - 2] = char(0x5a);
    return frame;
}

} // namespace

Q_DECLARE_METATYPE(ChannelSaveInput)

// The session on its own: commands from plain values, what goes on the line,
// and what it reports.
class SessionTest : public SessionTestCase
{
    Q_OBJECT

private slots:
    void heldBackChunks_reachTheRecordingOnce_data();
    void heldBackChunks_reachTheRecordingOnce();
    void longPause_everyChunkRecordedWhateverTheBufferHolds_data();
    void longPause_everyChunkRecordedWhateverTheBufferHolds();
    void channelSave_sendsOneFrameAtATimeAsTheHubAcknowledges();
    void channelSave_refusedInputSendsNothing_data();
    void channelSave_refusedInputSendsNothing();
    void query_echoesAndDecodesTheReply();
    void version_reportsTheText();
    void transparentFrame_loggedWithTheShiftItWasSentWith();
    void close_reportsAndKeepsTheProtocolState();
    void close_handlesWhatArrivedBefore();
    void lineFrames_onlyIntactOnesReachTheRecording_data();
    void lineFrames_onlyIntactOnesReachTheRecording();
    void displayOff_framesReachTheRecordingOnceAsTheyArrive();
};

void SessionTest::channelSave_sendsOneFrameAtATimeAsTheHubAcknowledges()
{
    ChannelSaveInput input;
    input.rateCodes = {3, NoRate, 8, NoRate, NoRate, 5};
    input.routeMasks = {0x02, 0, 0x21, 0, 0, 0x1f};
    input.frameTypes.fill(IdChoice::Extended);
    input.checkModes.fill(ChannelSettingsField::OnceCheck);
    input.checkIntervals = {100, 0, 100, 0, 0};
    QCOMPARE(f->session.saveChannels(input).outcome, ChannelSaveResult::Sent);

    const QList<QByteArray> expected = {channelFrame(0, 3, 0x02), channelFrame(2, 8, 0x21),
                                        channelFrame(UartChannel, 5, 0x1f)};
    const QStringList outcomes = {"Can0配置成功\r\n", "Can2配置成功\r\n", "Uart配置成功\r\n"};
    for (int k = 0; k < expected.size(); ++k) {
        QCOMPARE(f->hub.waitForWritten(int(expected[k].size())), expected[k]);
        QVERIFY(f->hub.staysSilent(50)); // the next frame waits for this one's acknowledgement
        f->hub.send(echoOf(expected[k]));
        QTRY_COMPARE(f->statusLines.size(), k + 1);
        QCOMPARE(f->statusLines.last(), outcomes[k]);
    }
    QVERIFY(f->hub.staysSilent());
    QCOMPARE(f->state.configStep, ChannelCount);
}

void SessionTest::channelSave_refusedInputSendsNothing_data()
{
    QTest::addColumn<ChannelSaveInput>("input");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<int>("channel");

    ChannelSaveInput valid;
    valid.rateCodes = {NoRate, 2, NoRate, 4, NoRate, NoRate};
    valid.frameTypes.fill(IdChoice::Standard);
    valid.checkModes.fill(ChannelSettingsField::NoCheck);
    valid.checkIntervals = {0, 21, 0, 65534, 0};

    ChannelSaveInput input = valid;
    input.frameTypes[1] = IdChoice::NotChosen;
    QTest::newRow("no ID type") << input << int(ChannelSaveResult::FrameTypeMissing) << 1;
    input = valid;
    input.checkModes[3] = 0;
    QTest::newRow("no check mode, second channel") << input << int(ChannelSaveResult::CheckModeMissing) << 3;
    input = valid;
    input.checkIntervals[3] = 65535;
    QTest::newRow("interval past the end, second channel") << input << int(ChannelSaveResult::IntervalOutOfRange) << 3;
    input = valid;
    input.checkIntervals[1] = 20;
    QTest::newRow("interval below the start") << input << int(ChannelSaveResult::IntervalOutOfRange) << 1;
    QTest::newRow("every rate left at NO") << ChannelSaveInput() << int(ChannelSaveResult::NothingChosen) << 0;
}

void SessionTest::channelSave_refusedInputSendsNothing()
{
    QFETCH(ChannelSaveInput, input);
    QFETCH(int, outcome);
    QFETCH(int, channel);

    const ChannelSaveResult result = f->session.saveChannels(input);
    QCOMPARE(int(result.outcome), outcome);
    QCOMPARE(result.channel, channel);
    QVERIFY(f->hub.staysSilent());
    for (bool pending : f->state.channelReplyPending)
        QVERIFY(!pending);
    // The press counts even so: acknowledgements are still looked for.
    QVERIFY(f->state.channelSaveActive);
}

void SessionTest::query_echoesAndDecodesTheReply()
{
    f->session.requestQuery({true, 0, QStringLiteral("透传配置查询")});
    const QByteArray request = hex("55 01 52 01 00 07 aa");
    QCOMPARE(f->hub.waitForWritten(int(request.size())), request);
    QCOMPARE(f->echoes, QStringList{hexText(request) + QStringLiteral("\r\n")});
    QVERIFY(f->state.queryReplyPending);
    QVERIFY(f->session.awaitingReply(Request::Query));

    f->hub.send(makeFrame(Command::TransparentQuery, hex("80 80 03")));
    QTRY_VERIFY(!f->state.queryReplyPending);
    QCOMPARE(f->statusLines, (QStringList{"开启透传", "扩展帧", "扩展帧偏移:03\r\n"}));
    QVERIFY(!f->session.awaitingReply(Request::Query));
}

void SessionTest::version_reportsTheText()
{
    f->session.requestVersion();
    QCOMPARE(f->hub.waitForWritten(FrameOverhead), hex("55 01 c2 01 00 97 aa"));
    f->hub.send(makeFrame(Command::FirmwareVersion, QByteArray("V2.1\0\0", 6)));
    QTRY_COMPARE(f->firmwareVersion, QStringLiteral("V2.1"));
    QVERIFY(!f->state.versionReplyPending);
}

// The shift comes with each send; the receive side's offset is the one of
// the last transparent setting, and must not change what the sent frame is
// logged and recorded as.
void SessionTest::transparentFrame_loggedWithTheShiftItWasSentWith()
{
    QTemporaryDir dir;
    FrameRecorder recorder;
    QString reason;
    QVERIFY(recorder.start(dir.filePath(QStringLiteral("sent.log")), &reason));
    QObject::connect(&f->session, &HubSession::frameLogged,
                     [&recorder](quint32, const CanFrame &frame) { recorder.record(frame); });

    QCOMPARE(f->session.sendTransparentSetting({true, false, 3}), TransparentSettingResult::Sent);
    f->written();
    QCOMPARE(f->state.transIdOffset, 3);

    f->session.sendTransparentFrame(makeCanFrame(0x7FF, false, false, hex("1122334455667788")), 5);
    QCOMPARE(f->hub.waitForWritten(StandardChunkSize), hex("ff e0 11 22 33 44 55 66 77 88"));
    QCOMPARE(f->frames.size(), 1);
    QCOMPARE(f->frames.last().id, 0x7FFu);
    QCOMPARE(f->frames.last().shownId, QStringLiteral("0xffe0"));
    QCOMPARE(f->numbers, QList<quint32>{1});

    QVERIFY(recorder.stop());
    QFile log(dir.filePath(QStringLiteral("sent.log")));
    QVERIFY(log.open(QIODevice::ReadOnly));
    QVERIFY2(log.readAll().endsWith(" uart 7FF#1122334455667788 T\n"), "recorded with another ID");
}

void SessionTest::close_reportsAndKeepsTheProtocolState()
{
    f->state.transparentOn = true;
    f->state.rxBuffer = hex("55 01");
    f->session.requestVersion();
    QVERIFY(f->session.awaitingReply(Request::Version));

    f->session.closePort();
    QVERIFY(!f->session.isPortOpen());
    QCOMPARE(f->portClosings, 1);
    QVERIFY(!f->session.awaitingReply(Request::Version)); // a closed port cannot bring it
    QVERIFY(f->state.versionReplyPending && f->state.transparentOn);
    QCOMPARE(f->state.rxBuffer, hex("55 01"));
}

// A stream that never goes quiet: the quiet timer has not run when the
// user closes the port.
void SessionTest::close_handlesWhatArrivedBefore()
{
    QByteArray stream;
    for (int k = 0; k < 40; ++k)
        stream += canFrame(quint32(k));
    f->hub.send(stream); // in the driver, and no event has told the session

    QList<CanFrame> recorded;
    QObject::connect(&f->session, &HubSession::frameOnLine, [&recorded](const CanFrame &frame) { recorded << frame; });
    f->session.closePort();
    QCOMPARE(f->frames.size(), 40);
    QCOMPARE(recorded.size(), 40);
    QCOMPARE(recorded.last().id, 39u);
    QCOMPARE(f->portClosings, 1);
}

void SessionTest::lineFrames_onlyIntactOnesReachTheRecording_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QList<quint32>>("recordedIds");
    QTest::addColumn<int>("logged");  // frame log entries, -1: not checked
    QTest::addColumn<int>("damaged"); // when the bytes come in one read

    const QByteArray good1 = canFrame(1);
    const QByteArray good2 = canFrame(2);
    QByteArray badCheck = canFrame(7);
    badCheck[badCheck.size() - 2] = char(badCheck.at(badCheck.size() - 2) ^ 0x01);
    const QByteArray nineBytes = makeFrame(Command::CanFrame, hex("00 00 00 08 01 02 03 04 05 06 07 08 09"));
    const QByteArray longFrame = makeFrame(Command::CanFrame, hex("00 00 0a b2") + QByteArray(22, '\x11'));
    const QByteArray idCutShort = makeFrame(Command::CanFrame, hex("80 00 12 34"));
    const QByteArray reply = makeFrame(Command::FirmwareVersion, hex("55 01 41 01 04 00 00 01 23 ff aa"));

    QTest::newRow("good frames") << good1 + good2 << QList<quint32>{1, 2} << 2 << 0;
    // Each of these is still logged as it arrived, but it is not a frame the bus carried.
    QTest::newRow("wrong check byte between good ones") << good1 + badCheck + good2 << QList<quint32>{1, 2} << 3 << 1;
    QTest::newRow("nine data bytes") << nineBytes + good2 << QList<quint32>{2} << 2 << 1;
    QTest::newRow("22 data bytes") << longFrame + good1 << QList<quint32>{1} << 2 << 1;
    QTest::newRow("extended ID cut short") << idCutShort + good1 << QList<quint32>{1} << 2 << 1;
    QTest::newRow("garbage and a lost byte") << hex("55 aa 55 01 41") + good1.mid(1) + hex("00 55") + good2
                                             << QList<quint32>{2} << -1 << 0;
    QTest::newRow("a frame inside a reply's payload") << reply + good1 << QList<quint32>{1} << 1 << 0;
    // An end byte among address, command, flag and length ends no frame: the frame log passes over it too.
    QTest::newRow("an end byte in a frame's head")
        << makeFrame(Command::CanFrame, hex("00 00 00 05 33"), EndByte) + good1 << QList<quint32>{1} << 1 << 0;
}

// Cut anywhere into two reads, the bytes give the same frames.
void SessionTest::lineFrames_onlyIntactOnesReachTheRecording()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QList<quint32>, recordedIds);
    QFETCH(int, logged);
    QFETCH(int, damaged);

    for (int cut = 0; cut <= bytes.size(); ++cut) {
        SessionFixture g;
        QList<quint32> ids;
        QObject::connect(&g.session, &HubSession::frameOnLine, [&ids](const CanFrame &frame) {
            QVERIFY(frame.isReceived());
            ids << frame.id;
        });
        g.session.processReceived(bytes.left(cut));
        g.session.processReceived(bytes.mid(cut));
        QCOMPARE(ids, recordedIds);
        if (cut == 0 || cut == bytes.size()) {
            QCOMPARE(g.session.damagedFrameCount(), quint64(damaged));
            if (logged >= 0)
                QCOMPARE(g.frames.size(), logged);
        }
    }
}

// The frame log gets the frames held while the display was off once it is
// on again; a recording gets each frame once, when it arrives.
void SessionTest::displayOff_framesReachTheRecordingOnceAsTheyArrive()
{
    QList<quint32> recorded;
    QObject::connect(&f->session, &HubSession::frameOnLine,
                     [&recorded](const CanFrame &frame) { recorded << frame.id; });
    f->session.setReceiveDisplayOn(false);
    f->session.processReceived(canFrame(1) + canFrame(2));
    f->session.processReceived(canFrame(3));
    QCOMPARE(recorded, (QList<quint32>{1, 2, 3}));
    QVERIFY(f->frames.isEmpty());
    QVERIFY(f->shownReads.isEmpty());

    f->session.setReceiveDisplayOn(true);
    f->session.processReceived(canFrame(4));
    QCOMPARE(recorded, (QList<quint32>{1, 2, 3, 4}));
    QCOMPARE(f->frames.size(), 4);
    QCOMPARE(f->frames.last().id, 4u);
}

void SessionTest::heldBackChunks_reachTheRecordingOnce_data()
{
    QTest::addColumn<bool>("displayOff"); // else the send window holds its one space
    QTest::addColumn<bool>("extended");
    QTest::addColumn<QList<int>>("reads"); // sizes, of three chunks less the part before
    QTest::newRow("display off, one read") << true << false << QList<int>{27};
    QTest::newRow("display off, cut anywhere") << true << false << QList<int>{1, 13, 13};
    QTest::newRow("send window blank") << false << false << QList<int>{20, 7};
    QTest::newRow("extended chunks") << true << true << QList<int>{5, 28};
}

// Chunks the raw path holds back (and never logs) reach the recording as
// they arrive, cut where the raw path cuts, the start of a chunk it took
// before included; once it takes them again, it alone passes them on.
void SessionTest::heldBackChunks_reachTheRecordingOnce()
{
    QFETCH(bool, displayOff);
    QFETCH(bool, extended);
    QFETCH(QList<int>, reads);
    const int size = extended ? ExtendedChunkSize : StandardChunkSize;
    f->state.transparentOn = true;
    f->session.setTransparentFrameType(extended ? IdChoice::Extended : IdChoice::Standard);
    QList<CanFrame> recorded;
    QObject::connect(&f->session, &HubSession::frameOnLine, [&recorded](const CanFrame &frame) { recorded << frame; });
    // Chunk k: its ID's lowest byte and every data byte k.
    QByteArray stream;
    for (int k = 1; k <= 5; ++k) {
        QByteArray chunk(size, char(k));
        chunk[1] = 0;
        if (extended)
            chunk[0] = chunk[2] = 0;
        stream += chunk;
    }
    f->session.processReceived(stream.left(size + 3)); // chunk 1 and the start of 2
    QCOMPARE(recorded.size(), 1);

    if (displayOff)
        f->session.setReceiveDisplayOn(false);
    else
        f->state.sendWindowBlank = true;
    int at = size + 3;
    for (const int n : reads) {
        f->session.processReceived(stream.mid(at, n));
        at += n;
    }
    QCOMPARE(at, 4 * size);
    QCOMPARE(f->frames.size(), 1); // the frame log held them back
    f->session.setReceiveDisplayOn(true);
    f->state.sendWindowBlank = false;
    f->session.processReceived(stream.mid(at));

    QStringList data;
    for (const CanFrame &frame : recorded)
        data << QString::fromLatin1(frame.data.toHex());
    const auto bytes = [](int k) { return QString::fromLatin1(QByteArray(MaxCanDataBytes, char(k)).toHex()); };
    // Chunk 5 comes from the raw path, after the part of 2 it still holds.
    QCOMPARE(data.mid(0, 4), QStringList({bytes(1), bytes(2), bytes(3), bytes(4)}));
    QCOMPARE(recorded.size(), f->frames.size() + 3);
}

void SessionTest::longPause_everyChunkRecordedWhateverTheBufferHolds_data()
{
    QTest::addColumn<bool>("extended");
    QTest::addColumn<int>("readSize"); // bytes a read brings
    QTest::newRow("standard, reads of a chunk and a bit") << false << StandardChunkSize + 3;
    QTest::newRow("standard, large reads") << false << 4096;
    QTest::newRow("extended, reads cut inside chunks") << true << 1000;
}

// A pause long enough for the held bytes to pass the receive buffer's
// bound many times: the recording has every chunk, in order, though the
// frame log gets only what the buffer kept.
void SessionTest::longPause_everyChunkRecordedWhateverTheBufferHolds()
{
    QFETCH(bool, extended);
    QFETCH(int, readSize);
    const int size = extended ? ExtendedChunkSize : StandardChunkSize;
    f->state.transparentOn = true;
    f->session.setTransparentFrameType(extended ? IdChoice::Extended : IdChoice::Standard);
    quint32 next = 0;
    bool inOrder = true;
    QObject::connect(&f->session, &HubSession::frameOnLine, [&](const CanFrame &frame) {
        inOrder = inOrder && quint8(frame.data.at(0)) == quint8(next);
        ++next;
    });
    f->session.setReceiveDisplayOn(false);
    const int chunks = 3 * RxBufferMax / size;
    QByteArray stream;
    for (int k = 0; k < chunks; ++k) {
        QByteArray chunk(size, char(k));
        chunk[1] = 0;
        if (extended)
            chunk[0] = chunk[2] = 0;
        stream += chunk;
    }
    for (int at = 0; at < stream.size(); at += readSize)
        f->session.processReceived(stream.mid(at, readSize));
    QCOMPARE(int(next), chunks);
    QVERIFY(inOrder);
    QVERIFY(f->frames.isEmpty());
}

QTEST_GUILESS_MAIN(SessionTest)
#include "tst_session.moc"
