/*
 * Turns the hub's answer to a settings query into status lines for the user and a typed report for
 * other code. The command byte decides between two layouts, channel settings and transparent
 * settings, and each has a function that builds its lines, mostly from constant text tables.
 * ReplyLines guards that step by testing how many bytes came and skipping codes without a text, so
 * a short reply still shows its first settings. handleQueryReply emits the lines, clears the
 * pending flag, and then emits the report if the reply reaches its last field.
 */
#include "session/hubsession.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstddef>
#include <iterator>

namespace {

using namespace ChannelSettingsField;
using namespace TransparentField;

// clang-format off
constexpr const char *ChannelTexts[ChannelCount] = {
    QT_TRANSLATE_NOOP("HubSession", "CAN通道0"),
    QT_TRANSLATE_NOOP("HubSession", "CAN通道1"),
    QT_TRANSLATE_NOOP("HubSession", "CAN通道2"),
    QT_TRANSLATE_NOOP("HubSession", "CAN通道3"),
    QT_TRANSLATE_NOOP("HubSession", "CAN通道4"),
    QT_TRANSLATE_NOOP("HubSession", "UART通道"),
};
// clang-format on

// clang-format off
constexpr const char *CanRateTexts[RateCodeCount] = {
    QT_TRANSLATE_NOOP("HubSession", "CAN波特率：5Kbps"),
    QT_TRANSLATE_NOOP("HubSession", "CAN波特率:10Kbps"),
    QT_TRANSLATE_NOOP("HubSession", "CAN波特率:20Kbps"),
    QT_TRANSLATE_NOOP("HubSession", "CAN波特率:25Kbps"),
    QT_TRANSLATE_NOOP("HubSession", "CAN波特率:50Kbps"),
    QT_TRANSLATE_NOOP("HubSession", "CAN波特率:100Kbps"),
    QT_TRANSLATE_NOOP("HubSession", "CAN波特率:125Kbps"),
    QT_TRANSLATE_NOOP("HubSession", "CAN波特率:250Kbps"),
    QT_TRANSLATE_NOOP("HubSession", "CAN波特率:500Kbps"),
};
// clang-format on

// clang-format off
constexpr const char *UartRateTexts[RateCodeCount] = {
    QT_TRANSLATE_NOOP("HubSession", "CAN波特率:4800bps"),
    QT_TRANSLATE_NOOP("HubSession", "CAN波特率:9600bps"),
    QT_TRANSLATE_NOOP("HubSession", "CAN波特率:19200bps"),
    QT_TRANSLATE_NOOP("HubSession", "CAN波特率:38400bps"),
    QT_TRANSLATE_NOOP("HubSession", "CAN波特率:57600Kbps"),
    QT_TRANSLATE_NOOP("HubSession", "CAN波特率:115200bps"),
    QT_TRANSLATE_NOOP("HubSession", "CAN波特率:128000bps"),
    QT_TRANSLATE_NOOP("HubSession", "CAN波特率:230400bps"),
    QT_TRANSLATE_NOOP("HubSession", "CAN波特率:256000bps"),
};
// clang-format on

struct RouteText
{
    // Both members hold source texts, because the table is a compile-time constant;
    // ReplyLines::add looks up the translation when a line is made.
    const char *set;
    const char *clear;
};

// One per routeMask bit, CAN0 to CAN4 and then the serial side.
// clang-format off
constexpr RouteText RouteTexts[ChannelCount] = {
    {QT_TRANSLATE_NOOP("HubSession", "转发都CAN0"), QT_TRANSLATE_NOOP("HubSession", "不转发到CAN0")},
    {QT_TRANSLATE_NOOP("HubSession", "转发都CAN1"), QT_TRANSLATE_NOOP("HubSession", "不转发到CAN1")},
    {QT_TRANSLATE_NOOP("HubSession", "转发都CAN2"), QT_TRANSLATE_NOOP("HubSession", "不转发到CAN2")},
    {QT_TRANSLATE_NOOP("HubSession", "转发都CAN3"), QT_TRANSLATE_NOOP("HubSession", "不转发到CAN3")},
    {QT_TRANSLATE_NOOP("HubSession", "转发都CAN4"), QT_TRANSLATE_NOOP("HubSession", "不转发到CAN4")},
    {QT_TRANSLATE_NOOP("HubSession", "转发到串口"), QT_TRANSLATE_NOOP("HubSession", "不转发到串口")},
};
// clang-format on

// Indexed by the frame mode without its extended bit; 0 names no mode.
// clang-format off
constexpr const char *CheckModeTexts[] = {
    nullptr,
    QT_TRANSLATE_NOOP("HubSession", "单次检查模式"),
    QT_TRANSLATE_NOOP("HubSession", "循环检查模式"),
    QT_TRANSLATE_NOOP("HubSession", "无检查模式"),
};
// clang-format on
static_assert(std::size(CheckModeTexts) == NoCheck + 1, "one text per check mode code");

// clang-format off
constexpr const char *BusStateTexts[] = {
    QT_TRANSLATE_NOOP("HubSession", "总线检查状态"),
    QT_TRANSLATE_NOOP("HubSession", "正常通信状态"),
    QT_TRANSLATE_NOOP("HubSession", "线路短接状态"),
    QT_TRANSLATE_NOOP("HubSession", "线路反接状态"),
    QT_TRANSLATE_NOOP("HubSession", "线路未连接状态"),
};
// clang-format on

template <std::size_t N> const char *textFor(const char *const (&table)[N], quint8 value)
{
    // A value past the table gives null, and add then makes no line: with five bus state texts,
    // state 4 is shown and state 5 is left out.
    return value < N ? table[value] : nullptr;
}

// Tests the extended bit alone, so callers pass a whole frame mode or ID type byte without masking
// it.
QString frameTypeText(quint8 byte)
{
    return (byte & ExtendedIdBit) ? QCoreApplication::translate("HubSession", "扩展帧")
                                  : QCoreApplication::translate("HubSession", "标准帧");
}

// A line is shown only when the bytes it is made of arrived.
class ReplyLines
{
public:
    explicit ReplyLines(const QByteArray &reply)
        : reply(reply)
    {
    }

    bool has(int pos) const { return pos < reply.size(); }
    // Ask has() about the position first, since QByteArray::at needs an index inside the array.
    // The cast keeps bytes from 0x80 up from turning negative where char is signed.
    quint8 at(int pos) const { return quint8(reply.at(pos)); }
    void add(const char *text)
    {
        if (text)
            lines.append(QCoreApplication::translate("HubSession", text));
    }
    // Takes text that is already translated or put together; the overload for plain strings does
    // the translating.
    void add(const QString &text) { lines.append(text); }

    // A reference, not a copy, so the reply must outlive this object.
    const QByteArray &reply;
    QStringList lines;
};

QStringList channelSettingsLines(const QByteArray &reply)
{
    ReplyLines r(reply);
    if (r.has(ChannelNoPos))
        r.add(textFor(ChannelTexts, r.at(ChannelNoPos)));
    if (r.has(RateCodePos)) {
        // The same code names different rates on the two kinds of channel: code 1 is 10 Kbps on
        // CAN and 9600 bps on the UART channel. The channel number has no length check of its own
        // here, which relies on its lying before the rate code.
        const bool uart = r.at(ChannelNoPos) == UartChannel;
        r.add(textFor(uart ? UartRateTexts : CanRateTexts, r.at(RateCodePos)));
    }
    if (r.has(RouteMaskPos)) {
        // Clear bits give a line too: mask 0x21 shows CAN0 and the serial side as targets and CAN1
        // to CAN4 as not forwarded to.
        for (int bit = 0; bit < ChannelCount; ++bit)
            r.add((r.at(RouteMaskPos) >> bit) & 1 ? RouteTexts[bit].set : RouteTexts[bit].clear);
    }
    // Without the test for 0, a reply that names no mode would be shown as a standard frame.
    if (r.has(FrameModePos) && r.at(FrameModePos) != 0) {
        r.add(frameTypeText(r.at(FrameModePos)));
        r.add(textFor(CheckModeTexts, quint8(r.at(FrameModePos) & CheckModeMask)));
    }
    // Testing for the second byte covers both, so half an interval is not shown. Bytes 01 F4
    // appear as 0x01f4.
    if (r.has(CheckIntervalPos + 1))
        r.add(QCoreApplication::translate("HubSession", "检查时间为0x")
              + QString::fromLatin1(reply.mid(CheckIntervalPos, 2).toHex()));
    if (r.has(BusStatePos))
        r.add(textFor(BusStateTexts, r.at(BusStatePos)));
    return r.lines;
}

QStringList transparentSettingsLines(const QByteArray &reply)
{
    ReplyLines r(reply);
    // The texts are only marked for translation here; the choice stays a plain string, so it
    // reaches the add that translates.
    if (r.has(TransModePos))
        r.add((r.at(TransModePos) & TransparentOnBit) ? QT_TRANSLATE_NOOP("HubSession", "开启透传")
                                                      : QT_TRANSLATE_NOOP("HubSession", "关闭透传"));
    if (r.has(TransIdTypePos))
        r.add(frameTypeText(r.at(TransIdTypePos)));
    if (r.has(IdOffsetPos)) {
        const bool extended = r.at(TransIdTypePos) & ExtendedIdBit;
        r.add((extended ? QCoreApplication::translate("HubSession", "扩展帧偏移:")
                        : QCoreApplication::translate("HubSession", "标准帧偏移:"))
              + QString::fromLatin1(reply.mid(IdOffsetPos, 1).toHex()) + QStringLiteral("\r\n"));
    }
    return r.lines;
}

} // namespace

// The settings are only shown, never put back into the widgets; a reply for
// another channel than the one asked for is shown as it comes.
void HubSession::handleQueryReply(QByteArray &reply)
{
    // The size is tested before the byte is read. Whatever is not a channel reply, even one too
    // short to hold a command, is taken as transparent settings.
    const bool channelReply = reply.size() > CommandPos && quint8(reply.at(CommandPos)) == Command::ChannelQuery;
    const QStringList lines = channelReply ? channelSettingsLines(reply) : transparentSettingsLines(reply);
    for (const QString &line : lines)
        emit statusLine(line);
    // Cleared for a short reply as well, and only after its lines have been emitted.
    s.queryReplyPending = false;
    const auto at = [&reply](int pos) { return quint8(reply.at(pos)); };
    // The bus state is the last field read, so a channel reply cut before it gives lines but no
    // half-filled report.
    if (channelReply && reply.size() > BusStatePos) {
        // The report carries the raw codes, including those for which no text line was made.
        ChannelReport report;
        report.channelNo = at(ChannelNoPos);
        report.rateCode = at(RateCodePos);
        report.routeMask = at(RouteMaskPos);
        report.frameMode = at(FrameModePos);
        // The high byte comes first: 0x01 and 0xF4 give 0x01F4, which is 500.
        report.checkInterval = quint16(at(CheckIntervalPos) << 8 | at(CheckIntervalPos + 1));
        report.busState = at(BusStatePos);
        emit channelSettingsRead(report);
    } else if (!channelReply && reply.size() > IdOffsetPos) {
        emit transparentSettingsRead(
            {bool(at(TransModePos) & TransparentOnBit), bool(at(TransIdTypePos) & ExtendedIdBit), at(IdOffsetPos)});
    }
}
