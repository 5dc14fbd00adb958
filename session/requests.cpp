#include "session/hubsession.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace {

// The hub shifts transparent IDs by at most this many bits.
constexpr int MaxStandardOffset = 5;
constexpr int MaxExtendedOffset = 3;

// The frame as it goes out in a 0x41 frame to these targets: at most 8 data bytes.
CanFrame linkFrameSent(const CanFrame &frame, quint8 targets)
{
    CanFrame sent = frame;
    sent.direction = CanFrame::Direction::Sent;
    sent.carrier = CanFrame::Carrier::Link;
    sent.channels = targets;
    sent.data = frame.data.left(MaxCanDataBytes);
    sent.link = encodeLinkFrame(sent);
    return sent;
}

} // namespace

void HubSession::requestQuery(const QueryRequest &query)
{
    quint8 *frame = s.queryFrame;
    if (query.transparent) {
        startFrame(frame, Command::TransparentQuery, 0);
    } else {
        startFrame(frame, Command::ChannelQuery, ChannelQueryField::PayloadLength);
        frame[ChannelQueryField::ChannelNoPos] = query.channelNo;
    }
    sealFrame(frame);
    const int length = frameLength(frame);
    echo(frame, length);
    write(frame, length);
    s.queryReplyPending = true;
    s.lastCommand = frame;
    awaitReply(Request::Query, tr("查询配置（%1）").arg(query.name));
}

void HubSession::requestVersion()
{
    write(versionFrame, frameLength(versionFrame));
    s.lastCommand = versionFrame;
    s.versionReplyPending = true;
    awaitReply(Request::Version, tr("固件版本"));
}

// resetFrame keeps the request for the comparison with the hub's reply.
void HubSession::requestReset()
{
    s.resetFrame.resize(ResetField::FrameLength);
    quint8 *frame = frameData(s.resetFrame);
    startFrame(frame, Command::SystemReset, ResetField::PayloadLength);
    std::memcpy(frame + PayloadPos, resetPayload, sizeof resetPayload);
    sealFrame(frame);
    write(frame, int(s.resetFrame.size()));
    s.lastCommand = frame;
    s.resetReplyPending = true;
    awaitReply(Request::Reset, tr("集线器系统复位"));
}

TransparentSettingResult HubSession::sendTransparentSetting(const TransparentSettingInput &input)
{
    using namespace TransparentField;
    quint8 *frame = s.transSetFrame;
    std::fill(frame + LengthPos, std::end(s.transSetFrame), quint8(0));
    startFrame(frame, Command::TransparentSetting, PayloadLength);
    // Ended before the offset is checked, so a refused press leaves a frame
    // of its full length behind.
    frame[FrameLength - 1] = EndByte;

    frame[TransModePos] = input.open ? TransparentOnBit : 0;
    frame[TransIdTypePos] = input.extended ? ExtendedIdBit : 0;
    if (!input.extended && input.offset > MaxStandardOffset)
        return TransparentSettingResult::StandardOffsetTooLarge;
    if (input.extended && input.offset > MaxExtendedOffset)
        return TransparentSettingResult::ExtendedOffsetTooLarge;
    frame[IdOffsetPos] = quint8(input.offset);
    sealFrame(frame);

    echo(frame, FrameLength);
    write(frame, FrameLength);
    s.transIdOffset = input.offset;
    s.transReplyPending = true;
    awaitReply(Request::TransparentSetting, tr("透传设置"));
    s.lastCommand = frame;
    return TransparentSettingResult::Sent;
}

// The send path fills in the rest of this frame on every send and leaves
// these bytes alone, so the targets hold until the next save.
void HubSession::saveForwardTargets(quint8 targetMask)
{
    std::fill(std::begin(s.txFrame), std::end(s.txFrame), quint8(0));
    startFrame(s.txFrame, Command::CanFrame, 0); // the send path writes the length
    s.forwardSaved = true;
    s.txFrame[TargetMaskPos] = targetMask;
    emit statusLine(tr("转发通道设置保存成功"));
}

// The frame is built in txFrame, whose target mask the last save left there.
void HubSession::sendCanFrame(const CanFrame &frame)
{
    CanFrame sent = linkFrameSent(frame, s.txFrame[TargetMaskPos]);
    const int length = int(sent.link.size());
    std::memcpy(s.txFrame, sent.link.constData(), size_t(length));
    logFrame(sent, nextLinkFrameNumber());
    echo(s.txFrame, length);
    write(s.txFrame, length);
}

void HubSession::sendCanFrameTo(const CanFrame &frame, quint8 targets)
{
    CanFrame sent = linkFrameSent(frame, targets);
    sent.shownId.clear();
    logFrame(sent, nextLinkFrameNumber());
    write(frameData(sent.link), int(sent.link.size()));
}

// The frame is logged with the ID its bytes carry at the shift they were
// sent with.
void HubSession::sendTransparentFrame(const CanFrame &frame, int shift)
{
    const QByteArray chunk = encodeChunk(frame, shift, false);
    s.transFrameLength = int(chunk.size());
    std::memcpy(s.transFrame, chunk.constData(), size_t(chunk.size()));

    CanFrame sent = decodeChunk(chunk, shift, false);
    sent.direction = CanFrame::Direction::Sent;
    sent.shownId = idDigits(s.transFrame, idByteCount(frame.extended));
    logFrame(sent, ++s.frameCount);
    write(s.transFrame, s.transFrameLength);
    s.transFrameLength = 0;
    std::memset(s.transFrame, 0, sizeof s.transFrame);
}
