/*
 * Declares the command line options that shape a simulated hub and carries their values over to
 * it. addSimOptions() has to run before the parser processes the arguments and applySimOptions()
 * after, since the second reads by name what the first declared. Values are checked in turn, and
 * the first bad one ends the call with its message in *error. By then the hub may already have the
 * settings checked earlier, so after a false result it is not fully set up.
 */
#include "sim/simoptions.h"

#include "sim/simulatedhub.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <algorithm>
#include <iterator>

namespace {

// Both functions below use these constants, because a value asked for under a name that was never
// declared comes back empty.
const QString FirmwareOption = QStringLiteral("firmware-version");
const QString BusStateOption = QStringLiteral("bus-state");
const QString RateOption = QStringLiteral("rate");
const QString CountOption = QStringLiteral("count");
const QString ExtendedOption = QStringLiteral("extended");
const QString RemoteOption = QStringLiteral("remote");
const QString DataLengthOption = QStringLiteral("data-length");
const QString ChannelOption = QStringLiteral("source-channel");
const QString SplitOption = QStringLiteral("split");
const QString SplitGapOption = QStringLiteral("split-gap");
const QString DelayOption = QStringLiteral("delay");
const QString NegativeEchoOption = QStringLiteral("negative-echo");
const QString NoRepliesOption = QStringLiteral("no-replies");
const QString GarbageOption = QStringLiteral("garbage");
const QString TrafficOption = QStringLiteral("traffic");

struct TrafficKindName
{
    const char *name;
    SimulatedHub::Traffic::Kind kind;
};
// A new kind needs a row here, and its name added by hand to the help text of --traffic and to the
// error message in applySimOptions().
constexpr TrafficKindName TrafficKinds[] = {
    {"numbered", SimulatedHub::Traffic::Kind::Numbered},
    {"engine", SimulatedHub::Traffic::Kind::Engine},
};

// Reads an integer option within [low, high]; false with *error set otherwise.
bool readInt(const QCommandLineParser &parser, const QString &name, int low, int high, int *out, QString *error)
{
    bool ok = false;
    // toInt() gives 0 for text it cannot read, such as "abc" or "1.5", and 0 lies within the
    // ranges used below, so ok is tested as well. *out keeps its old value on failure.
    const int v = parser.value(name).toInt(&ok);
    // The typed text is put in last, since a later arg() would fill a %1 found in it. With --split
    // 65 the message ends in: from 0 to 64, not "65".
    if (!ok || v < low || v > high) {
        *error = QStringLiteral("--%1 wants a whole number from %2 to %3, not \"%4\"")
                     .arg(name)
                     .arg(low)
                     .arg(high)
                     .arg(parser.value(name));
        return false;
    }
    *out = v;
    return true;
}

} // namespace

void addSimOptions(QCommandLineParser &parser, const QString &defaultRate)
{
    // Every option that takes a value has a default here except --garbage, so applySimOptions()
    // can read the others without asking whether they were given. The rate's default comes from
    // the caller and appears in its help text too: the demo passes 0.5, a frame every two seconds,
    // and canhub-sim 0, no traffic.
    parser.addOptions({
        {FirmwareOption, QCoreApplication::translate("SimOptions", "Version text of the 0xC2 reply (default V1.0)."),
         QStringLiteral("text"), QStringLiteral("V1.0")},
        {BusStateOption,
         QCoreApplication::translate("SimOptions",
                                     "Bus state in every 0x32 reply: 0 check, 1 normal, 2 shorted, "
                                     "3 reversed, 4 not connected (default 1)."),
         QStringLiteral("state"), QString::number(SimulatedHub::NormalBusState)},
        {RateOption,
         QCoreApplication::translate("SimOptions", "CAN frames of the hub's own, per second; 0: none (default %1).")
             .arg(defaultRate),
         QStringLiteral("fps"), defaultRate},
        {CountOption,
         QCoreApplication::translate("SimOptions", "Stop the traffic after this many frames; 0: never (default 0)."),
         QStringLiteral("n"), QStringLiteral("0")},
        {TrafficOption,
         QCoreApplication::translate("SimOptions",
                                     "Kind of traffic: numbered (IDs and data count up) or engine (a vehicle's "
                                     "frames as docs/demo.dbc reads them; ignores --extended, --remote and "
                                     "--data-length) (default numbered)."),
         QStringLiteral("kind"), QStringLiteral("numbered")},
        {ExtendedOption, QCoreApplication::translate("SimOptions", "Traffic with extended IDs (default standard).")},
        {RemoteOption, QCoreApplication::translate("SimOptions", "Traffic of remote frames (default data frames).")},
        {DataLengthOption,
         QCoreApplication::translate("SimOptions", "Data bytes per traffic data frame, 0 to 8 (default 8)."),
         QStringLiteral("n"), QStringLiteral("8")},
        {ChannelOption,
         QCoreApplication::translate("SimOptions",
                                     "Channel the traffic comes in on, byte 6 of its 0x41 frames (default 0)."),
         QStringLiteral("channel"), QStringLiteral("0")},
        {SplitOption,
         QCoreApplication::translate("SimOptions", "Fault: send each reply in this many pieces (default 0: whole)."),
         QStringLiteral("pieces"), QStringLiteral("0")},
        {SplitGapOption,
         QCoreApplication::translate("SimOptions", "Gap between the pieces of a split reply (default 30)."),
         QStringLiteral("ms"), QStringLiteral("30")},
        {DelayOption, QCoreApplication::translate("SimOptions", "Fault: wait this long before each reply (default 0)."),
         QStringLiteral("ms"), QStringLiteral("0")},
        {NegativeEchoOption,
         QCoreApplication::translate("SimOptions",
                                     "Fault: echoes of 0x31, 0x51 and 0xD1 carry one settings byte "
                                     "changed (the last payload byte).")},
        {NoRepliesOption, QCoreApplication::translate("SimOptions", "Fault: take every command but answer none.")},
        {GarbageOption,
         QCoreApplication::translate("SimOptions", "Fault: send these bytes after every frame, e.g. 00137f."),
         QStringLiteral("hex")},
    });
}

bool applySimOptions(const QCommandLineParser &parser, SimulatedHub &hub, QString *error)
{
    hub.setVersionText(parser.value(FirmwareOption).toUtf8());

    int busState = 0;
    if (!readInt(parser, BusStateOption, 0, 255, &busState, error))
        return false;
    // One state for all channels. Any value that fits a byte is taken, not just the 0 to 4 of the
    // help text.
    for (int k = 0; k < ChannelCount; ++k)
        hub.setBusState(k, quint8(busState));

    SimulatedHub::Faults faults;
    // The chain stops at the first value refused, so a later one cannot replace its message. Gaps
    // may last up to a minute, delays up to ten.
    if (!readInt(parser, SplitOption, 0, 64, &faults.splitPieces, error)
        || !readInt(parser, SplitGapOption, 0, 60000, &faults.splitGapMs, error)
        || !readInt(parser, DelayOption, 0, 600000, &faults.replyDelayMs, error))
        return false;
    faults.negativeEcho = parser.isSet(NegativeEchoOption);
    faults.noReplies = parser.isSet(NoRepliesOption);
    // fromHex() passes over characters that are not hex digits: "00137f" and "00 13 7f" both give
    // three bytes, and a text without any digit gives none.
    faults.garbage = QByteArray::fromHex(parser.value(GarbageOption).toLatin1());
    // An option that was not given also leaves the array empty, but that is no error, hence
    // isSet().
    if (parser.isSet(GarbageOption) && faults.garbage.isEmpty()) {
        *error = QStringLiteral("--garbage wants hex bytes, e.g. 00137f");
        return false;
    }
    hub.setFaults(faults);

    SimulatedHub::Traffic traffic;
    bool ok = false;
    traffic.framesPerSecond = parser.value(RateOption).toDouble(&ok);
    if (!ok || traffic.framesPerSecond < 0 || traffic.framesPerSecond > 1e6) {
        *error = QStringLiteral("--rate wants frames per second from 0 to 1000000, not \"%1\"")
                     .arg(parser.value(RateOption));
        return false;
    }
    int channel = 0;
    if (!readInt(parser, CountOption, 0, 1 << 30, &traffic.count, error)
        || !readInt(parser, DataLengthOption, 0, 8, &traffic.dataLength, error)
        || !readInt(parser, ChannelOption, 0, 255, &channel, error))
        return false;
    traffic.channel = quint8(channel);
    // Set for either kind, though engineTrafficFrame() takes nothing but the frame number.
    traffic.extended = parser.isSet(ExtendedOption);
    traffic.remote = parser.isSet(RemoteOption);
    const QString kind = parser.value(TrafficOption);
    // The whole name has to match, in lower case as in the table: "Engine" is refused.
    const auto named = std::find_if(std::begin(TrafficKinds), std::end(TrafficKinds),
                                    [&kind](const TrafficKindName &k) { return kind == QLatin1String(k.name); });
    if (named == std::end(TrafficKinds)) {
        *error = QStringLiteral("--traffic wants numbered or engine, not \"%1\"").arg(kind);
        return false;
    }
    traffic.kind = named->kind;
    hub.setTraffic(traffic);
    return true;
}
