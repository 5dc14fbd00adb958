#ifndef HUBPROFILE_H
#define HUBPROFILE_H

// A hub profile: every setting a hub is configured with, in a JSON file
// that a production line applies to a hundred hubs alike.
//
//   {
//     "format": "canhub-profile", "version": 1,
//     "channels": {
//       "can0": {"bitrate": 125000, "routes": ["can1", "uart"],
//                "idType": "extended", "checkMode": "once", "checkInterval": 100},
//       "uart": {"baudrate": 115200, "routes": ["can0"]}
//     },
//     "transparent": {"enabled": false, "idType": "standard", "offset": 0},
//     "forwardTargets": ["can0"]
//   }
//
// Every field shown is required, with the JSON type shown, but for the
// one default: a channel left out of "channels" is not saved ("channels"
// itself is still required, {} to save none). A CAN channel has "bitrate"
// (5000, 10000, 20000, 25000, 50000, 100000, 125000, 250000 or 500000),
// "routes", "idType", "checkMode" and "checkInterval" (21 to 65534); the
// UART channel "baudrate" (4800, 9600, 19200, 38400, 57600, 115200, 128000,
// 230400 or 256000) and "routes" only. "checkMode" is "once", "cycle" or
// "none"; "idType" "standard" or "extended"; "offset" 0 to 5 for standard
// IDs, 0 to 3 for extended ones. "routes" lists channels can0 to can4 and
// uart, never the channel itself, "forwardTargets" CAN channels only; []
// for none. Other fields are not read. An error names the field's path:
// "transparent.enabled: a boolean is expected",
// "channels.can0.routes[1]: a channel name is expected".

#include "session/sessioninput.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <array>
#include <optional>

constexpr int ProfileVersion = 1;

struct ChannelProfile
{
    quint8 rateCode = 0;
    quint8 routeMask = 0;
    bool extended = false;     // CAN channels only
    quint8 checkMode = 0;      // CAN channels only: a check mode code
    quint16 checkInterval = 0; // CAN channels only
};

struct HubProfile
{
    std::array<std::optional<ChannelProfile>, ChannelCount> channels;
    TransparentSettingInput transparent;
    quint8 forwardTargets = 0; // bit n: CANn

    bool operator==(const HubProfile &o) const;
};

QByteArray profileJson(const HubProfile &profile);
// Nothing, with *error saying where, for a file that is no such profile.
std::optional<HubProfile> parseProfile(const QByteArray &json, QString *error);

// The profile's channels as the channel save takes them.
ChannelSaveInput channelSaveInput(const HubProfile &profile);
// A channel as a query reply gives it.
ChannelProfile channelProfile(const ChannelReport &report);

// Channel names (can0 to can4, uart) of the mask's bits below `count`.
QJsonArray channelNamesJson(quint8 mask, int count);
// CAN channel names as "can0,can2", as a target mask; nothing for any other text.
std::optional<quint8> parseCanTargets(const QString &text);
// One channel of a profile as its JSON object.
QJsonObject channelProfileJson(int channel, const ChannelProfile &profile);

// The rate a channel's rate code stands for, in bits per second; 0 for none.
int channelRate(int channel, quint8 rateCode);

#endif // HUBPROFILE_H
