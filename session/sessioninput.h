#ifndef SESSIONINPUT_H
#define SESSIONINPUT_H

// The plain values a view hands the session for each command, and what the
// session answers when it refuses one. A view turns its widgets into these;
// the session never reads a widget.

#include "protocol/linkframe.h"

#include <QSerialPort>
#include <QString>

#include <array>

struct LineSettings
{
    QString portName;
    qint32 baudRate = 0;
    QSerialPort::StopBits stopBits = QSerialPort::OneStop;
};

// Why the port did not open, in the user's words.
struct OpenFailure
{
    QString reason;
    bool deniedToUser = false; // the user lacks the rights, not merely another program holds it
};

// An ID type list ("NO", "stdandard", "extended"), by its entry.
enum class IdChoice { NotChosen, Standard, Extended };
// The transparent switch ("NO", "TransOpen", "TransOff").
enum class TransSwitchChoice { NotChosen, Open, Off };

// A configuration query: one channel's settings, or the transparent ones.
struct QueryRequest
{
    bool transparent = false;
    quint8 channelNo = 0;
    QString name; // how a missing reply names it
};

struct TransparentSettingInput
{
    bool open = false; // TransOpen, else TransOff
    bool extended = false;
    int offset = 0;
};

enum class TransparentSettingResult { Sent, StandardOffsetTooLarge, ExtendedOffsetTooLarge };

constexpr int NoRate = -1; // a rate list left at "NO": the channel is not saved

// Everything "保存设置" takes: each channel's rate code and routing, and each
// CAN channel's ID type, check mode and interval (the window gives them all
// the same ID type and check mode).
struct ChannelSaveInput
{
    std::array<int, ChannelCount> rateCodes{NoRate, NoRate, NoRate, NoRate, NoRate, NoRate};
    std::array<quint8, ChannelCount> routeMasks{};
    std::array<IdChoice, CanChannelCount> frameTypes{};
    std::array<quint8, CanChannelCount> checkModes{}; // 0: "NO"
    std::array<int, CanChannelCount> checkIntervals{};
};

struct ChannelSaveResult
{
    enum Outcome { Sent, PortClosed, NothingChosen, FrameTypeMissing, CheckModeMissing, IntervalOutOfRange };
    Outcome outcome = Sent;
    int channel = 0; // the channel whose input was refused
};

// One channel's settings as a query reply gives them.
struct ChannelReport
{
    quint8 channelNo = 0;
    quint8 rateCode = 0;
    quint8 routeMask = 0;
    quint8 frameMode = 0; // ExtendedIdBit plus the check mode code
    quint16 checkInterval = 0;
    quint8 busState = 0;
};

// The transparent settings as a query reply gives them.
struct TransparentReport
{
    bool on = false;
    bool extended = false;
    quint8 offset = 0;
};

#endif // SESSIONINPUT_H
