#include "mainwindow/mainwindow.h"
#include "protocol/receivebounds.h"

#include "ui_mainwindow.h"

namespace {

// With both markers in the buffer, five bytes or fewer hold no whole reply.
constexpr int ShortestFrame = 6; // bytes

} // namespace

void MainWindow::processReceived(const QByteArray &read)
{
    if (read.isEmpty()) {
        receivedRecord = ReceivedFrameRecord();
        return;
    }
    const LogBatch batch(*this);
    holdDisplayRepaint();
    if (receiveDisplayOn)
        showReceivedBytes(read);
    rxBuffer.append(read);
    const quint64 droppedBefore = rxDroppedBytes;
    dispatchReceived(read.size());
    if (rxDroppedBytes != droppedBefore)
        rxDropReport.start(RxDropReportMs);
}

// One line for all the receive bounds dropped, once they have stopped dropping.
void MainWindow::reportDroppedBytes()
{
    if (rxDroppedBytes == 0)
        return;
    appendStatusLine(QStringLiteral("接收缓冲区已满，丢弃最早的%1字节\r\n").arg(rxDroppedBytes));
    rxDroppedBytes = 0;
}

// Frames are handled one after the other from the start of the buffer, so a
// reply never hides the frames that arrived with it.
void MainWindow::dispatchReceived(int readLength)
{
    int start = 0;
    // The first 0xAA at or after start, or the buffer's end when there is
    // none; searched for again only once start has passed it, so that a run
    // costs time linear in the buffer whatever the bytes are.
    int end = -1;
    while (start < rxBuffer.size()) {
        if (onlyRawDataExpected()) {
            takeRawPath(start, readLength);
            return;
        }
        // Bytes before the first 0x55 cannot belong to a frame.
        const int frameStart = rxBuffer.indexOf(char(StartByte), start);
        if (frameStart >= 0)
            start = frameStart;
        if (end < start) {
            end = rxBuffer.indexOf(char(EndByte), start);
            if (end < 0)
                end = rxBuffer.size();
        }
        if (frameStart < 0 || end == rxBuffer.size()) {
            holdIncomplete(start, readLength);
            return;
        }
        if (dispatchFrame(start, end, readLength) == Run::Ended)
            return;
    }
    rxBuffer.clear();
}

// Handles the frame at `start` and moves `start` past it.
MainWindow::Run MainWindow::dispatchFrame(int &start, int &end, int readLength)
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
            return passCanFrames(start, end);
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

// The CAN frame decoder takes every complete 0x41 frame from `start` on; the
// run goes on only when it stops at a frame of another kind.
MainWindow::Run MainWindow::passCanFrames(int &start, int &end)
{
    if (!receiveDisplayOn) {
        finishRun(start);
        return Run::Ended;
    }
    switch (scanCanFrames(rxBuffer, start, end)) {
    case CanScanEnd::NoFrameLeft:
        rxBuffer.clear();
        return Run::Ended;
    case CanScanEnd::Partial:
        rxBuffer.remove(0, start);
        return Run::Ended;
    case CanScanEnd::OtherKind:
        break;
    }
    return Run::GoesOn;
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
    if (rxBuffer.size() > RxBufferMax) {
        rxDroppedBytes += quint64(rxBuffer.size() - RxBufferMax);
        rxBuffer.remove(0, rxBuffer.size() - RxBufferMax);
    }
    receivedRecord = ReceivedFrameRecord();
}
