#include "mainwindow/mainwindow.h"
#include "protocol/receivebounds.h"

#include "ui_mainwindow.h"

namespace {

// With both markers in the buffer, five bytes or fewer hold no whole reply.
constexpr int ShortestFrame = 6; // bytes

quint8 byteAt(const QByteArray &bytes, int pos)
{
    return quint8(bytes.at(pos));
}

} // namespace

void MainWindow::processReceived(const QByteArray &read)
{
    if (read.isEmpty()) {
        receivedRecord = ReceivedFrameRecord();
        return;
    }
    if (receiveDisplayOn)
        showReceivedBytes(read);
    rxBuffer.append(read);
    dispatchReceived(read.size());
}

// Frames are handled one after the other from the start of the buffer, so a
// reply never hides the frames that arrived with it.
void MainWindow::dispatchReceived(int readLength)
{
    int start = 0;
    while (start < rxBuffer.size()) {
        if (onlyRawDataExpected()) {
            takeRawPath(start, readLength);
            return;
        }
        // Bytes before the first 0x55 cannot belong to a frame.
        const int frameStart = rxBuffer.indexOf(char(StartByte), start);
        if (frameStart >= 0)
            start = frameStart;
        if (frameStart < 0 || rxBuffer.indexOf(char(EndByte), start) < 0) {
            holdIncomplete(start, readLength);
            return;
        }
        if (dispatchFrame(start, readLength) == Run::Ended)
            return;
    }
    rxBuffer.clear();
}

// Handles the frame at `start` and moves `start` past it.
MainWindow::Run MainWindow::dispatchFrame(int &start, int readLength)
{
    const int n = rxBuffer.size() - start;
    if (n < ShortestFrame) {
        rxBuffer.clear();
        return Run::Ended;
    }
    const auto *frame = reinterpret_cast<const quint8 *>(rxBuffer.constData()) + start;
    const quint8 code = frame[CommandPos];
    const int arrived = qMin(frameLength(frame), n);
    if (!isKnownCommand(code)) {
        // Only a whole frame of an unknown kind is passed over whole; any
        // other 0x55 may stand just before a good frame.
        start += isWholeFrame(frame, n) ? arrived : 1;
        return Run::GoesOn;
    }
    if (code == Command::CanFrame) {
        if (!transparentOn)
            return passCanFrames(start);
        takeRawPath(start, readLength);
        return Run::Ended;
    }

    QByteArray reply = rxBuffer.mid(start, arrived);
    start += arrived;
    replyArrived(code);
    switch (code) {
    case Command::ChannelSettings:
        if (!handleAcknowledgement(lastCommand, reply) || continueChannelSave())
            return Run::GoesOn;
        // The save has passed the UART frame.
        if (transparentOn) {
            takeRawPath(start, readLength);
            return Run::Ended;
        }
        receivedRecord = ReceivedFrameRecord();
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
        handleAcknowledgement(lastCommand, reply);
        return Run::GoesOn;
    }
}

// The CAN frame decoder takes every complete 0x41 frame from the start of the
// buffer; the run goes on only when it hands back a frame of another kind.
MainWindow::Run MainWindow::passCanFrames(int &start)
{
    if (!receiveDisplayOn) {
        finishRun(start);
        return Run::Ended;
    }
    rxBuffer.remove(0, start);
    start = 0;
    const int before = rxBuffer.size();
    processCanFrames(rxBuffer);
    const bool otherKindFollows = rxBuffer.size() < before && rxBuffer.size() > CommandPos
        && byteAt(rxBuffer, 0) == StartByte && byteAt(rxBuffer, CommandPos) != Command::CanFrame;
    return otherKindFollows ? Run::GoesOn : Run::Ended;
}

// No 0x55, or no 0xAA after it: the rest of a frame may still be on its way.
void MainWindow::holdIncomplete(int start, int readLength)
{
    const int n = rxBuffer.size() - start;
    if (!transparentOn) {
        if (n > IncompleteBufferMax)
            rxBuffer.clear();
        else
            finishRun(start);
        return;
    }
    if (resetReplyPending && n > IncompleteBufferMax) {
        rxBuffer.clear();
        return;
    }
    takeRawPath(start, readLength);
}

// In transparent mode with no reply awaited and no save going on, every read
// is pass-through data, even one that holds a well-formed link frame.
bool MainWindow::onlyRawDataExpected() const
{
    return transparentOn && !transReplyPending && !channelSaveActive && !versionReplyPending && !queryReplyPending
        && !resetReplyPending;
}

// This run's bytes that no frame took move to transRxBuffer.
void MainWindow::takeRawPath(int start, int readLength)
{
    const bool sendWindowBlank = ui->textEdit_2->toPlainText() == QLatin1String(" ");
    const bool replyAwaited = channelSaveActive || versionReplyPending || queryReplyPending;
    if (sendWindowBlank || replyAwaited || !receiveDisplayOn) {
        finishRun(start);
        return;
    }
    const int fresh = qMin(readLength, rxBuffer.size() - start);
    transRxBuffer.append(rxBuffer.constData() + rxBuffer.size() - fresh, fresh);
    rxBuffer.chop(fresh);
    rxBuffer.remove(0, start);
    processTransparentData(transRxBuffer);
}

// Ends the run keeping the unhandled bytes, the newest of them when too many
// are held back.
void MainWindow::finishRun(int start)
{
    rxBuffer.remove(0, start);
    if (rxBuffer.size() > RxBufferMax)
        rxBuffer.remove(0, rxBuffer.size() - RxBufferMax);
    receivedRecord = ReceivedFrameRecord();
}
