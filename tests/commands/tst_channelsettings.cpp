/*
 * Drives the channel settings form against the fixture's hub and checks the bytes that a press of
 * CanchannSave puts on the port. Data rows pair a list of widget settings with an expected frame
 * or error message; the test bodies apply the list, click, and compare the hub's input, the
 * message boxes and the fixture's state. A few rows spell the frame out in hex to pin its layout,
 * and settingsFrame() builds the rest. The error rows show that one bad channel stops the whole
 * save, and the last two tests look at what an earlier save leaves behind.
 */
#include "support/hubtestcase.h"
#include "settingswidgets.h"

#include <QTest>

#include <algorithm>

// What a press of "保存设置" builds from the settings widgets: the frames, and
// the messages that stop a save before anything is sent.
class ChannelSettingsTest : public HubTestCase
{
    Q_OBJECT

public:
    // The tests click straight away and do not call openPort() themselves, so they depend on the
    // port being open already.
    ChannelSettingsTest() : HubTestCase(Port::Open) {}

private slots:
    void save_sendsFrameOfOnlyConfiguredChannel_data();
    void save_sendsFrameOfOnlyConfiguredChannel();
    void save_inputError_showsMessageAndSendsNothing_data();
    void save_inputError_showsMessageAndSendsNothing();
    void save_routingBoxUncheckedBeforeNextSave_clearsItsBit_data();
    void save_routingBoxUncheckedBeforeNextSave_clearsItsBit();
    void save_allRatesNo_sendsNothingAndClearsEveryFlag();

private:
    // A failed check in here returns from this helper only; the calling test goes on to its next
    // line.
    void expectNothingSent();
};

namespace {

// The index in each of these three lists is the rate code expected in the frame: 125Kpbs is at
// index 6 and is sent as 6, so the order must not change. Both CAN spellings are needed because
// the rows set Can1Br with "Kbps" and the other CAN lists with "Kpbs".
const char *const kpbs[] = {"5Kpbs", "10Kpbs", "20Kpbs", "25Kpbs", "50Kpbs", "100Kpbs", "125Kpbs", "250Kpbs", "500Kpbs"};
const char *const kbps[] = {"5Kbps", "10Kbps", "20Kbps", "25Kbps", "50Kbps", "100Kbps", "125Kbps", "250Kbps", "500Kbps"};
const char *const uartBps[] = {"4800bps",   "9600bps",   "19200bps",  "38400bps", "57600bps",
                               "115200bps", "128000bps", "230400bps", "256000bps"};

// The box that routes channel `from` to channel `to`, named as on the form.
QString routeBox(int from, int to)
{
    // The UART source comes first because its boxes carry just the target: channel 5 to channel 2
    // is UCAN2. CAN 3 to the UART is UART30, with a fixed 0 at the end, and CAN 3 to CAN 1 is
    // CAN31.
    if (from == UartChannel)
        return QStringLiteral("UCAN%1").arg(to);
    if (to == UartChannel)
        return QStringLiteral("UART%1").arg(from) + QLatin1Char('0');
    return QStringLiteral("CAN%1%2").arg(from).arg(to);
}

// The payload is channel, rate code, routing mask, mode and the interval with its high byte first,
// so 1000 (0x03E8) goes out as 03 e8. Mask bit n stands for target channel n, with bit 5 for the
// UART. In the mode byte 0x80 marks extended and the low bits hold the check mode, 1 to 3. The
// UART rows expect 0 for mode and interval.
QByteArray settingsFrame(int channel, int rate, int route, int mode, int interval)
{
    QByteArray payload;
    for (int b : {channel, rate, route, mode, interval >> 8, interval & 0xFF})
        payload.append(char(b));
    return makeFrame(Command::ChannelSettings, payload);
}

// validCan() gives rate 125 (code 6), stdandard with OnceCheck, interval 100.
QByteArray validCanFrame(int channel, int route = 0)
{
    return settingsFrame(channel, 6, route, 0x01, 100);
}

// The default rate has code 0, which is why rows built on it expect settingsFrame(5, 0, ...).
QStringList validUart(const char *rate = "4800bps")
{
    return {QStringLiteral("UartBr=%1").arg(QLatin1String(rate))};
}

} // namespace

void ChannelSettingsTest::expectNothingSent()
{
    QVERIFY(f->hub.staysSilent());
    // Silence on the port would not reveal a channel still marked as waiting for a reply, so the
    // flags are checked as well, with the channel number in the failure text.
    for (int k = 0; k < ChannelCount; ++k)
        QVERIFY2(!f->state.channelReplyPending[k], qPrintable(QString::number(k)));
}

void ChannelSettingsTest::save_sendsFrameOfOnlyConfiguredChannel_data()
{
    QTest::addColumn<QStringList>("settings");
    QTest::addColumn<int>("channel");
    QTest::addColumn<QByteArray>("frame");

    // These three rows are literal, so they do not depend on makeFrame(). The byte before aa is
    // the XOR of those ahead of it: 55^01^31^01^06^00^08^22^82^03^e8 = 21. Route 22 is bit 1 for
    // CAN1 plus bit 5 for the UART; mode 82 is extended (80) with CycleCheck (2).
    QTest::newRow("CAN0 500K extended CycleCheck 1000, to CAN1 and UART")
        << QStringList{"Can0Br=500Kpbs", "CAN01", "UART00", "FrameType=extended", "CheckMode=CycleCheck",
                       "Can0ChTime=1000"}
        << 0 << hex("55 01 31 01 06 00 08 22 82 03 e8 21 aa");
    QTest::newRow("UART 115200 to every CAN, lists left at NO")
        << QStringList{"UartBr=115200bps", "UCAN0", "UCAN1", "UCAN2", "UCAN3", "UCAN4"} << 5
        << hex("55 01 31 01 06 05 05 1f 00 00 00 7d aa");
    QTest::newRow("CAN3 20K to CAN0 stdandard OnceCheck 21")
        << QStringList{"Can3Br=20Kpbs", "CAN30", "FrameType=stdandard", "CheckMode=OnceCheck", "Can3ChTime=21"}
        << 3 << hex("55 01 31 01 06 03 02 01 01 00 15 76 aa");

    // Every list of the "Kpbs" spelling gets a share of its codes.
    const int kpbsChannels[] = {0, 2, 3, 4};
    for (int code = 0; code < 9; ++code) {
        // Deals the nine codes out in turn: Can0 gets 0, 4 and 8, Can2 gets 1 and 5, Can3 gets 2
        // and 6, Can4 gets 3 and 7. The rate is appended after the one from validCan(), so these
        // rows rely on the later entry winning.
        const int n = kpbsChannels[code % 4];
        QTest::addRow("Can%dBr %s", n, kpbs[code])
            << (validCan(n) << QStringLiteral("Can%1Br=%2").arg(n).arg(QLatin1String(kpbs[code]))) << n
            << settingsFrame(n, code, 0, 0x01, 100);
        QTest::addRow("Can1Br %s", kbps[code])
            << (validCan(1) << QStringLiteral("Can1Br=%1").arg(QLatin1String(kbps[code]))) << 1
            << settingsFrame(1, code, 0, 0x01, 100);
        QTest::addRow("UartBr %s", uartBps[code]) << validUart(uartBps[code]) << 5 << settingsFrame(5, code, 0, 0, 0);
    }

    // Tries each box by itself, then all boxes of one source together, so both a swapped bit and a
    // bit lost in combination show up. A channel has no box to itself: for source 2 the full mask
    // is 0x3F & ~0x04 = 0x3B.
    for (int from = 0; from < ChannelCount; ++from) {
        const QStringList base = from == UartChannel ? validUart() : validCan(from);
        QStringList all = base;
        for (int to = 0; to < ChannelCount; ++to) {
            if (to == from)
                continue;
            const QString box = routeBox(from, to);
            all << box;
            QTest::addRow("%s", qPrintable(box))
                << (QStringList(base) << box) << from
                << (from == UartChannel ? settingsFrame(5, 0, 1 << to, 0, 0) : validCanFrame(from, 1 << to));
        }
        const int others = 0x3F & ~(1 << from);
        QTest::addRow("every box of channel %d", from)
            << all << from << (from == UartChannel ? settingsFrame(5, 0, others, 0, 0) : validCanFrame(from, others));
    }

    const struct { const char *type; const char *check; int mode; } modes[] = {
        {"stdandard", "OnceCheck", 0x01}, {"stdandard", "CycleCheck", 0x02}, {"stdandard", "NoCheck", 0x03},
        {"extended", "OnceCheck", 0x81},  {"extended", "CycleCheck", 0x82},  {"extended", "NoCheck", 0x83},
    };
    for (const auto &m : modes)
        QTest::addRow("%s %s", m.type, m.check)
            << (validCan(2) << QStringLiteral("FrameType=%1").arg(QLatin1String(m.type))
                            << QStringLiteral("CheckMode=%1").arg(QLatin1String(m.check)))
            << 2 << settingsFrame(2, 6, 0, m.mode, 100);

    // 21 and 65534 are the ends of the accepted range. 256 is 0x0100, which exposes a lost or
    // swapped high byte.
    for (int interval : {21, 256, 65534})
        QTest::addRow("interval %d", interval) << (validCan(4) << QStringLiteral("Can4ChTime=%1").arg(interval)) << 4
                                               << settingsFrame(4, 6, 0, 0x01, interval);
}

void ChannelSettingsTest::save_sendsFrameOfOnlyConfiguredChannel()
{
    QFETCH(QStringList, settings);
    QFETCH(int, channel);
    QFETCH(QByteArray, frame);

    applySettings(*f, settings);
    f->click("CanchannSave");

    QCOMPARE(f->boxes.boxes.size(), 0);
    QCOMPARE(f->hub.waitForWritten(frame.size()), frame);
    // The wait above asks for exactly one frame's length, so this is the check that catches a
    // second frame.
    QVERIFY(f->hub.staysSilent());
    QCOMPARE(bytesOf(f->state.channelFrames[channel]).left(frame.size()), frame);
    for (int k = 0; k < ChannelCount; ++k)
        QCOMPARE(f->state.channelReplyPending[k], k == channel);
    QCOMPARE(f->state.configStep, channel);
    // Compares addresses: lastCommand must point at the stored frame of this channel, not at a
    // copy with equal bytes.
    QVERIFY(f->state.lastCommand == f->state.channelFrames[channel]);
}

void ChannelSettingsTest::save_inputError_showsMessageAndSendsNothing_data()
{
    QTest::addColumn<QStringList>("settings");
    QTest::addColumn<QString>("message");

    // Dropping an entry leaves its widget at NO. The list is taken by value, so the caller's list
    // keeps its entries.
    const auto without = [](QStringList s, const char *prefix) {
        s.erase(std::remove_if(s.begin(), s.end(), [&](const QString &e) { return e.startsWith(QLatin1String(prefix)); }),
                s.end());
        return s;
    };

    // The wording depends on the channel where the build stops: a missing FrameType gives 请选择 for
    // CAN0 but 请检查 for CAN1, CAN2 and CAN4. CheckMode and the interval split the channels
    // elsewhere, so do not unify these texts.
    QTest::newRow("FrameType NO, CAN0 first") << without(validCan(0), "FrameType") << "请选择FrameType";
    QTest::newRow("FrameType NO, CAN1 first") << without(validCan(1), "FrameType") << "请检查FrameType";
    QTest::newRow("FrameType NO, CAN2 first") << without(validCan(2), "FrameType") << "请检查FrameType";
    QTest::newRow("FrameType NO, CAN4 first after UART")
        << (validUart() + without(validCan(4), "FrameType")) << "请检查FrameType";
    QTest::newRow("both lists NO: FrameType first")
        << without(without(validCan(0), "FrameType"), "CheckMode") << "请选择FrameType";
    QTest::newRow("CheckMode NO, CAN0 first") << without(validCan(0), "CheckMode") << "请选择CheckMode";
    QTest::newRow("CheckMode NO, CAN1 first") << without(validCan(1), "CheckMode") << "请选择CheckMode";
    QTest::newRow("CheckMode NO, CAN3 first") << without(validCan(3), "CheckMode") << "请检查CheckMode";
    QTest::newRow("CheckMode NO before a bad interval")
        << (without(validCan(2), "CheckMode") << "Can2ChTime=20") << "请检查CheckMode";

    // 20 and 65535 lie just outside the range. Text that is not a plain decimal number is refused
    // as a whole: 12abc does not count as 12.
    const struct { int channel; const char *text; const char *message; } intervals[] = {
        {0, "20", "请检查设置时间"},        {0, "65535", "请检查设置时间"}, {0, "", "请检查设置时间"},
        {0, "abc", "请检查设置时间"},       {1, "20", "请检查设置时间"},    {1, "65535", "请检查设置时间"},
        {2, "20", "请检查时间设置"},        {2, "", "请检查时间设置"},      {3, "65535", "请检查时间设置"},
        {3, "12abc", "请检查时间设置"},     {4, "-100", "请检查时间设置"},  {4, "0x30", "请检查时间设置"},
    };
    for (const auto &i : intervals)
        QTest::addRow("CAN%d interval \"%s\"", i.channel, i.text)
            << (validCan(i.channel) << QStringLiteral("Can%1ChTime=%2").arg(i.channel).arg(QLatin1String(i.text)))
            << QString::fromUtf8(i.message);

    // + binds tighter than <<, so the bad interval is appended to the joined lists and overrides
    // the one from validCan(2). The valid channels before it must not be sent either.
    QTest::newRow("CAN0 and CAN1 valid, CAN2 interval 20")
        << (validCan(0) + validCan(1) + validCan(2) << "Can2ChTime=20") << "请检查时间设置";
    QTest::newRow("CAN0 valid, CAN4 interval empty, UART after")
        << (validCan(0) + validCan(4) + validUart() << "Can4ChTime=") << "请检查时间设置";
}

void ChannelSettingsTest::save_inputError_showsMessageAndSendsNothing()
{
    QFETCH(QStringList, settings);
    QFETCH(QString, message);

    // A flag left from an earlier save must not survive a failed build.
    f->state.channelReplyPending[5] = true;
    applySettings(*f, settings);
    f->click("CanchannSave");

    QCOMPARE(f->boxes.onlyText(), message);
    QCOMPARE(f->boxes.boxes.first().title, QStringLiteral("Error"));
    QCOMPARE(f->boxes.boxes.first().buttonCount, 1);
    expectNothingSent();
    // The save counts as active even though its build failed.
    QVERIFY(f->state.channelSaveActive);
}

void ChannelSettingsTest::save_routingBoxUncheckedBeforeNextSave_clearsItsBit_data()
{
    QTest::addColumn<bool>("firstSaveFails");
    QTest::newRow("after a save that was sent") << false;
    QTest::newRow("after a save stopped by an error") << true;
}

void ChannelSettingsTest::save_routingBoxUncheckedBeforeNextSave_clearsItsBit()
{
    QFETCH(bool, firstSaveFails);

    // CAN03 is bit 3 and UART00 is bit 5, together 0x28.
    applySettings(*f, validCan(0) << "CAN03" << "UART00");
    if (firstSaveFails)
        applySettings(*f, validCan(1) << "Can1ChTime=20");
    f->click("CanchannSave");
    if (firstSaveFails) {
        QCOMPARE(f->boxes.onlyText(), QStringLiteral("请检查设置时间"));
        f->boxes.clear();
        // Takes channel 1 out of the save; otherwise its interval of 20 would stop the second
        // press too.
        applySettings(*f, {"Can1Br=NO"});
    } else {
        QCOMPARE(f->hub.waitForWritten(13), validCanFrame(0, 0x28));
    }

    // Dropping bit 3 turns 0x28 into 0x20. A mask that gathered bits across saves would still send
    // 0x28.
    applySettings(*f, {"!CAN03"});
    f->click("CanchannSave");
    QCOMPARE(f->boxes.boxes.size(), 0);
    QCOMPARE(f->hub.waitForWritten(13), validCanFrame(0, 0x20));
}

void ChannelSettingsTest::save_allRatesNo_sendsNothingAndClearsEveryFlag()
{
    // Flags of an earlier save whose acknowledgements never came.
    for (int k : {0, 3, 5})
        f->state.channelReplyPending[k] = true;

    // No settings were applied, so the rate lists still stand at NO and no channel takes part.
    f->click("CanchannSave");

    QCOMPARE(f->boxes.boxes.size(), 0);
    expectNothingSent();
    QVERIFY(f->state.channelSaveActive);
}

QTEST_MAIN(ChannelSettingsTest)
#include "tst_channelsettings.moc"
