#include "mainwindow/mainwindow.h"

void MainWindow::processReceived(const QByteArray &read)
{
    if (read.isEmpty()) {
        receivedRecord = ReceivedFrameRecord();
        return;
    }
    if (receiveDisplayOn)
        appendToLastLine(QStringLiteral("接收←") + hexText(read) + QLatin1Char('\n'));
    rxBuffer.append(read);
}
