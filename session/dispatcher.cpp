#include "session/hubsession.h"
#include "session/receivebounds.h"

namespace {

// With both markers in the buffer, five bytes or fewer hold no whole reply.
constexpr int ShortestFrame = 6; // bytes

} // namespace

// Frames are handled one after the other from the start of the buffer, so a
// reply never hides the frames that arrived with it.
void HubSession::dispatchReceived(int readLength)
{
    int start = 0;
    // The first 0xAA at or after start, or the buffer's end when there is
    // none; searched for again only once start has passed it, so that a run
    // costs time linear in the buffer whatever the bytes are.
    int end = -1;
    while (start < s.rxBuffer.size()) {
        if (onlyRawDataExpected()) {
            takeRawPath(start, readLength);
            return;
        }
        // Bytes before the first 0x55 cannot belong to a frame.
        const int frameStart = s.rxBuffer.indexOf(char(StartByte), start);
        if (frameStart >= 0)
            start = frameStart;
        if (end < start) {
            end = s.rxBuffer.indexOf(char(EndByte), start);
            if (end < 0)
                end = s.rxBuffer.size();
        }
        if (frameStart < 0 || end == s.rxBuffer.size()) {
            holdIncomplete(start, readLength);
            return;
        }
        if (dispatchFrame(start, end, readLength) == Run::Ended)
            return;
    }
    s.rxBuffer.clear();
}

// Handles the frame at `start` and moves `start` past it.
HubSession::Run HubSession::dispatchFrame(int &start, int &end, int readLength)
{
    const int n = s.rxBuffer.size() - start;
    if (n < ShortestFrame) {
        s.rxBuffer.clear();
        return Run::Ended;
    }
    const auto *frame = reinterpret_cast<const quint8 *>(s.rxBuffer.constData()) + start;
    const quint8 code = frame[CommandPos];
    const int arrived = qMin(frameLength(frame), n);
    if (!isKnownCommand(code)) {
        // Only a whole frame of an unknown kind is passed over whole; any
        // other 0x55 may stand just before a good frame.
        start += isWholeFrame(frame, n) ? arrived : 1;
        return Run::GoesOn;
    }
    if (code == Command::CanFrame) {
        if (!s.transparentOn)
            return passCanFrames(start, end);
        takeRawPath(start, readLength);
        return Run::Ended;
    }

    QByteArray reply = s.rxBuffer.mid(start, arrived);
    start += arrived;
    replyArrived(code);
    switch (code) {
    case Command::ChannelSettings:
        if (!handleAcknowledgement(s.lastCommand, reply) || continueChannelSave())
            return Run::GoesOn;
        // The save has passed the UART frame.
        if (s.transparentOn) {
            takeRawPath(start, readLength);
            return Run::Ended;
        }
        return Run::GoesOn;
    case Command::ChannelQuery:
    case Command::TransparentQuery:
        handleQueryReply(reply);
        return Run::GoesOn;
    case Command::SystemReset:
        handleResetReply(reply);
        return Run::GoesOn;
    case Command::FirmwareVersion:
        handleVersionReply(reply);
        return Run::GoesOn;
    default: // Command::TransparentSetting
        handleAcknowledgement(s.lastCommand, reply);
        return Run::GoesOn;
    }
}

// The CAN frame decoder takes every complete 0x41 frame from `start` on; the
// run goes on only when it stops at a frame of another kind.
HubSession::Run HubSession::passCanFrames(int &start, int &end)
{
    if (!s.receiveDisplayOn) {
        finishRun(start);
        return Run::Ended;
    }
    switch (scanCanFrames(s.rxBuffer, start, end)) {
    case CanScanEnd::NoFrameLeft:
        s.rxBuffer.clear();
        return Run::Ended;
    case CanScanEnd::Partial:
        s.rxBuffer.remove(0, start);
        return Run::Ended;
    case CanScanEnd::OtherKind:
        break;
    }
    return Run::GoesOn;
}

// No 0x55, or no 0xAA after it: the rest of a frame may still be on its way.
void HubSession::holdIncomplete(int start, int readLength)
{
    const int n = s.rxBuffer.size() - start;
    if (!s.transparentOn) {
        if (n > IncompleteBufferMax)
            s.rxBuffer.clear();
        else
            finishRun(start);
        return;
    }
    if (s.resetReplyPending && n > IncompleteBufferMax) {
        s.rxBuffer.clear();
        return;
    }
    takeRawPath(start, readLength);
}

// In transparent mode with no reply awaited and no save going on, every read
// is pass-through data, even one that holds a well-formed link frame.
bool HubSession::onlyRawDataExpected() const
{
    return s.transparentOn && !s.transReplyPending && !s.channelSaveActive && !s.versionReplyPending
        && !s.queryReplyPending && !s.resetReplyPending;
}

// This run's bytes that no frame took move to transRxBuffer.
void HubSession::takeRawPath(int start, int readLength)
{
    const bool replyAwaited = s.channelSaveActive || s.versionReplyPending || s.queryReplyPending;
    if (s.sendWindowBlank || replyAwaited || !s.receiveDisplayOn) {
        finishRun(start);
        return;
    }
    const int fresh = qMin(readLength, s.rxBuffer.size() - start);
    s.transRxBuffer.append(s.rxBuffer.constData() + s.rxBuffer.size() - fresh, fresh);
    s.rxBuffer.chop(fresh);
    s.rxBuffer.remove(0, start);
    processTransparentData(s.transRxBuffer);
}

// Ends the run keeping the unhandled bytes, the newest of them when too many
// are held back.
void HubSession::finishRun(int start)
{
    s.rxBuffer.remove(0, start);
    if (s.rxBuffer.size() > RxBufferMax) {
        rxDroppedBytes += quint64(s.rxBuffer.size() - RxBufferMax);
        s.rxBuffer.remove(0, s.rxBuffer.size() - RxBufferMax);
    }
}
