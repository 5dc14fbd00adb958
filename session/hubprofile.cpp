#include "session/hubprofile.h"

#include "protocol/channelnames.h"
#include "protocol/payloads.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

const QString FormatName = QStringLiteral("canhub-profile");

// A profile names the channels as logs name their interfaces.
constexpr const char *const *ChannelNames = InterfaceNames;

// Indexed by rate code.
constexpr int CanRates[ChannelSettingsField::RateCodeCount] = {5000,   10000,  20000,  25000, 50000,
                                                               100000, 125000, 250000, 500000};
constexpr int UartRates[ChannelSettingsField::RateCodeCount] = {4800,   9600,   19200,  38400, 57600,
                                                                115200, 128000, 230400, 256000};

// Indexed by check mode code.
constexpr const char *CheckModeNames[] = {nullptr, "once", "cycle", "none"};

QString idTypeName(bool extended)
{
    return extended ? QStringLiteral("extended") : QStringLiteral("standard");
}

// The hub itself is no channel of a profile.
int channelIndex(const QString &name)
{
    const int k = interfaceIndex(name);
    return k < ChannelCount ? k : -1;
}

// Reads a profile, each refusal naming where it stands.
class ProfileReader
{
public:
    QString error;

    bool fail(const QString &where, const QString &what)
    {
        if (error.isEmpty())
            error = where + QStringLiteral(": ") + what;
        return false;
    }

    bool channelMask(const QJsonValue &value, const QString &where, int count, quint8 *mask)
    {
        *mask = 0;
        if (value.isUndefined())
            return true;
        if (!value.isArray())
            return fail(where, QStringLiteral("a list of channel names is expected"));
        for (const QJsonValue &name : value.toArray()) {
            const int k = channelIndex(name.toString());
            if (k < 0 || k >= count)
                return fail(where, QStringLiteral("no channel \"%1\" here").arg(name.toString()));
            *mask |= quint8(1u << k);
        }
        return true;
    }

    bool idType(const QJsonObject &object, const QString &where, bool *extended)
    {
        const QString name = object.value(QStringLiteral("idType")).toString();
        if (name != idTypeName(false) && name != idTypeName(true))
            return fail(where + QStringLiteral(".idType"), QStringLiteral("\"standard\" or \"extended\" is expected"));
        *extended = name == idTypeName(true);
        return true;
    }

    bool channel(int k, const QJsonObject &object, ChannelProfile *channel)
    {
        const QString where = QStringLiteral("channels.") + QLatin1String(ChannelNames[k]);
        const bool uart = k == UartChannel;
        const QString rateKey = uart ? QStringLiteral("baudrate") : QStringLiteral("bitrate");
        const int rate = object.value(rateKey).toInt(-1);
        const int *rates = uart ? UartRates : CanRates;
        int code = 0;
        while (code < ChannelSettingsField::RateCodeCount && rates[code] != rate)
            ++code;
        if (code == ChannelSettingsField::RateCodeCount)
            return fail(where + QLatin1Char('.') + rateKey, QStringLiteral("not a rate the hub has"));
        channel->rateCode = quint8(code);
        // A channel never routes to itself.
        if (!channelMask(object.value(QStringLiteral("routes")), where + QStringLiteral(".routes"), ChannelCount,
                         &channel->routeMask))
            return false;
        if (channel->routeMask & (1u << k))
            return fail(where + QStringLiteral(".routes"), QStringLiteral("a channel does not route to itself"));
        if (uart)
            return true;
        if (!idType(object, where, &channel->extended))
            return false;
        const QString mode = object.value(QStringLiteral("checkMode")).toString();
        channel->checkMode = 0;
        for (quint8 code = 1; code < std::size(CheckModeNames); ++code)
            if (mode == QLatin1String(CheckModeNames[code]))
                channel->checkMode = code;
        if (channel->checkMode == 0)
            return fail(where + QStringLiteral(".checkMode"),
                        QStringLiteral("\"once\", \"cycle\" or \"none\" is expected"));
        const int interval = object.value(QStringLiteral("checkInterval")).toInt(-1);
        if (interval < 21 || interval > 65534)
            return fail(where + QStringLiteral(".checkInterval"), QStringLiteral("21 to 65534 is expected"));
        channel->checkInterval = quint16(interval);
        return true;
    }
};

} // namespace

bool HubProfile::operator==(const HubProfile &o) const
{
    for (int k = 0; k < ChannelCount; ++k) {
        const auto &a = channels[size_t(k)];
        const auto &b = o.channels[size_t(k)];
        if (a.has_value() != b.has_value())
            return false;
        if (a
            && (a->rateCode != b->rateCode || a->routeMask != b->routeMask
                || (k != UartChannel
                    && (a->extended != b->extended || a->checkMode != b->checkMode
                        || a->checkInterval != b->checkInterval))))
            return false;
    }
    return transparent.open == o.transparent.open && transparent.extended == o.transparent.extended
        && transparent.offset == o.transparent.offset && forwardTargets == o.forwardTargets;
}

QJsonArray channelNamesJson(quint8 mask, int count)
{
    QJsonArray names;
    for (int bit = 0; bit < count; ++bit)
        if (mask & (1u << bit))
            names.append(QLatin1String(ChannelNames[bit]));
    return names;
}

std::optional<quint8> parseCanTargets(const QString &text)
{
    quint8 mask = 0;
    for (const QString &name : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const int k = channelIndex(name.trimmed());
        if (k < 0 || k >= CanChannelCount)
            return std::nullopt;
        mask |= quint8(1u << k);
    }
    return mask;
}

QJsonObject channelProfileJson(int k, const ChannelProfile &c)
{
    QJsonObject channel;
    channel.insert(k == UartChannel ? QStringLiteral("baudrate") : QStringLiteral("bitrate"),
                   channelRate(k, c.rateCode));
    channel.insert(QStringLiteral("routes"), channelNamesJson(c.routeMask, ChannelCount));
    if (k != UartChannel) {
        channel.insert(QStringLiteral("idType"), idTypeName(c.extended));
        const char *mode = c.checkMode < std::size(CheckModeNames) ? CheckModeNames[c.checkMode] : nullptr;
        channel.insert(QStringLiteral("checkMode"), mode ? QJsonValue(QLatin1String(mode)) : QJsonValue());
        channel.insert(QStringLiteral("checkInterval"), c.checkInterval);
    }
    return channel;
}

int channelRate(int channel, quint8 rateCode)
{
    if (rateCode >= ChannelSettingsField::RateCodeCount)
        return 0;
    return channel == UartChannel ? UartRates[rateCode] : CanRates[rateCode];
}

QByteArray profileJson(const HubProfile &profile)
{
    QJsonObject channels;
    for (int k = 0; k < ChannelCount; ++k) {
        const std::optional<ChannelProfile> &c = profile.channels[size_t(k)];
        if (!c)
            continue;
        channels.insert(QLatin1String(ChannelNames[k]), channelProfileJson(k, *c));
    }
    QJsonObject transparent;
    transparent.insert(QStringLiteral("enabled"), profile.transparent.open);
    transparent.insert(QStringLiteral("idType"), idTypeName(profile.transparent.extended));
    transparent.insert(QStringLiteral("offset"), profile.transparent.offset);

    QJsonObject root;
    root.insert(QStringLiteral("format"), FormatName);
    root.insert(QStringLiteral("version"), ProfileVersion);
    root.insert(QStringLiteral("channels"), channels);
    root.insert(QStringLiteral("transparent"), transparent);
    root.insert(QStringLiteral("forwardTargets"), channelNamesJson(profile.forwardTargets, CanChannelCount));
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

std::optional<HubProfile> parseProfile(const QByteArray &json, QString *error)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        *error = QStringLiteral("not JSON at offset %1: %2").arg(parseError.offset).arg(parseError.errorString());
        return std::nullopt;
    }
    const QJsonObject root = document.object();
    if (root.value(QStringLiteral("format")).toString() != FormatName) {
        *error = QStringLiteral("format: \"%1\" is expected").arg(FormatName);
        return std::nullopt;
    }
    if (root.value(QStringLiteral("version")).toInt() != ProfileVersion) {
        *error = QStringLiteral("version: %1 is expected").arg(ProfileVersion);
        return std::nullopt;
    }
    ProfileReader reader;
    HubProfile profile;
    const QJsonObject channels = root.value(QStringLiteral("channels")).toObject();
    for (auto it = channels.begin(); it != channels.end(); ++it) {
        const int k = channelIndex(it.key());
        if (k < 0) {
            reader.fail(QStringLiteral("channels"), QStringLiteral("no channel \"%1\"").arg(it.key()));
            break;
        }
        ChannelProfile channel;
        if (!reader.channel(k, it.value().toObject(), &channel))
            break;
        profile.channels[size_t(k)] = channel;
    }
    const QJsonObject transparent = root.value(QStringLiteral("transparent")).toObject();
    if (reader.error.isEmpty() && !transparent.isEmpty()) {
        profile.transparent.open = transparent.value(QStringLiteral("enabled")).toBool();
        reader.idType(transparent, QStringLiteral("transparent"), &profile.transparent.extended);
        const int offset = transparent.value(QStringLiteral("offset")).toInt(-1);
        if (offset < 0 || offset > (profile.transparent.extended ? 3 : 5))
            reader.fail(QStringLiteral("transparent.offset"),
                        QStringLiteral("0 to 5 (standard) or 0 to 3 (extended) is expected"));
        profile.transparent.offset = offset;
    }
    if (reader.error.isEmpty())
        reader.channelMask(root.value(QStringLiteral("forwardTargets")), QStringLiteral("forwardTargets"),
                           CanChannelCount, &profile.forwardTargets);
    if (!reader.error.isEmpty()) {
        *error = reader.error;
        return std::nullopt;
    }
    return profile;
}

ChannelSaveInput channelSaveInput(const HubProfile &profile)
{
    ChannelSaveInput input;
    for (int k = 0; k < ChannelCount; ++k) {
        const std::optional<ChannelProfile> &c = profile.channels[size_t(k)];
        if (!c)
            continue;
        input.rateCodes[size_t(k)] = c->rateCode;
        input.routeMasks[size_t(k)] = c->routeMask;
        if (k == UartChannel)
            continue;
        input.frameTypes[size_t(k)] = c->extended ? IdChoice::Extended : IdChoice::Standard;
        input.checkModes[size_t(k)] = c->checkMode;
        input.checkIntervals[size_t(k)] = c->checkInterval;
    }
    return input;
}

ChannelProfile channelProfile(const ChannelReport &report)
{
    ChannelProfile channel;
    channel.rateCode = report.rateCode;
    channel.routeMask = report.routeMask;
    channel.extended = report.frameMode & ExtendedIdBit;
    channel.checkMode = report.frameMode & ChannelSettingsField::CheckModeMask;
    channel.checkInterval = report.checkInterval;
    return channel;
}
