// Placeholders until the frame log and send window are built.
#include "mainwindow/mainwindow.h"

void MainWindow::initFrameTable() {}
void MainWindow::addSentRow(SentFrameRecord &) {}
void MainWindow::addReceivedRow(ReceivedFrameRecord &) {}
void MainWindow::addTransparentTxRow(const unsigned char *) {}
void MainWindow::addTransparentRxRow(TransparentRxFrame &) {}
void MainWindow::on_sendButton_clicked() {}
bool MainWindow::buildSendFrame() { return false; }
void MainWindow::fillSentRecord() {}
void MainWindow::buildTransparentFrame() {}
