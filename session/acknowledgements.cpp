#include "protocol/channelnames.h"
#include "session/hubsession.h"

#include <cstring>

namespace {

// The hub may answer with a flag and check byte of its own; the ones sent are
// put back before the comparison. A reply too short for the check byte stays
// short and fails it.
void restoreSentBytes(QByteArray &reply, int checkPos, char sentCheck)
{
    reply[FlagPos] = char(FlagByte);
    if (reply.size() > checkPos)
        reply[checkPos] = sentCheck;
}

QByteArray frameBytes(const quint8 *frame)
{
    return QByteArray::fromRawData(reinterpret_cast<const char *>(frame), frameLength(frame));
}

} // namespace

bool HubSession::handleAcknowledgement(const quint8 *sentFrame, QByteArray &reply)
{
    // Nothing has been sent that this could acknowledge.
    if (!sentFrame || reply.size() <= PayloadPos)
        return false;
    const QByteArray sent = frameBytes(sentFrame);
    if (quint8(reply.at(CommandPos)) == Command::ChannelSettings)
        return channelAcknowledged(sent, reply);
    return transparentAcknowledged(sent, reply);
}

// The channel number in the reply picks the pending channel it belongs to.
bool HubSession::channelAcknowledged(const QByteArray &sent, QByteArray &reply)
{
    int k = 0;
    while (k < ChannelCount
           && !(s.channelReplyPending[k]
                && s.channelFrames[k][ChannelSettingsField::ChannelNoPos]
                    == quint8(reply.at(ChannelSettingsField::ChannelNoPos))))
        ++k;
    if (k == ChannelCount)
        return false;

    constexpr int checkPos = ChannelSettingsField::CheckPos;
    restoreSentBytes(reply, checkPos, char(s.channelFrames[k][checkPos]));
    const bool positive = frameMatches(sent, reply);
    const QString name = QString::fromLatin1(ChannelStatusNames[k]);
    emit statusLine(name + (positive ? tr("配置成功\r\n") : tr("配置失败\r\n")));
    if (positive)
        s.channelReplyPending[k] = false;
    std::memset(s.channelFrames[k], 0, FrameBufferSize);
    emit channelSaveAcknowledged(k, positive);
    return positive;
}

// The mode taken is the one the transparent switch shows now, not when the
// setting was sent.
bool HubSession::transparentAcknowledged(const QByteArray &sent, QByteArray &reply)
{
    constexpr int checkPos = TransparentField::CheckPos;
    restoreSentBytes(reply, checkPos, char(s.transSetFrame[checkPos]));
    const bool positive = frameMatches(sent, reply);
    if (!positive) {
        emit statusLine(tr("数据透传设置失败\r\n"));
        std::memset(s.transSetFrame, 0, FrameBufferSize);
        emit transparentSettingAcknowledged(false);
        return false;
    }
    emit statusLine(tr("数据透传设置成功\r\n"));
    if (s.transSwitch == TransSwitchChoice::Open) {
        s.transparentOn = true;
        emit statusLine(tr("数据透传打开\r\n"));
        s.transReplyPending = false;
    }
    if (s.transSwitch == TransSwitchChoice::Off) {
        s.transparentOn = false;
        emit statusLine(tr("数据透传关闭\r\n"));
        s.transReplyPending = false;
    }
    s.transRxBuffer.clear();
    std::memset(s.transSetFrame, 0, FrameBufferSize);
    emit transparentSettingAcknowledged(true);
    return true;
}

// The version is the payload; an incomplete reply gives what arrived of it
// before its last two bytes.
void HubSession::handleVersionReply(QByteArray &reply)
{
    emit statusLine(tr("读取固件版本成功\n"));
    const int declared = reply.size() > LengthPos ? quint8(reply.at(LengthPos)) : 0;
    const QByteArray version = reply.mid(PayloadPos, qBound(0, reply.size() - FrameOverhead, declared));
    const int zero = version.indexOf('\0');
    emit firmwareVersionRead(QString::fromUtf8(zero < 0 ? version : version.left(zero)));
    emit statusLine(QString::fromLatin1(version.toHex()));
    emit statusLine(tr("读取固件版本成功\n"));
    s.versionReplyPending = false;
}

void HubSession::handleResetReply(QByteArray &reply)
{
    // Only a reply flagged 0x02 may carry a check byte of its own. Before any
    // reset was sent s.resetFrame is empty and matches every reply.
    if (reply.size() > FlagPos && quint8(reply.at(FlagPos)) == ResetAckFlag) {
        constexpr int checkPos = ResetField::CheckPos;
        const char sentCheck = s.resetFrame.size() > checkPos ? s.resetFrame.at(checkPos) : '\0';
        restoreSentBytes(reply, checkPos, sentCheck);
    }
    const bool positive = frameMatches(s.resetFrame, reply);
    emit statusLine(positive ? tr("系统复位成功\n") : tr("系统复位失败\n"));
    s.resetReplyPending = false;
    emit resetAcknowledged(positive);
}
