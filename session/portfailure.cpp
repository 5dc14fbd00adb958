#include "session/portfailure.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSerialPort>
#include <QSerialPortInfo>

namespace {

// A path as given; a name as the system lists it (pseudo-terminals are not listed).
QString deviceLocation(const QString &listedName)
{
    if (QFileInfo(listedName).isAbsolute())
        return listedName;
    return QSerialPortInfo(listedName).systemLocation();
}

} // namespace

// The toolkit reports a device without read and write rights and one that
// another program has locked alike; the file's rights tell them apart.
bool openDeniedToUser(const QSerialPort &port, const QString &listedName)
{
    if (port.error() != QSerialPort::PermissionError)
        return false;
    const QFileInfo device(deviceLocation(listedName));
    return device.exists() && !(device.isReadable() && device.isWritable());
}

QString openFailureReason(const QSerialPort &port, const QString &listedName)
{
    if (listedName.isEmpty())
        return QCoreApplication::translate("PortFailure", "没有选择端口：“端口号：”列表是空的。");
    QString reason;
    switch (port.error()) {
    case QSerialPort::DeviceNotFoundError:
        reason = QCoreApplication::translate("PortFailure", "找不到端口 %1。");
        break;
    case QSerialPort::PermissionError:
        reason = openDeniedToUser(port, listedName)
            ? QCoreApplication::translate("PortFailure", "没有打开端口 %1 的权限。")
            : QCoreApplication::translate("PortFailure", "端口 %1 正被其他程序占用。");
        break;
    default:
        reason = QCoreApplication::translate("PortFailure", "端口 %1 打不开。");
        break;
    }
    return reason.arg(listedName) + QCoreApplication::translate("PortFailure", "（系统：%1）").arg(port.errorString());
}

QString permissionHint()
{
    return QCoreApplication::translate(
        "PortFailure",
        "在 Debian 上，只有 dialout 组的用户能打开串口：运行 sudo adduser $USER dialout，然后重新登录。");
}
