#include "mainwindow/mainwindow.h"

#include "ui_mainwindow.h"

#include <algorithm>
#include <iterator>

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
    // The hub takes one settings frame at a time; the receive path sends
    // the rest as each one is acknowledged.
    for (int n = 0; n < ChannelCount; ++n) {
        if (channelReplyPending[n]) {
            sendChannelFrame(n);
            configStep = n;
            return;
        }
    }
}

void MainWindow::sendChannelFrame(int channel)
{
    const quint8 *frame = channelFrames[channel];
    writeToPort(frame, frameLength(frame));
    lastCommand = frame;
}
