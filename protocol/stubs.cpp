// Placeholders until the receive path is built.
#include "mainwindow/mainwindow.h"

// Returning false short-circuits the test in dispatchFrame, so continueChannelSave is not called
// and the run goes on with the next frame.
bool MainWindow::handleAcknowledgement(const quint8 *, QByteArray &) { return false; }
void MainWindow::handleVersionReply(QByteArray &) {}
void MainWindow::handleResetReply(QByteArray &) {}
void MainWindow::handleQueryReply(QByteArray &) {}
void MainWindow::processCanFrames(QByteArray &) {}
void MainWindow::decodeCanFrame(const QByteArray &) {}
void MainWindow::processTransparentData(QByteArray &) {}
