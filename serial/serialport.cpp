#include "mainwindow/mainwindow.h"
#include "serial/serialport.h"

#include "ui_mainwindow.h"

bool MainWindow::portIsOpen() const
{
    return ui->openButton->text() == tr("关闭串口");
}

void MainWindow::on_openButton_clicked()
{
    if (ui->openButton->text() == tr("打开串口"))
        openPort();
    else
        closePort();
}

MainWindow::LineSettings MainWindow::readLineSettings() const
{
    LineSettings s;
    s.portName = ui->PortBox->currentText();
    s.baudRate = ui->BaudBox->currentText().toInt();
    s.stopBits = ui->StopBox->currentText() == QLatin1String("2") ? QSerialPort::TwoStop : QSerialPort::OneStop;
    return s;
}

void MainWindow::openPort()
{
    const LineSettings settings = readLineSettings();
    serial = new QSerialPort;
    serial->setPortName(settings.portName);
    if (!serial->open(QIODevice::ReadWrite)) {
        delete serial;
        serial = nullptr;
        showError(QStringLiteral("Serial port open failed"));
        return;
    }
    serial->setBaudRate(settings.baudRate);
    serial->setDataBits(QSerialPort::Data8);
    serial->setParity(QSerialPort::NoParity);
    serial->setStopBits(settings.stopBits);
    serial->setFlowControl(QSerialPort::NoFlowControl);

    setPortWidgetsOpen(true);
    connect(serial, &QSerialPort::readyRead, this, &MainWindow::com_delay);
    connect(&rxTimer, &QTimer::timeout, this, &MainWindow::Read_Data, Qt::UniqueConnection);
}

void MainWindow::closePort()
{
    rxTimer.stop();
    serial->clear();
    serial->close();
    serial->deleteLater();
    serial = nullptr;
    setPortWidgetsOpen(false);
}

void MainWindow::setPortWidgetsOpen(bool open)
{
    for (QWidget *w : {static_cast<QWidget *>(ui->PortBox), static_cast<QWidget *>(ui->BaudBox),
                       static_cast<QWidget *>(ui->BitNumBox), static_cast<QWidget *>(ui->ParityBox),
                       static_cast<QWidget *>(ui->StopBox)})
        w->setEnabled(!open);
    ui->openButton->setText(open ? tr("关闭串口") : tr("打开串口"));
    ui->sendButton->setEnabled(open);
}

void MainWindow::onPortError(QSerialPort::SerialPortError)
{
}

void MainWindow::com_delay()
{
    rxTimer.setSingleShot(true);
    rxTimer.start(RxQuietMs);
}

void MainWindow::Read_Data()
{
    rxTimer.stop();
    if (!serial || !serial->isOpen())
        return;
    processReceived(serial->readAll());
}

void MainWindow::writeToPort(const quint8 *bytes, int length)
{
    serial->write(reinterpret_cast<const char *>(bytes), length);
}

void MainWindow::writeToPort(const QByteArray &bytes)
{
    serial->write(bytes);
}
