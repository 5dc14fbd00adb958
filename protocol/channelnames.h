#ifndef CHANNELNAMES_H
#define CHANNELNAMES_H

#include "protocol/linkframe.h"

// Channels as the status lines name them: "Can0配置成功".
constexpr const char *ChannelStatusNames[ChannelCount] = {"Can0", "Can1", "Can2", "Can3", "Can4", "Uart"};

#endif // CHANNELNAMES_H
