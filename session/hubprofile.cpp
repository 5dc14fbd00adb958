/*
 * Converts hub settings between a profile in memory, its JSON text and the input of a channel
 * save. For reading, parseProfile checks the document, its format and version, then hands the root
 * object to a ProfileReader, which fills the profile field by field and keeps the text of the
 * first refusal. Writing goes through the same name and rate tables, so both directions agree on
 * every code. A channel reported by the hub becomes a profile channel, and a whole profile becomes
 * the input HubSession::saveChannels takes. The only shared state is the constant tables, where an
 * entry's position is its code, so entries must not be reordered.
 */
#include "session/hubprofile.h"

#include "protocol/channelnames.h"
#include "protocol/payloads.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Written by profileJson and demanded by parseProfile: a changed name makes profiles saved before
// unreadable.
const QString FormatName = QStringLiteral("canhub-profile");

// A profile names the channels as logs name their interfaces.
constexpr const char *const *ChannelNames = InterfaceNames;

// Indexed by rate code.
constexpr int CanRates[ChannelSettingsField::RateCodeCount] = {5000,   10000,  20000,  25000, 50000,
                                                               100000, 125000, 250000, 500000};
// The same code means another rate here: code 5 is 115200 on the UART but 100000 on a CAN channel.
constexpr int UartRates[ChannelSettingsField::RateCodeCount] = {4800,   9600,   19200,  38400, 57600,
                                                                115200, 128000, 230400, 256000};

// Indexed by check mode code.
constexpr const char *CheckModeNames[] = {nullptr, "once", "cycle", "none"};
// Indexed by `extended`.
constexpr const char *IdTypeNames[] = {"standard", "extended"};

// The bool serves as the index, false giving entry 0 and true entry 1, so the table must keep its
// order.
QLatin1String idTypeName(bool extended)
{
    return QLatin1String(IdTypeNames[extended]);
}

// The hub itself is no channel of a profile.
int channelIndex(const QString &name)
{
    const int k = interfaceIndex(name);
    // A negative index passes through as it is, so callers need only test for k < 0.
    return k < ChannelCount ? k : -1;
}

// The bus check interval the hub accepts, both ends included.
constexpr int MinCheckInterval = 21;
// buildChannelFrames in channelsave.cpp checks against the same two limits, so a change here has
// to be made there too. The upper one also keeps the value within the quint16 of the profile.
constexpr int MaxCheckInterval = 65534;
// The transparent ID offset the hub accepts, in bits.
constexpr int MaxStandardOffset = 5;
// Extended IDs have the smaller limit, so the ID type must be known before an offset can be
// judged.
constexpr int MaxExtendedOffset = 3;

// Reads a profile, each refusal naming where it stands. Every field must
// be there with its own JSON type: a production line must not apply a
// typo as a default.
class ProfileReader
{
public:
    // Empty until something is refused; parseProfile hands it on to its caller.
    QString error;

    // Returns false whatever happens, so that a check can refuse and leave in one statement. The
    // first refusal is kept and later ones do not overwrite it. A missing offset, for example,
    // reads "transparent.offset: missing".
    bool fail(const QString &where, const QString &what)
    {
        if (error.isEmpty())
            error = where + QStringLiteral(": ") + what;
        return false;
    }

    // Fills the profile as it goes, so after a refusal it holds only part of the input and must be
    // dropped. A channel the file does not list stays without a value, which is no error, while
    // the three top-level entries themselves are required.
    bool read(const QJsonObject &root, HubProfile *profile)
    {
        QJsonObject channels;
        if (!object(root, QString(), "channels", &channels))
            return false;
        // QJsonObject iterates by sorted key, so of two faulty channels the first by name is
        // reported, not the first in the file.
        for (auto it = channels.constBegin(); it != channels.constEnd(); ++it) {
            const int k = channelIndex(it.key());
            if (k < 0)
                return fail(QStringLiteral("channels"), QStringLiteral("no channel \"%1\"").arg(it.key()));
            const QString where = QStringLiteral("channels.") + it.key();
            if (!it.value().isObject())
                return fail(where, QStringLiteral("an object is expected"));
            ChannelProfile channel;
            // The local variable hides the method of the same name, hence this->.
            if (!this->channel(k, it.value().toObject(), where, &channel))
                return false;
            profile->channels[size_t(k)] = channel;
        }
        return transparent(root, &profile->transparent)
            && channelMask(root, QString(), "forwardTargets", CanChannelCount, &profile->forwardTargets);
    }

private:
    // Builds the dotted place used in refusals: "transparent" and "offset" give
    // "transparent.offset", and an empty `where` means the top level, where the key stands alone.
    static QString path(const QString &where, const char *key)
    {
        if (where.isEmpty())
            return QLatin1String(key);
        return where + QLatin1Char('.') + QLatin1String(key);
    }

    bool field(const QJsonObject &object, const QString &where, const char *key, QJsonValue *value)
    {
        *value = object.value(QLatin1String(key));
        // Only an absent key is undefined. A JSON null passes here and is refused by the caller's
        // type check instead. Since each field is required, a misspelt key shows up as the right
        // one missing.
        return !value->isUndefined() || fail(path(where, key), QStringLiteral("missing"));
    }

    bool object(const QJsonObject &parent, const QString &where, const char *key, QJsonObject *object)
    {
        QJsonValue value;
        if (!field(parent, where, key, &value))
            return false;
        if (!value.isObject())
            return fail(path(where, key), QStringLiteral("an object is expected"));
        *object = value.toObject();
        return true;
    }

    bool boolean(const QJsonObject &object, const QString &where, const char *key, bool *flag)
    {
        QJsonValue value;
        if (!field(object, where, key, &value))
            return false;
        if (!value.isBool())
            return fail(path(where, key), QStringLiteral("a boolean is expected"));
        *flag = value.toBool();
        return true;
    }

    // A number that is no integer in int's range reads as -1, which no
    // field takes: the caller's range check names what is expected.
    bool integer(const QJsonObject &object, const QString &where, const char *key, int *number)
    {
        QJsonValue value;
        if (!field(object, where, key, &value))
            return false;
        if (!value.isDouble())
            return fail(path(where, key), QStringLiteral("a number is expected"));
        *number = value.toInt(-1);
        return true;
    }

    // One of `names`, indexed by its code; null entries name no code.
    template <size_t N> bool choice(const QJsonObject &object, const QString &where, const char *key,
                                    const char *const (&names)[N], const QString &expected, int *code)
    {
        // The comparison is exact, case included, and `code` is written only on a match.
        QJsonValue value;
        if (!field(object, where, key, &value))
            return false;
        // A value that is no string falls through to the same refusal as an unknown word, since
        // `expected` describes both cases.
        if (value.isString())
            for (size_t k = 0; k < N; ++k)
                if (names[k] && value.toString() == QLatin1String(names[k])) {
                    *code = int(k);
                    return true;
                }
        return fail(path(where, key), expected);
    }

    // Relies on IdTypeNames holding "extended" at index 1, the counterpart of idTypeName.
    bool idType(const QJsonObject &object, const QString &where, bool *extended)
    {
        int code = 0;
        if (!choice(object, where, "idType", IdTypeNames, QStringLiteral("\"standard\" or \"extended\" is expected"),
                    &code))
            return false;
        *extended = code == 1;
        return true;
    }

    // Turns a list of channel names into a mask with one bit per channel index: indexes 0 and 2
    // give 1 | 4 = 5. An empty list is valid and gives 0, and a name listed twice sets its bit
    // once. `count` narrows the channels allowed: routes may name any channel, forward targets
    // only those below CanChannelCount.
    bool channelMask(const QJsonObject &object, const QString &where, const char *key, int count, quint8 *mask)
    {
        QJsonValue value;
        if (!field(object, where, key, &value))
            return false;
        const QString at = path(where, key);
        if (!value.isArray())
            return fail(at, QStringLiteral("a list of channel names is expected"));
        *mask = 0;
        const QJsonArray names = value.toArray();
        for (int i = 0; i < names.size(); ++i) {
            const QJsonValue name = names.at(i);
            // Only this refusal carries the position in the list; an unknown name is quoted in its
            // own message and needs none.
            if (!name.isString())
                return fail(at + QStringLiteral("[%1]").arg(i), QStringLiteral("a channel name is expected"));
            const int k = channelIndex(name.toString());
            if (k < 0 || k >= count)
                return fail(at, QStringLiteral("no channel \"%1\" here").arg(name.toString()));
            *mask |= quint8(1u << k);
        }
        return true;
    }

    // Reads one channel, with `k` deciding which rate key, rate table and further fields apply.
    // The checks run in a fixed order and stop at the first refusal.
    bool channel(int k, const QJsonObject &object, const QString &where, ChannelProfile *channel)
    {
        const bool uart = k == UartChannel;
        const char *rateKey = uart ? "baudrate" : "bitrate";
        int rate = 0;
        if (!integer(object, where, rateKey, &rate))
            return false;
        const int *rates = uart ? UartRates : CanRates;
        int code = 0;
        // The position found is the rate code: a bitrate of 125000 stops at 6. A rate not in the
        // table, or the -1 of a number that is no integer, runs to RateCodeCount and is refused
        // below.
        while (code < ChannelSettingsField::RateCodeCount && rates[code] != rate)
            ++code;
        if (code == ChannelSettingsField::RateCodeCount)
            return fail(path(where, rateKey), QStringLiteral("not a rate the hub has"));
        channel->rateCode = quint8(code);
        if (!channelMask(object, where, "routes", ChannelCount, &channel->routeMask))
            return false;
        // A channel never routes to itself.
        if (channel->routeMask & (1u << k))
            return fail(path(where, "routes"), QStringLiteral("a channel does not route to itself"));
        // The UART has no ID type, check mode or interval. Those members keep their defaults, and
        // neither the comparison nor the JSON looks at them.
        if (uart)
            return true;
        if (!idType(object, where, &channel->extended))
            return false;
        int mode = 0;
        // CheckModeNames has no name for code 0, so a channel read from a profile never carries
        // the mode that buildChannelFrames refuses as missing.
        if (!choice(object, where, "checkMode", CheckModeNames,
                    QStringLiteral("\"once\", \"cycle\" or \"none\" is expected"), &mode))
            return false;
        channel->checkMode = quint8(mode);
        int interval = 0;
        if (!integer(object, where, "checkInterval", &interval))
            return false;
        // Both ends pass: 21 is taken and 20 refused. The -1 from integer() ends here too.
        if (interval < MinCheckInterval || interval > MaxCheckInterval)
            return fail(path(where, "checkInterval"),
                        QStringLiteral("%1 to %2 is expected").arg(MinCheckInterval).arg(MaxCheckInterval));
        channel->checkInterval = quint16(interval);
        return true;
    }

    // Reads the ID type before judging the offset, because the upper limit depends on it.
    bool transparent(const QJsonObject &root, TransparentSettingInput *transparent)
    {
        const QString where = QStringLiteral("transparent");
        QJsonObject object;
        // The local `object` hides the method, hence this->. The || chain stops at the first field
        // refused, whose message is then already set.
        if (!this->object(root, QString(), "transparent", &object)
            || !boolean(object, where, "enabled", &transparent->open) || !idType(object, where, &transparent->extended)
            || !integer(object, where, "offset", &transparent->offset))
            return false;
        // An offset of 4 passes for standard IDs but not for extended ones, whose limit is 3.
        if (transparent->offset < 0
            || transparent->offset > (transparent->extended ? MaxExtendedOffset : MaxStandardOffset))
            return fail(path(where, "offset"),
                        QStringLiteral("0 to %1 (standard) or 0 to %2 (extended) is expected")
                            .arg(MaxStandardOffset)
                            .arg(MaxExtendedOffset));
        return true;
    }
};

} // namespace

// Compares only what a profile can express, so UART members that have no meaning cannot make two
// profiles differ.
bool HubProfile::operator==(const HubProfile &o) const
{
    for (int k = 0; k < ChannelCount; ++k) {
        const auto &a = channels[size_t(k)];
        const auto &b = o.channels[size_t(k)];
        // A channel given in one profile and left out of the other is a difference, even if its
        // values are all defaults.
        if (a.has_value() != b.has_value())
            return false;
        // Both sides have a value or neither has, so testing `a` is enough before reading `b`.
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

// The reverse of channelMask: a mask of 5 gives the names of channels 0 and 2. Names come out in
// bit order, whatever order a file had them in, and bits from `count` up are left out.
QJsonArray channelNamesJson(quint8 mask, int count)
{
    QJsonArray names;
    for (int bit = 0; bit < count; ++bit)
        if (mask & (1u << bit))
            names.append(QLatin1String(ChannelNames[bit]));
    return names;
}

// Takes names separated by commas, with blanks around them allowed. An empty text gives a mask of
// 0, which differs from the nullopt of a name that is unknown or no CAN channel.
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
        // A code without a name, 0 or one past the table, is written as null rather than read out
        // of bounds. parseProfile refuses such a null, as it does the rate 0 that channelRate
        // gives for an unknown code.
        const char *mode = c.checkMode < std::size(CheckModeNames) ? CheckModeNames[c.checkMode] : nullptr;
        channel.insert(QStringLiteral("checkMode"), mode ? QJsonValue(QLatin1String(mode)) : QJsonValue());
        channel.insert(QStringLiteral("checkInterval"), c.checkInterval);
    }
    return channel;
}

// Returns 0 for a code outside the tables; no entry is 0, so the result cannot be mistaken for a
// rate.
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
        // A channel without a value is left out altogether, and reading the text back leaves it
        // without one again.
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

// On refusal returns nullopt and writes the reason to `error`, which must point to a string; on
// success `error` is left untouched. The checks go from the outside in, so a foreign JSON file is
// told its format is wrong rather than that some field is missing.
std::optional<HubProfile> parseProfile(const QByteArray &json, QString *error)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        *error = QStringLiteral("not JSON at offset %1: %2").arg(parseError.offset).arg(parseError.errorString());
        return std::nullopt;
    }
    if (!document.isObject()) {
        *error = QStringLiteral("a JSON object is expected");
        return std::nullopt;
    }
    const QJsonObject root = document.object();
    if (root.value(QStringLiteral("format")).toString() != FormatName) {
        *error = QStringLiteral("format: \"%1\" is expected").arg(FormatName);
        return std::nullopt;
    }
    // A version that is absent or no integer reads as 0 and is compared like any other number.
    if (root.value(QStringLiteral("version")).toInt() != ProfileVersion) {
        *error = QStringLiteral("version: %1 is expected").arg(ProfileVersion);
        return std::nullopt;
    }
    ProfileReader reader;
    HubProfile profile;
    // The partly filled profile is dropped here, so callers only ever get a complete one.
    if (!reader.read(root, &profile)) {
        *error = reader.error;
        return std::nullopt;
    }
    return profile;
}

// Prepares the input of HubSession::saveChannels. A channel without a value keeps the defaults of
// ChannelSaveInput.
ChannelSaveInput channelSaveInput(const HubProfile &profile)
{
    ChannelSaveInput input;
    for (int k = 0; k < ChannelCount; ++k) {
        const std::optional<ChannelProfile> &c = profile.channels[size_t(k)];
        if (!c)
            continue;
        input.rateCodes[size_t(k)] = c->rateCode;
        input.routeMasks[size_t(k)] = c->routeMask;
        // buildChannelFrames writes zeros for the UART's frame mode and interval itself, so rate
        // and routes are all it needs.
        if (k == UartChannel)
            continue;
        input.frameTypes[size_t(k)] = c->extended ? IdChoice::Extended : IdChoice::Standard;
        input.checkModes[size_t(k)] = c->checkMode;
        input.checkIntervals[size_t(k)] = c->checkInterval;
    }
    return input;
}

// Takes apart the frame mode byte that buildChannelFrames puts together from ExtendedIdBit and the
// check mode. The values are taken as the hub reports them, without the range checks ProfileReader
// makes, so a reported check mode may have no name in a profile.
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
