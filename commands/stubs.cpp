// Placeholders until the hub commands are built.
#include "mainwindow/mainwindow.h"

void MainWindow::on_Enquiry_clicked() {}
void MainWindow::on_systemReset_clicked() {}
void MainWindow::on_forwardDate_clicked() {}
void MainWindow::on_FirmwareVision_clicked() {}
void MainWindow::on_TransmitSe_clicked() {}
bool MainWindow::buildChannelFrames() { return false; }
