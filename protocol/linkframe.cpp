/*
 * Builds and checks link frames and turns their bytes into text. A frame must get its header and
 * payload before sealFrame, which finds the end through the length byte and XORs everything
 * written so far; makeFrame runs the whole sequence.
 */
#include "protocol/linkframe.h"

#include <cstring>

bool isKnownCommand(quint8 code)
{
    // A code added to Command needs a case here too, or dispatchFrame passes over its frames
    // before reaching any handler.
    switch (code) {
    case Command::ChannelSettings:
    case Command::ChannelQuery:
    case Command::CanFrame:
    case Command::TransparentSetting:
    case Command::TransparentQuery:
    case Command::FirmwareVersion:
    case Command::SystemReset:
        return true;
    default:
        return false;
    }
}

int frameLength(const quint8 *frame)
{
    return frame[LengthPos] + FrameOverhead;
}

quint8 checkByte(const quint8 *frame, quint8 totalLength)
{
    quint8 x = 0;
    // For a total of 8 this covers bytes 0 to 5, leaving out the check byte at 6 and the end byte
    // at 7.
    for (int i = 0; i + 2 < totalLength; ++i)
        x ^= frame[i];
    return x;
}

void startFrame(quint8 *frame, quint8 command, quint8 payloadLength, quint8 flag)
{
    frame[0] = StartByte;
    frame[1] = AddressByte;
    frame[CommandPos] = command;
    frame[FlagPos] = flag;
    frame[LengthPos] = payloadLength;
}

void sealFrame(quint8 *frame)
{
    const int total = frameLength(frame);
    // The total is passed as a quint8, so a payload may have at most 248 bytes (248 + 7 = 255).
    frame[total - 2] = checkByte(frame, quint8(total));
    frame[total - 1] = EndByte;
}

QByteArray startFrame(quint8 command, quint8 payloadLength, quint8 flag)
{
    QByteArray frame(payloadLength + FrameOverhead, '\0');
    startFrame(frameData(frame), command, payloadLength, flag);
    return frame;
}

QByteArray makeFrame(quint8 command, const QByteArray &payload, quint8 flag)
{
    QByteArray frame = startFrame(command, quint8(payload.size()), flag);
    std::memcpy(frameData(frame) + PayloadPos, payload.constData(), size_t(payload.size()));
    sealFrame(frameData(frame));
    return frame;
}

bool isWholeFrame(const quint8 *frame, int available)
{
    // The length byte is at offset 4, so it can be read only once five bytes are there.
    if (available <= LengthPos)
        return false;
    const int length = frameLength(frame);
    // The size test comes first, so the end byte is read only inside the available bytes. The
    // check byte is not compared.
    return length <= available && frame[length - 1] == EndByte;
}

bool frameMatches(const QByteArray &sent, const QByteArray &reply)
{
    return reply.size() >= sent.size() && reply.startsWith(sent);
}

QString hexText(const quint8 *bytes, int length)
{
    static const char digits[] = "0123456789abcdef";
    QString text;
    text.resize(length * 3);
    QChar *out = text.data();
    for (int i = 0; i < length; ++i) {
        *out++ = QLatin1Char(digits[bytes[i] >> 4]);
        *out++ = QLatin1Char(digits[bytes[i] & 0x0F]);
        *out++ = QLatin1Char(' ');
    }
    return text;
}

QString hexText(const QByteArray &bytes)
{
    return hexText(frameData(bytes), bytes.size());
}

QString idDigits(const QByteArray &bytes)
{
    return QStringLiteral("0x") + QString::fromLatin1(bytes.toHex());
}

QString idDigits(const quint8 *bytes, int count)
{
    // fromRawData copies nothing; bytes need only outlive this call, as toHex makes its own text.
    return idDigits(QByteArray::fromRawData(reinterpret_cast<const char *>(bytes), count));
}

QByteArray decodeHexInput(const QString &text)
{
    // "123" becomes 01 23.
    return QByteArray::fromHex(text.toLatin1());
}
