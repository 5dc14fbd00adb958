// Placeholders until the serial link is built.
#include "mainwindow/mainwindow.h"

#include "ui_mainwindow.h"

void MainWindow::probePorts() {}
void MainWindow::refreshPortList() {}
// Filters nothing itself; the base class decides whether the event goes further.
bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    return QMainWindow::eventFilter(watched, event);
}
void MainWindow::on_openButton_clicked() {}
void MainWindow::com_delay() {}
void MainWindow::Read_Data() {}
void MainWindow::on_clearButton_clicked() {}
void MainWindow::on_startOrstop_clicked() {}
// The open state is read from the button's caption, so changing that text or its translation
// changes the answer too.
bool MainWindow::portIsOpen() const
{
    return ui->openButton->text() == tr("关闭串口");
}
// The cast only suits the parameter type of write(), which queues the bytes and returns before
// they are sent.
void MainWindow::writeToPort(const quint8 *bytes, int length)
{
    serial->write(reinterpret_cast<const char *>(bytes), length);
}
void MainWindow::writeToPort(const QByteArray &bytes)
{
    serial->write(bytes);
}
void MainWindow::appendToLastLine(const QString &) {}
void MainWindow::appendStatusLine(const QString &) {}
void MainWindow::echoFrame(const quint8 *, int) {}
