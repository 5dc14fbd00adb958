/*
 * Turns the form's choices into one settings frame per channel and marks in channelReplyPending
 * which of them are to be sent. Nothing is sent here: the save handler calls buildChannelFrames
 * first, then sends the marked frames one by one as acknowledgements come in. Rate, routing and
 * check interval are read per channel, while one frame type and one check mode serve all CAN
 * channels. The tables are indexed by channel number, so their rows must stay in channel order.
 */
#include "mainwindow/listentries.h"
#include "mainwindow/mainwindow.h"

#include "ui_mainwindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

#include <algorithm>
#include <iterator>

namespace {

// The bus check interval the hub accepts, both ends included.
constexpr int MinCheckInterval = 21;
// The largest value still fits the two bytes the frame has for it.
constexpr int MaxCheckInterval = 65534;

using namespace ChannelSettingsField;

// The lists do not share a spelling, and each is matched letter for letter.
using RateTexts = const char *const[RateCodeCount];
// A text's position is the code sent to the hub, so the order matters as much as the spelling:
// "5Kpbs" is code 0 and "500Kpbs" is code 8.
constexpr RateTexts KpbsRates = {"5Kpbs", "10Kpbs", "20Kpbs", "25Kpbs", "50Kpbs",
                                 "100Kpbs", "125Kpbs", "250Kpbs", "500Kpbs"};
constexpr RateTexts KbpsRates = {"5Kbps", "10Kbps", "20Kbps", "25Kbps", "50Kbps",
                                 "100Kbps", "125Kbps", "250Kbps", "500Kbps"};
constexpr RateTexts UartRates = {"4800bps", "9600bps", "19200bps", "38400bps", "57600bps",
                                 "115200bps", "128000bps", "230400bps", "256000bps"};

using ComboField = QComboBox *Ui::MainWindow::*;
using CheckField = QCheckBox *Ui::MainWindow::*;
using LineField = QLineEdit *Ui::MainWindow::*;

struct RateList
{
    ComboField box;
    const RateTexts &texts;
};

// CAN1 is the one CAN channel with the Kbps spelling. Each row must name the list that its combo
// box really shows, or rateCode finds no match.
constexpr RateList rateLists[ChannelCount] = {
    {&Ui::MainWindow::Can0Br, KpbsRates}, {&Ui::MainWindow::Can1Br, KbpsRates},
    {&Ui::MainWindow::Can2Br, KpbsRates}, {&Ui::MainWindow::Can3Br, KpbsRates},
    {&Ui::MainWindow::Can4Br, KpbsRates}, {&Ui::MainWindow::UartBr, UartRates},
};

// Row n: the boxes for bits 0 to 5 of channel n's routeMask; a channel never
// routes to itself.
constexpr CheckField routingMatrix[ChannelCount][ChannelCount] = {
    {nullptr, &Ui::MainWindow::CAN01, &Ui::MainWindow::CAN02, &Ui::MainWindow::CAN03, &Ui::MainWindow::CAN04,
     &Ui::MainWindow::UART00},
    {&Ui::MainWindow::CAN10, nullptr, &Ui::MainWindow::CAN12, &Ui::MainWindow::CAN13, &Ui::MainWindow::CAN14,
     &Ui::MainWindow::UART10},
    {&Ui::MainWindow::CAN20, &Ui::MainWindow::CAN21, nullptr, &Ui::MainWindow::CAN23, &Ui::MainWindow::CAN24,
     &Ui::MainWindow::UART20},
    {&Ui::MainWindow::CAN30, &Ui::MainWindow::CAN31, &Ui::MainWindow::CAN32, nullptr, &Ui::MainWindow::CAN34,
     &Ui::MainWindow::UART30},
    {&Ui::MainWindow::CAN40, &Ui::MainWindow::CAN41, &Ui::MainWindow::CAN42, &Ui::MainWindow::CAN43, nullptr,
     &Ui::MainWindow::UART40},
    {&Ui::MainWindow::UCAN0, &Ui::MainWindow::UCAN1, &Ui::MainWindow::UCAN2, &Ui::MainWindow::UCAN3,
     &Ui::MainWindow::UCAN4, nullptr},
};

constexpr LineField intervalFields[CanChannelCount] = {
    &Ui::MainWindow::Can0ChTime, &Ui::MainWindow::Can1ChTime, &Ui::MainWindow::Can2ChTime,
    &Ui::MainWindow::Can3ChTime, &Ui::MainWindow::Can4ChTime,
};

// The hub's users know these wordings per channel; they differ on purpose.
struct ChannelMessages
{
    const char *frameType;
    const char *checkMode;
    const char *interval;
};

constexpr ChannelMessages channelMessages[CanChannelCount] = {
    {"请选择FrameType", "请选择CheckMode", "请检查设置时间"},
    {"请检查FrameType", "请选择CheckMode", "请检查设置时间"},
    {"请检查FrameType", "请检查CheckMode", "请检查时间设置"},
    {"请检查FrameType", "请检查CheckMode", "请检查时间设置"},
    {"请检查FrameType", "请检查CheckMode", "请检查时间设置"},
};

struct CheckModeCode
{
    const char *text;
    quint8 code;
};

constexpr CheckModeCode checkModeCodes[] = {{"OnceCheck", OnceCheck}, {"CycleCheck", CycleCheck}, {"NoCheck", NoCheck}};

// A text that is not in the list gives 0, which is also the code of the first rate, so a combo box
// entry and its table text have to be changed together.
quint8 rateCode(const QString &text, const RateTexts &texts)
{
    for (int code = 0; code < RateCodeCount; ++code)
        if (text == QLatin1String(texts[code]))
            return quint8(code);
    return 0;
}

quint8 checkModeCode(const QString &text)
{
    for (const CheckModeCode &mode : checkModeCodes)
        if (text == QLatin1String(mode.text))
            return mode.code;
    return 0;
}

} // namespace

// True only when at least one channel has a rate chosen and every chosen one passed its checks.
// The first failure shows its message and ends the loop, leaving later channels untouched.
bool MainWindow::buildChannelFrames()
{
    QString rates[ChannelCount];
    for (int n = 0; n < ChannelCount; ++n)
        rates[n] = (ui->*rateLists[n].box)->currentText();
    const QString frameType = ui->FrameType->currentText();
    const QString checkMode = ui->CheckMode->currentText();

    bool anyConfigured = false;
    for (int n = 0; n < ChannelCount; ++n) {
        // A flag left from an earlier save would send a stale, possibly
        // zeroed, buffer in this sequence.
        if (rates[n] == ListEntry::NotChosen) {
            channelReplyPending[n] = false;
            continue;
        }
        anyConfigured = true;
        // Set before the checks below, so a refused channel and those before it stay marked; the
        // save handler clears all the marks when this method returns false.
        channelReplyPending[n] = true;

        quint8 *frame = channelFrames[n];
        startFrame(frame, Command::ChannelSettings, PayloadLength);
        frame[ChannelNoPos] = quint8(n);
        frame[RateCodePos] = rateCode(rates[n], rateLists[n].texts);
        quint8 routeMask = 0;
        // With CAN02 and UART00 ticked, channel 0 gets bits 2 and 5, a mask of 0x24. The null
        // entry on the diagonal has to be tested before it is used.
        for (int bit = 0; bit < ChannelCount; ++bit)
            if (routingMatrix[n][bit] && (ui->*routingMatrix[n][bit])->isChecked())
                routeMask |= quint8(1u << bit);
        frame[RouteMaskPos] = routeMask;

        // The UART frame has no frame type, check mode or interval, so these bytes are zeroed.
        // Leaving the loop body here also keeps n within channelMessages and intervalFields, which
        // have rows for CAN channels only, and lets a UART-only save pass without those choices.
        if (n == UartChannel) {
            frame[FrameModePos] = frame[CheckIntervalPos] = frame[CheckIntervalPos + 1] = 0;
            sealFrame(frame);
            continue;
        }

        const ChannelMessages &messages = channelMessages[n];
        if (frameType == ListEntry::NotChosen) {
            showError(QString::fromUtf8(messages.frameType));
            return false;
        }
        // Assigned rather than added, because the buffer is reused from save to save. The check
        // mode is added to it below, which works as long as no mode code uses ExtendedIdBit.
        frame[FrameModePos] = frameType == ListEntry::Extended ? ExtendedIdBit : 0;
        if (checkMode == ListEntry::NotChosen) {
            showError(QString::fromUtf8(messages.checkMode));
            return false;
        }
        frame[FrameModePos] += checkModeCode(checkMode);

        // Empty, non-numeric or overflowing text converts to 0, which is below the minimum, so the
        // range test refuses it as well.
        const int interval = (ui->*intervalFields[n])->text().toInt(nullptr, 10);
        if (interval < MinCheckInterval || interval > MaxCheckInterval) {
            showError(QString::fromUtf8(messages.interval));
            return false;
        }
        // High byte first: an interval of 1000 is 0x03E8 and goes out as 03 E8.
        frame[CheckIntervalPos] = quint8(interval >> 8);
        frame[CheckIntervalPos + 1] = quint8(interval & 0xFF);
        sealFrame(frame);
    }
    // Nothing chosen is no error, but there is nothing to send either.
    return anyConfigured;
}
