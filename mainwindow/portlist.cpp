#include "mainwindow/mainwindow.h"

#include "mainwindow/receivewindow.h"
#include "session/portfailure.h"

#include "ui_mainwindow.h"

#include <QMouseEvent>
#include <QSerialPortInfo>

// Only ports that open now are offered at start-up; another program's port
// shows up after the first refresh. The ports left out are named once in the
// receive window, with the reason, so that an empty list explains itself.
void MainWindow::probePorts()
{
    QStringList names;
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts())
        names << info.portName();
    probePorts(names);
}

void MainWindow::probePorts(const QStringList &portNames)
{
    QStringList leftOut;
    bool denied = false;
    for (const QString &name : portNames) {
        QSerialPort probe(name);
        if (!probe.open(QIODevice::ReadWrite)) {
            leftOut << openFailureReason(probe, name);
            denied = denied || openDeniedToUser(probe, name);
            continue;
        }
        ui->PortBox->addItem(name);
        probe.close();
    }
    if (leftOut.isEmpty())
        return;
    QString line = tr("未列入“端口号：”的端口（点击列表可列出全部端口）：") + leftOut.join(QLatin1Char(' '));
    if (denied)
        line += QLatin1Char(' ') + permissionHint();
    receiveWindow->appendStatusLine(line);
}

void MainWindow::refreshPortList()
{
    ui->PortBox->clear();
    ui->PortBox->addItems(namedPorts);
    const QList<QSerialPortInfo> ports = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo &info : ports) {
        if (!namedPorts.contains(info.portName()))
            ui->PortBox->addItem(info.portName());
    }
}

// The system does not list pseudo-terminals, nor every adapter.
void MainWindow::listPortsFirst(const QStringList &ports)
{
    namedPorts = ports;
    namedPorts.removeDuplicates();
    for (int i = namedPorts.size() - 1; i >= 0; --i) {
        const int listed = ui->PortBox->findText(namedPorts.at(i), Qt::MatchExactly);
        if (listed >= 0)
            ui->PortBox->removeItem(listed);
        ui->PortBox->insertItem(0, namedPorts.at(i));
    }
    if (!namedPorts.isEmpty())
        ui->PortBox->setCurrentIndex(0);
}

// Refreshing before the box sees the press means its popup opens with the
// fresh list; the event itself is never consumed.
bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
        refreshPortList();
    return QMainWindow::eventFilter(watched, event);
}
