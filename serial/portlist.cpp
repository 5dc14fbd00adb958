/*
 * Leaves port probing and list refreshing empty and passes events to QMainWindow.
 */
#include "mainwindow/mainwindow.h"

#include "ui_mainwindow.h"

void MainWindow::probePorts()
{
}

void MainWindow::refreshPortList()
{
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    return QMainWindow::eventFilter(watched, event);
}
