#include "mainwindow/mainwindow.h"
#include "protocol/receivebounds.h"
#include "serial/portfailure.h"
#include "serial/receivetiming.h"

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
    serial->setReadBufferSize(RxPortBufferBytes);
    if (!serial->open(QIODevice::ReadWrite)) {
        QString details = openFailureReason(*serial, settings.portName);
        if (openDeniedToUser(*serial, settings.portName))
            details += QLatin1Char('\n') + permissionHint();
        delete serial;
        serial = nullptr;
        showError(QStringLiteral("Serial port open failed"), details);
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
    rxDeadline.setSingleShot(true);
    rxDeadline.setTimerType(Qt::PreciseTimer);
    connect(&rxDeadline, &QTimer::timeout, this, &MainWindow::Read_Data, Qt::UniqueConnection);
    rxNextSlice.setSingleShot(true);
    connect(&rxNextSlice, &QTimer::timeout, this, &MainWindow::Read_Data, Qt::UniqueConnection);
    connect(serial, &QSerialPort::errorOccurred, this, &MainWindow::onPortError);
}

void MainWindow::closePort()
{
    // Detached first: clear() and close() of a vanished device report errors
    // of their own, which must not close the port a second time.
    QSerialPort *port = serial;
    serial = nullptr;
    rxTimer.stop();
    rxDeadline.stop();
    stopRecording();
    stopReplyWaits();
    rxNextSlice.stop();
    if (port) {
        port->disconnect(this);
        port->clear();
        port->close();
        port->deleteLater();
    }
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

// A device that vanished reports a read error on every turn of the event
// loop while writes are still accepted; only closing the port ends that.
void MainWindow::onPortError(QSerialPort::SerialPortError error)
{
    if (error != QSerialPort::ReadError && error != QSerialPort::ResourceError)
        return;
    if (!serial)
        return;
    // Bytes the port took before the device went are still the hub's: they
    // are handled now rather than thrown away with the port.
    while (serial->bytesAvailable() > 0)
        Read_Data();
    closePort();
    appendStatusLine(QStringLiteral("串口已断开\r\n"));
}

// The quiet timer restarts on every arrival; the deadline does not, so a
// stream without quiet gaps is still shown in time.
void MainWindow::com_delay()
{
    rxTimer.setSingleShot(true);
    rxTimer.start(RxQuietMs);
    if (!rxDeadline.isActive()) {
        readArrival = wallClockMicros();
        rxDeadline.start(RxMaxWaitMs);
    }
}

// A slice at a time; what is left waits for the next turn of the event loop.
void MainWindow::Read_Data()
{
    // Bytes of the deadline or of a later slice have waited their longest.
    readWaitedMs = rxDeadline.isActive() ? RxMaxWaitMs - rxDeadline.remainingTime() : RxMaxWaitMs;
    rxTimer.stop();
    rxDeadline.stop();
    rxNextSlice.stop();
    if (!serial || !serial->isOpen())
        return;
    processReceived(serial->read(RxSliceBytes));
    readWaitedMs = 0;
    if (serial->bytesAvailable() > 0)
        rxNextSlice.start(0);
}

// The save sequence answers acknowledgements whether or not a port is open
// (bytes handed in by tests and fuzzers); without one its writes go nowhere.
void MainWindow::writeToPort(const quint8 *bytes, int length)
{
    if (serial)
        serial->write(reinterpret_cast<const char *>(bytes), length);
}

void MainWindow::writeToPort(const QByteArray &bytes)
{
    if (serial)
        serial->write(bytes);
}
