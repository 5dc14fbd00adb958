#include "mainwindow/mainwindow.h"

#include "ui_mainwindow.h"

void MainWindow::on_CanchannSave_clicked()
{
}

void MainWindow::sendChannelFrame(int channel)
{
    const quint8 *frame = channelFrames[channel];
    writeToPort(frame, frameLength(frame));
    lastCommand = frame;
}
