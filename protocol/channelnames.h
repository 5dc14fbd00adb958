#ifndef CHANNELNAMES_H
#define CHANNELNAMES_H

// The names of the hub's channels, for everything that names them: status
// lines, logs, the trace and its filter, hub profiles, the command line.

#include "protocol/canframe.h"
#include "protocol/linkframe.h"

#include <QByteArray>
#include <QString>

// Channels as the status lines name them: "Can0配置成功".
constexpr const char *ChannelStatusNames[ChannelCount] = {"Can0", "Can1", "Can2", "Can3", "Can4", "Uart"};

// The interfaces a frame is seen on, as logs name them: the hub's channels
// under the numbers the link protocol gives them (can0 to can4, uart), for
// frames sent, and the hub itself for frames it passes on, as it does not
// say on which of its channels a frame came in.
constexpr int UartInterface = UartChannel;
constexpr int HubInterface = UartInterface + 1;
constexpr int InterfaceCount = HubInterface + 1;
constexpr const char *InterfaceNames[InterfaceCount] = {"can0", "can1", "can2", "can3", "can4", "uart", "hub"};
constexpr const char *ReceivedInterface = InterfaceNames[HubInterface];

// The interface a name stands for, or -1.
int interfaceIndex(const QByteArray &name);
int interfaceIndex(const QString &name, Qt::CaseSensitivity cs = Qt::CaseSensitive);

// The interfaces a frame gives log lines on, bit k for InterfaceNames[k]:
// the hub for a frame received, each CAN channel a sent frame went to, and
// the UART channel for a frame sent to no CAN channel or raw in transparent
// mode (it entered the hub there).
quint8 frameInterfaceMask(const CanFrame &frame);
// The same as names, at most CanChannelCount of them; returns how many.
int frameInterfaces(const CanFrame &frame, const char *names[CanChannelCount]);

#endif // CHANNELNAMES_H
