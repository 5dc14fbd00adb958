/*
 * Maps interface names to their index in InterfaceNames and back, and sorts a frame onto the
 * interfaces it is logged under. frameInterfaces builds its names from frameInterfaceMask, so
 * names and mask bits agree by construction.
 */
#include "protocol/channelnames.h"

#include <array>
#include <cstring>

int interfaceIndex(const QByteArray &name)
{
    // The lengths first: a log's every line asks.
    static const auto lengths = [] {
        std::array<qsizetype, InterfaceCount> n{};
        for (int k = 0; k < InterfaceCount; ++k)
            n[size_t(k)] = qsizetype(std::strlen(InterfaceNames[k]));
        return n;
    }();
    const char *const text = name.constData();
    for (int k = 0; k < InterfaceCount; ++k) {
        // Equal lengths also keep the index i below inside both strings.
        if (name.size() != lengths[size_t(k)])
            continue;
        // A few letters: compared here rather than through a call.
        qsizetype i = 0;
        while (i < name.size() && text[i] == InterfaceNames[k][i])
            ++i;
        if (i == name.size())
            return k;
    }
    return -1;
}

int interfaceIndex(const QString &name, Qt::CaseSensitivity cs)
{
    for (int k = 0; k < InterfaceCount; ++k)
        if (name.compare(QLatin1String(InterfaceNames[k]), cs) == 0)
            return k;
    return -1;
}

quint8 frameInterfaceMask(const CanFrame &frame)
{
    if (frame.isReceived())
        return quint8(1u << HubInterface);
    // Keeps bits 0 to 4, the CAN channels: channels 0x23 gives 0x03, so the UART bit does not
    // count beside a CAN target.
    const quint8 targets = frame.channels & ((1u << UartInterface) - 1u);
    if (frame.carrier == CanFrame::Carrier::Transparent || targets == 0)
        return quint8(1u << UartInterface);
    return targets;
}

int frameInterfaces(const CanFrame &frame, const char *names[CanChannelCount])
{
    // A received or UART frame sets one bit and a sent one at most five, so names cannot overflow.
    const quint8 mask = frameInterfaceMask(frame);
    int n = 0;
    for (int k = 0; k < InterfaceCount; ++k)
        if (mask & (1u << k))
            names[n++] = InterfaceNames[k];
    return n;
}
