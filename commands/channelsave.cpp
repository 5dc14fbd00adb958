#include "mainwindow/mainwindow.h"
#include "protocol/channelnames.h"

#include <algorithm>
#include <iterator>

// The hub takes one settings frame at a time: the press sends the first
// pending channel, and each positive acknowledgement the next one.
void MainWindow::on_CanchannSave_clicked()
{
    // Counted as a save press even when it goes no further: the receive
    // path then keeps looking for acknowledgements.
    channelSaveActive = true;
    if (!portIsOpen()) {
        showError(QStringLiteral("请打开串口"));
        return;
    }
    if (!buildChannelFrames()) {
        std::fill(std::begin(channelReplyPending), std::end(channelReplyPending), false);
        return;
    }
    sendNextPendingChannel(0);
}

// After a positive channel acknowledgement: sends the next pending channel
// after the one acknowledged; false once the UART frame is passed, with
// configStep past it.
bool MainWindow::continueChannelSave()
{
    // A sequence that has ended starts over at CAN1: CAN0 is only ever the
    // first frame of a save.
    const int from = configStep > UartChannel ? 1 : qMax(configStep + 1, 1);
    if (from < ChannelCount && sendNextPendingChannel(from))
        return true;
    configStep = ChannelCount;
    return false;
}

// Sends the first channel from `from` on whose frame still waits for its
// acknowledgement, and makes configStep name it; false when there is none.
bool MainWindow::sendNextPendingChannel(int from)
{
    for (int k = from; k < ChannelCount; ++k) {
        if (channelReplyPending[k]) {
            sendChannelFrame(k);
            configStep = k;
            return true;
        }
    }
    return false;
}

void MainWindow::sendChannelFrame(int channel)
{
    const quint8 *frame = channelFrames[channel];
    writeToPort(frame, frameLength(frame));
    lastCommand = frame;
    awaitReply(Request::ChannelSave, QStringLiteral("保存设置（%1）").arg(QLatin1String(ChannelStatusNames[channel])));
}
