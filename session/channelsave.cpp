#include "protocol/channelnames.h"
#include "session/hubsession.h"

#include <algorithm>
#include <iterator>

namespace {

// The bus check interval the hub accepts, both ends included.
constexpr int MinCheckInterval = 21;
constexpr int MaxCheckInterval = 65534;

} // namespace

// The hub takes one settings frame at a time: the press sends the first
// pending channel, and each positive acknowledgement the next one.
ChannelSaveResult HubSession::saveChannels(const ChannelSaveInput &input)
{
    // Counted as a save press even when it goes no further: the receive
    // path then keeps looking for acknowledgements.
    s.channelSaveActive = true;
    ChannelSaveResult result;
    if (!isPortOpen()) {
        result.outcome = ChannelSaveResult::PortClosed;
        return result;
    }
    if (!buildChannelFrames(input, result)) {
        std::fill(std::begin(s.channelReplyPending), std::end(s.channelReplyPending), false);
        return result;
    }
    sendNextPendingChannel(0);
    return result;
}

// Frames are built channel by channel, and the first refused input ends the
// build with the frames before it built.
bool HubSession::buildChannelFrames(const ChannelSaveInput &input, ChannelSaveResult &result)
{
    using namespace ChannelSettingsField;
    bool anyConfigured = false;
    for (int n = 0; n < ChannelCount; ++n) {
        // A flag left from an earlier save would send a stale, possibly
        // zeroed, buffer in this sequence.
        if (input.rateCodes[size_t(n)] == NoRate) {
            s.channelReplyPending[n] = false;
            continue;
        }
        anyConfigured = true;
        s.channelReplyPending[n] = true;

        quint8 *frame = s.channelFrames[n];
        startFrame(frame, Command::ChannelSettings, PayloadLength);
        frame[ChannelNoPos] = quint8(n);
        frame[RateCodePos] = quint8(input.rateCodes[size_t(n)]);
        frame[RouteMaskPos] = input.routeMasks[size_t(n)];

        if (n == UartChannel) {
            frame[FrameModePos] = frame[CheckIntervalPos] = frame[CheckIntervalPos + 1] = 0;
            sealFrame(frame);
            continue;
        }

        result.channel = n;
        const IdChoice frameType = input.frameTypes[size_t(n)];
        if (frameType == IdChoice::NotChosen) {
            result.outcome = ChannelSaveResult::FrameTypeMissing;
            return false;
        }
        frame[FrameModePos] = frameType == IdChoice::Extended ? ExtendedIdBit : 0;
        const quint8 checkMode = input.checkModes[size_t(n)];
        if (checkMode == 0) {
            result.outcome = ChannelSaveResult::CheckModeMissing;
            return false;
        }
        frame[FrameModePos] += checkMode;

        const int interval = input.checkIntervals[size_t(n)];
        if (interval < MinCheckInterval || interval > MaxCheckInterval) {
            result.outcome = ChannelSaveResult::IntervalOutOfRange;
            return false;
        }
        frame[CheckIntervalPos] = quint8(interval >> 8);
        frame[CheckIntervalPos + 1] = quint8(interval & 0xFF);
        sealFrame(frame);
    }
    // Nothing chosen is no error, but there is nothing to send either.
    if (!anyConfigured)
        result.outcome = ChannelSaveResult::NothingChosen;
    return anyConfigured;
}

// After a positive channel acknowledgement: sends the next pending channel
// after the one acknowledged; false once the UART frame is passed, with
// configStep past it.
bool HubSession::continueChannelSave()
{
    // A sequence that has ended starts over at CAN1: CAN0 is only ever the
    // first frame of a save.
    const int from = s.configStep > UartChannel ? 1 : qMax(s.configStep + 1, 1);
    if (from < ChannelCount && sendNextPendingChannel(from))
        return true;
    s.configStep = ChannelCount;
    return false;
}

// Sends the first channel from `from` on whose frame still waits for its
// acknowledgement, and makes configStep name it; false when there is none.
bool HubSession::sendNextPendingChannel(int from)
{
    for (int k = from; k < ChannelCount; ++k) {
        if (s.channelReplyPending[k]) {
            sendChannelFrame(k);
            s.configStep = k;
            return true;
        }
    }
    return false;
}

void HubSession::sendChannelFrame(int channel)
{
    const quint8 *frame = s.channelFrames[channel];
    write(frame, frameLength(frame));
    s.lastCommand = frame;
    awaitReply(Request::ChannelSave, tr("保存设置（%1）").arg(QLatin1String(ChannelStatusNames[channel])));
}
