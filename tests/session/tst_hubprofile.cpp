/*
 * Checks the text form of a hub profile in both directions: texts parseProfile must accept have to
 * give the expected struct and survive another write and read, and texts it must refuse have to
 * give an exact error message. Most rows start from one base text in which edited() changes a
 * single place, so a row differs from a known good profile by what its name says. The same profile
 * exists as text and as a struct, and the two have to be changed together or the accepting rows
 * fail.
 */
#include "session/hubprofile.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

// QTest keeps table cells as QVariants, so a column of this type needs the metatype.
Q_DECLARE_METATYPE(HubProfile)

namespace {

// Every section and field, each with a value other than its type's default,
// so that a field read as its default shows.
const char *const BaseText = R"({
  "format": "canhub-profile", "version": 1,
  "channels": {
    "can0": {"bitrate": 125000, "routes": ["can1", "uart"], "idType": "extended", "checkMode": "once",
             "checkInterval": 100},
    "can3": {"bitrate": 5000, "routes": [], "idType": "standard", "checkMode": "none", "checkInterval": 65534},
    "uart": {"baudrate": 115200, "routes": ["can0"]}
  },
  "transparent": {"enabled": true, "idType": "standard", "offset": 2},
  "forwardTargets": ["can0", "can3"]
})";

// The profile BaseText describes. Channels that the text leaves out keep their default, so the
// base rows also show that a profile need not list all channels.
HubProfile baseProfile()
{
    HubProfile p;
    // In a route mask bit k stands for CAN channel k and bit 5 for the UART: "can1" and "uart"
    // give 0x02 + 0x20 = 0x22. The 1 after the ID type is "once".
    p.channels[0] = ChannelProfile{6, 0x22, true, 1, 100};
    // Rate code 0 is a real rate, 5000, not a missing one. 65534 is the longest interval the
    // reader takes.
    p.channels[3] = ChannelProfile{0, 0x00, false, 3, 65534};
    // The UART's section has just a rate and routes, so the ID type and check fields stay at false
    // and zero.
    p.channels[UartChannel] = ChannelProfile{5, 0x01, false, 0, 0};
    p.transparent = {true, false, 2};
    // Bits 0 and 3, for can0 and can3.
    p.forwardTargets = 0x09;
    return p;
}

// The base text with the field at `path` (dotted) set to the JSON `value`,
// or removed for an empty one; with an empty path, `value` is the whole
// text, and empty the base text itself.
QByteArray edited(const QString &path, const QByteArray &value)
{
    // A whole text is passed on as it stands, which allows what an edit of the base object cannot
    // give, such as a list at the top level or a number spelled 125000.0.
    if (path.isEmpty())
        return value.isEmpty() ? QByteArray(BaseText) : value;
    struct Edit
    {
        // Goes one key deeper with each call. QJsonObject is a value, so changing a child leaves
        // its parent as it was, and each level has to insert the changed child again. For
        // channels.can0.bitrate the third call sets the rate, the second puts can0 back into
        // channels, and the first puts channels back into the document.
        static QJsonObject apply(QJsonObject object, const QStringList &keys, const QJsonValue &value)
        {
            const QString &key = keys.first();
            // A step that is not there reads as an empty object and is then inserted, so a
            // misspelled section in a path adds a new section instead of failing.
            if (keys.size() > 1)
                object.insert(key, apply(object.value(key).toObject(), keys.mid(1), value));
            else if (value.isUndefined())
                object.remove(key);
            else
                object.insert(key, value);
            return object;
        }
    };
    // The brackets let a bare value such as 5 or "can1" be parsed as the one element of a list.
    // Text that is not JSON gives an empty list, whose element 0 is Undefined.
    const QJsonValue replacement =
        value.isEmpty() ? QJsonValue(QJsonValue::Undefined) : QJsonDocument::fromJson("[" + value + "]").array().at(0);
    // Undefined means removal to apply(), so without this stop a typing error in a row would
    // quietly test a missing field. A JSON null is a value of its own and passes.
    if (!value.isEmpty() && replacement.isUndefined())
        qFatal("not JSON: %s", value.constData());
    const QJsonObject base = QJsonDocument::fromJson(BaseText).object();
    return QJsonDocument(Edit::apply(base, path.split(QLatin1Char('.')), replacement)).toJson();
}

} // namespace

// Profiles are read strictly: every field there with its own JSON type, or
// an error naming the field's path; what profileJson writes reads back.
class HubProfileTest : public QObject
{
    Q_OBJECT

private slots:
    // QTest calls the function ending in _data first, then runs the test of the same name once for
    // each row it added.
    void accepted_readsAndWritesBack_data();
    void accepted_readsAndWritesBack();
    void refused_namesThePath_data();
    void refused_namesThePath();
};

void HubProfileTest::accepted_readsAndWritesBack_data()
{
    // The names here must match those given to QFETCH, and each row must stream its values in this
    // order and with exactly these types.
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<HubProfile>("expected");

    const HubProfile base = baseProfile();
    QTest::newRow("every field") << QString() << QByteArray() << base;
    QTest::newRow("written by profileJson") << QString() << profileJson(base) << base;
    // Edited as text: the base text read and written again would spell them as integers.
    QTest::newRow("an integer written as a fraction") << QString() << QByteArray(BaseText).replace("125000", "125000.0") << base;
    // The search text must match the spelling in BaseText, down to the space after the colon.
    QTest::newRow("the version as a fraction") << QString() << QByteArray(BaseText).replace("\"version\": 1", "\"version\": 1.0") << base;
    // An unknown field inside a channel is passed over, while an unknown channel name is refused
    // in the other table.
    QTest::newRow("a field not read") << "channels.can0.comment" << QByteArray("\"line 3\"") << base;

    // An empty section is accepted and leaves all channels at their default; a section that is not
    // there at all is an error.
    HubProfile none = base;
    none.channels = {};
    QTest::newRow("no channels") << "channels" << QByteArray("{}") << none;
    HubProfile extended = base;
    extended.transparent.extended = true;
    QTest::newRow("transparent extended") << "transparent.idType" << QByteArray("\"extended\"") << extended;
    // Switching transparent mode off must not lose the ID type and offset given beside it.
    HubProfile off = base;
    off.transparent.open = false;
    QTest::newRow("transparent off") << "transparent.enabled" << QByteArray("false") << off;

    HubProfile empty;
    QTest::newRow("an empty profile as written") << QString() << profileJson(empty) << empty;
    HubProfile full;
    // All six route bits less the channel's own, since a route to itself is refused: for k = 2,
    // 0x3f without 0x04 is 0x3b. 21 is the shortest interval allowed.
    for (int k = 0; k < ChannelCount; ++k)
        full.channels[size_t(k)] = ChannelProfile{8, quint8(0x3f & ~(1u << k)), true, 2, 21};
    // 3 is the largest offset for extended IDs.
    full.transparent = {true, true, 3};
    // The five CAN channels; the UART's bit 0x20 would be refused as a forward target.
    full.forwardTargets = 0x1f;
    QTest::newRow("a full profile as written") << QString() << profileJson(full) << full;
}

// Reads the text, writes the result and reads that again. The second comparison is what finds a
// field profileJson leaves out or spells in a way the reader does not take.
void HubProfileTest::accepted_readsAndWritesBack()
{
    QFETCH(QString, path);
    QFETCH(QByteArray, value);
    QFETCH(HubProfile, expected);
    QVERIFY(value != BaseText); // an edit as text that found nothing to edit

    QString error;
    const std::optional<HubProfile> profile = parseProfile(edited(path, value), &error);
    // A failed check returns from the function, so the profile is dereferenced below only when
    // there is one.
    QVERIFY2(profile, qPrintable(error));
    QVERIFY2(*profile == expected, profileJson(*profile).constData());
    const std::optional<HubProfile> again = parseProfile(profileJson(*profile), &error);
    QVERIFY2(again, qPrintable(error));
    QVERIFY2(*again == expected, profileJson(*again).constData());
}

// The expected texts are complete messages. A row breaks one thing as a rule, because the reader
// reports one error and the text would otherwise depend on the order of its checks.
void HubProfileTest::refused_namesThePath_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("value"); // empty: the field removed
    QTest::addColumn<QString>("error");

    // The whole document.
    QTest::newRow("a list") << "" << QByteArray("[1, 2]") << "a JSON object is expected";
    // A missing format is reported like a wrong one, not as "missing" like the sections and fields
    // below.
    QTest::newRow("format missing") << "format" << QByteArray() << "format: \"canhub-profile\" is expected";
    QTest::newRow("version a string") << "version" << QByteArray("\"1\"") << "version: 1 is expected";

    // Sections.
    QTest::newRow("channels missing") << "channels" << QByteArray() << "channels: missing";
    QTest::newRow("channels a list") << "channels" << QByteArray("[1, 2]") << "channels: an object is expected";
    // A null is a value that is there, so the error is about its type and not about a missing
    // section.
    QTest::newRow("channels null") << "channels" << QByteArray("null") << "channels: an object is expected";
    QTest::newRow("a channel a string") << "channels.can0" << QByteArray("\"can1\"") << "channels.can0: an object is expected";
    QTest::newRow("transparent missing") << "transparent" << QByteArray() << "transparent: missing";
    QTest::newRow("transparent a boolean") << "transparent" << QByteArray("false") << "transparent: an object is expected";
    // All three fields are missing here, so this row also fixes that enabled is looked for first.
    QTest::newRow("transparent empty") << "transparent" << QByteArray("{}") << "transparent.enabled: missing";
    QTest::newRow("forwardTargets missing") << "forwardTargets" << QByteArray() << "forwardTargets: missing";

    // Fields of the wrong type.
    QTest::newRow("enabled a string") << "transparent.enabled" << QByteArray("\"true\"") << "transparent.enabled: a boolean is expected";
    // Numbers do not count as booleans, not even 1.
    QTest::newRow("enabled a number") << "transparent.enabled" << QByteArray("1") << "transparent.enabled: a boolean is expected";
    QTest::newRow("enabled null") << "transparent.enabled" << QByteArray("null") << "transparent.enabled: a boolean is expected";
    QTest::newRow("offset a string") << "transparent.offset" << QByteArray("\"2\"") << "transparent.offset: a number is expected";
    QTest::newRow("transparent idType a boolean") << "transparent.idType" << QByteArray("true") << "transparent.idType: \"standard\" or \"extended\" is expected";
    QTest::newRow("bitrate a string") << "channels.can0.bitrate" << QByteArray("\"125000\"") << "channels.can0.bitrate: a number is expected";
    QTest::newRow("baudrate a boolean") << "channels.uart.baudrate" << QByteArray("true") << "channels.uart.baudrate: a number is expected";
    QTest::newRow("routes a string") << "channels.can0.routes" << QByteArray("\"can1\"") << "channels.can0.routes: a list of channel names is expected";
    // List positions in a path count from 0, so the second element is routes[1].
    QTest::newRow("a route a number") << "channels.can0.routes" << QByteArray("[\"can1\", 5]") << "channels.can0.routes[1]: a channel name is expected";
    QTest::newRow("channel idType a number") << "channels.can3.idType" << QByteArray("1") << "channels.can3.idType: \"standard\" or \"extended\" is expected";
    QTest::newRow("checkMode a number") << "channels.can0.checkMode" << QByteArray("1") << "channels.can0.checkMode: \"once\", \"cycle\" or \"none\" is expected";
    QTest::newRow("checkMode null") << "channels.can0.checkMode" << QByteArray("null") << "channels.can0.checkMode: \"once\", \"cycle\" or \"none\" is expected";
    // The interval is checked although can3's check mode is "none".
    QTest::newRow("checkInterval a string") << "channels.can3.checkInterval" << QByteArray("\"100\"") << "channels.can3.checkInterval: a number is expected";
    QTest::newRow("forwardTargets an object") << "forwardTargets" << QByteArray("{\"can0\": true}") << "forwardTargets: a list of channel names is expected";
    QTest::newRow("a forward target a boolean") << "forwardTargets" << QByteArray("[true]") << "forwardTargets[0]: a channel name is expected";

    // Fields missing.
    QTest::newRow("enabled missing") << "transparent.enabled" << QByteArray() << "transparent.enabled: missing";
    QTest::newRow("transparent idType missing") << "transparent.idType" << QByteArray() << "transparent.idType: missing";
    QTest::newRow("offset missing") << "transparent.offset" << QByteArray() << "transparent.offset: missing";
    QTest::newRow("bitrate missing") << "channels.can0.bitrate" << QByteArray() << "channels.can0.bitrate: missing";
    QTest::newRow("baudrate missing") << "channels.uart.baudrate" << QByteArray() << "channels.uart.baudrate: missing";
    // A channel without routes has to say so with an empty list, as can3 does in the base text.
    QTest::newRow("routes missing") << "channels.uart.routes" << QByteArray() << "channels.uart.routes: missing";
    QTest::newRow("channel idType missing") << "channels.can0.idType" << QByteArray() << "channels.can0.idType: missing";
    QTest::newRow("checkMode missing") << "channels.can3.checkMode" << QByteArray() << "channels.can3.checkMode: missing";
    QTest::newRow("checkInterval missing") << "channels.can0.checkInterval" << QByteArray() << "channels.can0.checkInterval: missing";

    // Values the hub does not take.
    QTest::newRow("no such rate") << "channels.can0.bitrate" << QByteArray("115200") << "channels.can0.bitrate: not a rate the hub has";
    // A fraction must not be cut off to reach a rate that exists.
    QTest::newRow("a rate with a fraction") << "channels.uart.baudrate" << QByteArray("115200.5") << "channels.uart.baudrate: not a rate the hub has";
    // This row and the next lie one step outside the range; its ends, 21 and 65534, are in the
    // accepting table.
    QTest::newRow("interval too short") << "channels.can0.checkInterval" << QByteArray("20") << "channels.can0.checkInterval: 21 to 65534 is expected";
    QTest::newRow("interval too long") << "channels.can0.checkInterval" << QByteArray("65535") << "channels.can0.checkInterval: 21 to 65534 is expected";
    // The limit depends on the ID type: 4 is fine for standard IDs but too large for extended
    // ones. Two fields have to change together, so the whole section is replaced.
    QTest::newRow("offset too large for extended IDs") << "transparent" << QByteArray(R"({"enabled": true, "idType": "extended", "offset": 4})") << "transparent.offset: 0 to 5 (standard) or 0 to 3 (extended) is expected";
    QTest::newRow("offset negative") << "transparent.offset" << QByteArray("-1") << "transparent.offset: 0 to 5 (standard) or 0 to 3 (extended) is expected";
    // The empty object lacks all its fields too, but the name is what must be reported.
    QTest::newRow("no such channel") << "channels.hub" << QByteArray("{}") << "channels: no channel \"hub\"";
    QTest::newRow("a route to itself") << "channels.can0.routes" << QByteArray("[\"can0\"]") << "channels.can0.routes: a channel does not route to itself";
    // The UART is a valid name among routes, though not among forward targets.
    QTest::newRow("the UART as a forward target") << "forwardTargets" << QByteArray("[\"uart\"]") << "forwardTargets: no channel \"uart\" here";
}

void HubProfileTest::refused_namesThePath()
{
    QFETCH(QString, path);
    QFETCH(QByteArray, value);
    QFETCH(QString, error);

    QString given;
    const std::optional<HubProfile> profile = parseProfile(edited(path, value), &given);
    // The message may be built even when the check holds and there is no profile, so value_or
    // supplies one to print where value() would throw.
    QVERIFY2(!profile, profileJson(profile.value_or(HubProfile())).constData());
    QCOMPARE(given, error);
}

QTEST_GUILESS_MAIN(HubProfileTest)
#include "tst_hubprofile.moc"
