#ifndef LINKFRAME_H
#define LINKFRAME_H

// The wire format between PC and hub: one definition for the window,
// the simulated hub and the tests.
//
//   55 | 01 | command | 01 | LEN | LEN payload bytes | XOR of all before | AA

#include <QByteArray>
#include <QString>
#include <QtGlobal>

constexpr quint8 StartByte = 0x55;
constexpr quint8 EndByte = 0xAA;
constexpr quint8 AddressByte = 0x01;
constexpr quint8 FlagByte = 0x01;     // in every frame the program builds
constexpr quint8 ResetAckFlag = 0x02; // flag byte of the hub's acknowledgements

// Byte positions inside a link frame.
constexpr int CommandPos = 2;
constexpr int FlagPos = 3;
constexpr int LengthPos = 4;
constexpr int PayloadPos = 5;

constexpr int FrameOverhead = 7;    // bytes of a frame besides its payload
constexpr int FrameBufferSize = 20; // one command frame buffer of the window
constexpr int ChannelCount = 6;     // CAN0..CAN4 and the UART channel
constexpr int CanChannelCount = 5;  // CAN0..CAN4
constexpr int UartChannel = 5;

namespace Command {
constexpr quint8 ChannelSettings = 0x31;
constexpr quint8 ChannelQuery = 0x32;
constexpr quint8 CanFrame = 0x41;
constexpr quint8 TransparentSetting = 0x51;
constexpr quint8 TransparentQuery = 0x52;
constexpr quint8 FirmwareVersion = 0xC2;
constexpr quint8 SystemReset = 0xD1;
} // namespace Command

// The codes the receive dispatcher accepts; anything else is discarded.
bool isKnownCommand(quint8 code);

// Where the check byte of a frame with this many payload bytes stands.
constexpr int checkBytePos(int payloadLength)
{
    return PayloadPos + payloadLength;
}

// The check byte of a frame without payload.
constexpr quint8 emptyFrameCheck(quint8 command)
{
    return StartByte ^ AddressByte ^ command ^ FlagByte;
}

// The firmware version request; a constant for the whole run, so the
// window's lastCommand may point at it.
inline constexpr quint8 versionFrame[FrameOverhead] = {
    StartByte, AddressByte, Command::FirmwareVersion, FlagByte, 0, emptyFrameCheck(Command::FirmwareVersion), EndByte};

// Total length of the frame at `frame`: its length byte plus 7.
int frameLength(const quint8 *frame);

// XOR of the first totalLength - 2 bytes; 0 when totalLength is 2 or less.
quint8 checkByte(const quint8 *frame, quint8 totalLength);

// Every frame is built in three steps: startFrame writes bytes 0 to 4, the
// sender writes the payload, and sealFrame, given bytes 0 to 4 + LEN, writes
// the check byte and the end byte.
void startFrame(quint8 *frame, quint8 command, quint8 payloadLength, quint8 flag = FlagByte);
void sealFrame(quint8 *frame);

// A frame of its full length with bytes 0 to 4 written and the rest zero,
// for startFrame's next two steps.
QByteArray startFrame(quint8 command, quint8 payloadLength, quint8 flag = FlagByte);

inline quint8 *frameData(QByteArray &frame)
{
    return reinterpret_cast<quint8 *>(frame.data());
}
inline const quint8 *frameData(const QByteArray &frame)
{
    return reinterpret_cast<const quint8 *>(frame.constData());
}

// A complete frame: envelope, payload, check byte and end byte.
QByteArray makeFrame(quint8 command, const QByteArray &payload, quint8 flag = FlagByte);

// True when the `available` bytes at `frame` hold its whole length and it
// ends in 0xAA; a 0x55 that fails this did not start a frame.
bool isWholeFrame(const quint8 *frame, int available);

// True when reply holds at least all bytes of sent, and starts with them.
bool frameMatches(const QByteArray &sent, const QByteArray &reply);

// Each byte as two lowercase hex digits followed by one space.
QString hexText(const QByteArray &bytes);
QString hexText(const quint8 *bytes, int length);

// An ID as the log shows it: "0x" and two lowercase hex digits per byte.
QString idDigits(const QByteArray &bytes);
QString idDigits(const quint8 *bytes, int count);

// Typed hex: non-hex characters skipped, digits paired from the end.
QByteArray decodeHexInput(const QString &text);

#endif // LINKFRAME_H
