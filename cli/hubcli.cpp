/*
 * Runs the canhub-cli commands: open() takes the serial port, and a command then drives the
 * session, a capture or a replay and ends with an exit code. Such a command connects lambdas that
 * set local flags, sends its request and sits in waitUntil(), which runs the event loop until the
 * flag is set, the time is up, the port is lost or an interrupt came. convert() differs: it works
 * on files alone and needs no port. Results go to standard output, messages to standard error.
 */
#include "cli/hubcli.h"

#include "cli/candumptext.h"
#ifdef CANHUB_SLCAN_BRIDGE
#include "cli/slcanbridge.h"
#endif
#include "logformats/candump.h"
#include "logformats/logconvert.h"
#include "protocol/channelnames.h"
#include "session/sendpacing.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QSerialPort>
#include <QSerialPortInfo>
#include <QTimer>

#include <atomic>
#include <csignal>

namespace {

// Set by the signal handler and read by the waits, and nothing clears it: after one Ctrl-C each
// later wait returns at once, unless what it waits for is already there.
std::atomic<bool> interruptFlag{false};

extern "C" void onInterrupt(int)
{
    interruptFlag = true;
}

constexpr int PollMs = 20; // how often a wait looks at Ctrl-C

constexpr int BitsPerByte = 10;    // start bit, 8 data bits, stop bit
constexpr int DrainMarginMs = 100; // milliseconds a driver may take beyond the line's time

// What query takes: the channels, then the transparent settings.
constexpr int TransparentQuery = ChannelCount;

QLatin1String queryName(int k)
{
    return QLatin1String(k == TransparentQuery ? "transparent" : InterfaceNames[k]);
}

// A line passed over, or the damage at which a binary log's reading ended.
void sayUnreadable(QTextStream &err, const QString &path, const LogFormat &format, int lineNumber,
                   const QByteArray &text)
{
    if (format.binary)
        err << "canhub-cli: " << path << ": " << text << "; the rest of it unread" << Qt::endl;
    else
        err << "canhub-cli: " << path << ':' << lineNumber << ": not a " << format.name
            << " log line, skipped: " << text << Qt::endl;
}

// The channel as a profile holds it, named, with its bus state.
QJsonObject channelJson(const ChannelReport &r)
{
    const int k = r.channelNo;
    QJsonObject o = channelProfileJson(k, channelProfile(r));
    // The number comes out of the hub's answer: one at or above ChannelCount is named "?", since
    // queryName() would call ChannelCount itself transparent and index the names with anything
    // larger.
    o.insert(QStringLiteral("channel"), k < ChannelCount ? queryName(k) : QLatin1String("?"));
    o.insert(QStringLiteral("busState"), r.busState);
    return o;
}

QJsonObject transparentJson(const TransparentReport &r)
{
    QJsonObject o;
    o.insert(QStringLiteral("channel"), QStringLiteral("transparent"));
    o.insert(QStringLiteral("enabled"), r.on);
    o.insert(QStringLiteral("idType"), r.extended ? QStringLiteral("extended") : QStringLiteral("standard"));
    o.insert(QStringLiteral("offset"), r.offset);
    return o;
}

int queryIndex(const QString &name)
{
    for (int k = 0; k <= TransparentQuery; ++k)
        if (name == queryName(k))
            return k;
    return -1;
}

QueryRequest queryRequest(int k)
{
    return {k == TransparentQuery, quint8(k == TransparentQuery ? 0 : k), queryName(k)};
}

} // namespace

void setUtf8(QTextStream &stream)
{
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
    // Qt 5 streams write in the locale's encoding unless told otherwise, which could garble the
    // Chinese messages; Qt 6 streams use UTF-8 by default.
    stream.setCodec("UTF-8");
#else
    Q_UNUSED(stream);
#endif
}

bool isQueryTarget(const QString &name)
{
    return queryIndex(name) >= 0;
}

void catchInterrupts()
{
    // The default action of these signals would kill the process in mid-wait. Caught, they end the
    // wait, and the command still gets to close a recording or remove its link. Windows has no
    // SIGHUP, hence the guard.
    std::signal(SIGINT, onInterrupt);
    std::signal(SIGTERM, onInterrupt);
#ifdef SIGHUP
    std::signal(SIGHUP, onInterrupt);
#endif
}

bool interrupted()
{
    return interruptFlag;
}

HubCli::HubCli(const CliOptions &options)
    : options(options)
    , capture(session, Capture::Trace::NotKept)
    , out(stdout)
    , err(stderr)
{
    setUtf8(out);
    setUtf8(err);
    QObject::connect(&session.reader(), &PortReader::lost, [this] { portGone = true; });
}

ExitCode HubCli::open()
{
    QString port = options.port;
    if (port.isEmpty()) {
        const QList<QSerialPortInfo> ports = QSerialPortInfo::availablePorts();
        // Without --port a sole listed port is taken as the hub's; with none or several the names
        // are said and nothing is opened, as a guess could open some other device.
        if (ports.size() != 1) {
            QStringList names;
            for (const QSerialPortInfo &info : ports)
                names << info.portName();
            err << "canhub-cli: name the hub's port with --port"
                << (names.isEmpty() ? QStringLiteral(" (the system lists none)")
                                    : QStringLiteral(" (the system lists %1)").arg(names.join(QStringLiteral(", "))))
                << Qt::endl;
            return BadArguments;
        }
        port = ports.first().portName();
    }
    if (const std::optional<OpenFailure> failure = session.openPort({port, options.baud, QSerialPort::OneStop})) {
        err << "canhub-cli: " << failure->reason << Qt::endl;
        return PortFailed;
    }
    portName = port;
    return Done;
}

ExitCode HubCli::portVanishedExit()
{
    err << "canhub-cli: the port " << portName << " has gone" << Qt::endl;
    return PortFailed;
}

// Sleeps between events; the tick wakes it to look at the clock and Ctrl-C.
bool HubCli::waitUntil(const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    QTimer tick;
    tick.start(PollMs);
    // done() is asked first, so a condition already met gives true even when the port has gone or
    // the time is up. A timeoutMs of 0 or less means no limit, and a limit may be noticed about 20
    // ms late, at the next tick.
    while (!done()) {
        if (interrupted() || portGone || (timeoutMs > 0 && clock.elapsed() >= timeoutMs))
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

ExitCode HubCli::noAnswer(const QString &request)
{
    if (portGone)
        return portVanishedExit();
    err << "canhub-cli: " << QStringLiteral("集线器%1秒内没有应答：").arg(options.timeoutMs / 1000.0) << request
        << Qt::endl;
    return NoAnswer;
}

ExitCode HubCli::version()
{
    QString version;
    bool read = false;
    const auto connection = QObject::connect(&session, &HubSession::firmwareVersionRead, [&](const QString &text) {
        version = text;
        read = true;
    });
    session.requestVersion();
    const bool answered = waitUntil([&read] { return read; }, options.timeoutMs);
    // The lambda refers to this method's locals while the session lives on, so the connection has
    // to be cut on both ways out, before the answer is judged.
    QObject::disconnect(connection);
    if (!answered)
        return noAnswer(QStringLiteral("固件版本"));
    out << version << Qt::endl;
    return Done;
}

// Returns the hub's text lines together with the parsed report, which is what ends the wait.
// Nothing comes back on a timeout, a lost port or an interrupt, and lines gathered by then are
// dropped.
std::optional<HubCli::QueryAnswer> HubCli::ask(const QueryRequest &request)
{
    QueryAnswer answer;
    bool answered = false;
    // Ties the three connections to this call: it is destroyed on either return, before the locals
    // the lambdas refer to, because it is declared after them.
    QObject context;
    QObject::connect(&session, &HubSession::statusLine, &context, [&](const QString &line) {
        // Only lines that come while the reply is pending are kept, and their line ends go, as
        // query() adds its own.
        if (session.state().queryReplyPending)
            answer.lines << QString(line).remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
    });
    QObject::connect(&session, &HubSession::channelSettingsRead, &context, [&](const ChannelReport &report) {
        answer.channel = report;
        answered = true;
    });
    QObject::connect(&session, &HubSession::transparentSettingsRead, &context, [&](const TransparentReport &report) {
        answer.transparent = report;
        answered = true;
    });
    session.requestQuery(request);
    if (!waitUntil([&answered] { return answered; }, options.timeoutMs))
        return std::nullopt;
    return answer;
}

ExitCode HubCli::query(const QStringList &targets)
{
    QList<int> asked;
    // Every name is checked before the first request, so a wrong one anywhere in the list leaves
    // the hub unasked.
    for (const QString &target : targets) {
        const int k = queryIndex(target);
        if (k < 0) {
            err << "canhub-cli: no channel " << target << " (can0 to can4, uart, transparent)" << Qt::endl;
            return BadArguments;
        }
        asked << k;
    }
    for (const int k : qAsConst(asked)) {
        const std::optional<QueryAnswer> answer = ask(queryRequest(k));
        if (!answer)
            return noAnswer(QStringLiteral("查询配置（%1）").arg(queryName(k)));
        if (options.json) {
            // ask() returns an answer only after one of the two reports came, so with no channel
            // the transparent one is there.
            const QJsonObject object =
                answer->channel ? channelJson(*answer->channel) : transparentJson(*answer->transparent);
            out << QJsonDocument(object).toJson(QJsonDocument::Compact) << Qt::endl;
        } else {
            for (const QString &line : answer->lines)
                if (!line.isEmpty())
                    out << line << '\n';
            out.flush();
        }
    }
    return Done;
}

ExitCode HubCli::exportProfile(const QString &path)
{
    HubProfile profile;
    for (int k = 0; k <= TransparentQuery; ++k) {
        const std::optional<QueryAnswer> answer = ask(queryRequest(k));
        if (!answer)
            return noAnswer(QStringLiteral("查询配置（%1）").arg(queryName(k)));
        if (answer->transparent) {
            profile.transparent = {answer->transparent->on, answer->transparent->extended, answer->transparent->offset};
            continue;
        }
        const ChannelProfile channel = channelProfile(*answer->channel);
        // A CAN channel that was never given a check mode has no settings to apply.
        if (k != UartChannel && (channel.checkMode < 1 || channel.checkMode > 3)) {
            err << "canhub-cli: " << queryName(k) << " has no check mode set; left out of the profile" << Qt::endl;
            continue;
        }
        profile.channels[size_t(k)] = channel;
    }
    profile.forwardTargets = options.targets;
    // QSaveFile writes to a temporary file and puts it in place on commit(), so a failed export
    // leaves an earlier profile as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(profileJson(profile)) < 0 || !file.commit()) {
        err << "canhub-cli: cannot write " << path << ": " << file.errorString() << Qt::endl;
        return WriteFailed;
    }
    return Done;
}

// Every step must be acknowledged: the save sends a channel's frame only
// once the one before was acknowledged.
ExitCode HubCli::applyProfile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        err << "canhub-cli: cannot read " << path << ": " << file.errorString() << Qt::endl;
        return BadArguments;
    }
    QString error;
    const std::optional<HubProfile> profile = parseProfile(file.readAll(), &error);
    if (!profile) {
        err << "canhub-cli: " << path << ": " << error << Qt::endl;
        return BadArguments;
    }

    int acknowledged = 0;
    // -1 means none refused; only the first refusal is kept, and that is the channel named to the
    // user.
    int refused = -1;
    QObject context;
    QObject::connect(&session, &HubSession::channelSaveAcknowledged, &context, [&](int channel, bool positive) {
        if (positive)
            ++acknowledged;
        else if (refused < 0)
            refused = channel;
    });
    int saved = 0;
    // Counts the channels the profile holds, for one acknowledgement each: with can0 and can3 set,
    // saved is 2 and a timeoutMs of 1000 allows 2 seconds in all. A profile without channels goes
    // straight to the transparent settings.
    for (const auto &channel : profile->channels)
        saved += channel.has_value();
    if (saved > 0) {
        const ChannelSaveResult result = session.saveChannels(channelSaveInput(*profile));
        if (result.outcome != ChannelSaveResult::Sent) {
            err << "canhub-cli: the profile's channels cannot be saved" << Qt::endl;
            return BadArguments;
        }
        if (!waitUntil([&] { return acknowledged == saved || refused >= 0; }, options.timeoutMs * saved))
            return noAnswer(QStringLiteral("保存设置"));
        if (refused >= 0) {
            err << "canhub-cli: " << QStringLiteral("%1配置失败").arg(queryName(refused)) << Qt::endl;
            return WrongAnswer;
        }
    }

    // Empty means no answer yet, which a plain bool could not tell from a refusal. This part runs
    // only after all the channels were acknowledged, so a refusal or timeout above leaves the
    // transparent settings unsent.
    std::optional<bool> transparent;
    QObject::connect(&session, &HubSession::transparentSettingAcknowledged, &context,
                     [&transparent](bool positive) { transparent = positive; });
    session.setTransparentSwitch(profile->transparent.open ? TransSwitchChoice::Open : TransSwitchChoice::Off);
    session.sendTransparentSetting(profile->transparent);
    if (!waitUntil([&transparent] { return transparent.has_value(); }, options.timeoutMs))
        return noAnswer(QStringLiteral("透传设置"));
    if (!*transparent) {
        err << "canhub-cli: " << QStringLiteral("数据透传设置失败") << Qt::endl;
        return WrongAnswer;
    }
    return Done;
}

ExitCode HubCli::reset()
{
    std::optional<bool> positive;
    const auto connection =
        QObject::connect(&session, &HubSession::resetAcknowledged, [&positive](bool ok) { positive = ok; });
    session.requestReset();
    const bool answered = waitUntil([&positive] { return positive.has_value(); }, options.timeoutMs);
    QObject::disconnect(connection);
    if (!answered)
        return noAnswer(QStringLiteral("集线器系统复位"));
    if (!*positive) {
        err << "canhub-cli: " << QStringLiteral("系统复位失败") << Qt::endl;
        return WrongAnswer;
    }
    return Done;
}

// The port's close hangs the line up, which drops what the driver still
// holds: the last frames get the time the line needs for them. The port's
// own queue empties in the event loop, as it does while frames are sent; a
// blocking wait for it would hold out its whole time once it is empty.
void HubCli::drainLine(qint64 bytes)
{
    waitUntil([this] { return session.unwrittenBytes() == 0; }, options.timeoutMs);
    // For 1000 bytes at 115200 baud: 1000 * 10 * 1000 / 115200 is 86 ms in whole numbers, and the
    // margin makes it 186.
    const qint64 lineMs = bytes * BitsPerByte * 1000 / options.baud + DrainMarginMs;
    QElapsedTimer drained;
    drained.start();
    waitUntil([&] { return drained.elapsed() >= lineMs; }, 0);
}

ExitCode HubCli::send(const QStringList &texts)
{
    // All texts are parsed before any frame goes out, so a typo in the last one sends nothing.
    QList<CanFrame> frames;
    for (const QString &text : texts) {
        const std::optional<CanFrame> frame = parseCandumpFrame(text);
        if (!frame) {
            err << "canhub-cli: not a frame: " << text << " (123#1122, 12345678#R)" << Qt::endl;
            return BadArguments;
        }
        frames << *frame;
    }
    session.saveForwardTargets(options.targets);
    // 0 rounds means until interrupted. A count of 5 gives 5 rounds, an interval without a count
    // gives 0, and neither gives 1. With a count but no interval the rounds follow one another
    // without a pause.
    const int rounds = options.count > 0 ? options.count : (options.everyMs > 0 ? 0 : 1);
    QElapsedTimer clock;
    clock.start();
    qint64 bytes = 0;
    for (int round = 0; rounds == 0 || round < rounds; ++round) {
        // Kept on the clock: round k goes out at k periods from the start.
        if (round > 0 && !waitUntil([&] { return clock.elapsed() >= qint64(round) * options.everyMs; }, 0))
            break;
        for (const CanFrame &frame : qAsConst(frames)) {
            session.sendCanFrame(frame);
            // Read straight after the send, while the session's state shows this frame; the sum
            // tells drainLine() how long the line may be busy.
            bytes += frameLength(session.state().txFrame);
        }
    }
    // The loop also ends when the port goes, and then there is nothing left to drain. After Ctrl-C
    // the result is still Done.
    if (portGone)
        return portVanishedExit();
    drainLine(bytes);
    return Done;
}

ExitCode HubCli::dump()
{
    int frames = 0;
    bool enough = false;
    const auto connection = QObject::connect(&capture, &Capture::frameOnLine, [&](const CanFrame &frame) {
        // Several frames can arrive within one turn of the event loop, before waitUntil() looks at
        // enough again; without the test a count of 3 could print 4 lines.
        if (!frame.isReceived() || enough)
            return;
        out << (options.log ? logLine(loggedFrame(frame)) : candumpLine(frame, ReceivedInterface));
        out.flush();
        enough = options.count > 0 && ++frames >= options.count;
    });
    // 2.5 seconds become 2500 ms; 0 leaves the time unlimited. Running out of time is a normal end
    // here, not an error.
    waitUntil([&enough] { return enough; }, int(options.seconds * 1000));
    QObject::disconnect(connection);
    return portGone ? portVanishedExit() : Done;
}

ExitCode HubCli::bridge(const QString &kind, const QString &link)
{
    if (kind != QLatin1String("slcan")) {
        err << "canhub-cli: the bridges are: slcan" << Qt::endl;
        return BadArguments;
    }
#ifdef CANHUB_SLCAN_BRIDGE
    SlcanBridge slcan(capture, options.targets, options.baud);
    QString error;
    if (!slcan.start(&error)) {
        err << "canhub-cli: no pseudo-terminal: " << error << Qt::endl;
        return PortFailed;
    }
    if (!link.isEmpty()) {
        // QFile::link() does not replace an existing name, so a link left by an earlier run must
        // go first.
        QFile::remove(link);
        if (!QFile::link(slcan.path(), link)) {
            err << "canhub-cli: cannot make the link " << link << Qt::endl;
            return BadArguments;
        }
    }
    out << slcan.path() << Qt::endl;
    err << "canhub-cli: python-can: can.Bus(interface=\"slcan\", channel=\"" << (link.isEmpty() ? slcan.path() : link)
        << "\"); Ctrl-C ends the bridge" << Qt::endl;
    // Drops are said as they happen, at most once a second for each kind.
    constexpr int DropReportMs = 1000;
    // Totals as last reported: with 100 said and 120 dropped by now, the next tick speaks of 20
    // frames, and a tick without new drops says nothing.
    quint64 toClientSaid = 0;
    quint64 fromClientSaid = 0;
    QTimer dropReport;
    QObject::connect(&dropReport, &QTimer::timeout, [&] {
        if (slcan.framesDroppedToClient() > toClientSaid)
            err << "canhub-cli: slcan: " << slcan.framesDroppedToClient() - toClientSaid
                << " frames to the client dropped: it read too slowly" << Qt::endl;
        if (slcan.framesRefusedFromClient() > fromClientSaid)
            err << "canhub-cli: slcan: " << slcan.framesRefusedFromClient() - fromClientSaid
                << " frames from the client refused: the hub's line is full" << Qt::endl;
        toClientSaid = slcan.framesDroppedToClient();
        fromClientSaid = slcan.framesRefusedFromClient();
    });
    dropReport.start(DropReportMs);
    // Never true: the bridge runs from the event loop until an interrupt or the loss of the port,
    // and both still reach the removal of the link.
    waitUntil([] { return false; }, 0);
    if (!link.isEmpty())
        QFile::remove(link);
    return portGone ? portVanishedExit() : Done;
#else
    Q_UNUSED(link);
    err << "canhub-cli: this system has no pseudo-terminals for the bridge" << Qt::endl;
    return BadArguments;
#endif
}

ExitCode HubCli::replay(const QString &path)
{
    LogReplay replay(session, options.replay);
    QObject::connect(&replay, &LogReplay::badLine, [&](int number, const QByteArray &text) {
        sayUnreadable(err, path, replay.format(), number, text);
    });
    QString error;
    if (!replay.open(path, &error)) {
        err << "canhub-cli: cannot replay " << path << ": " << error << Qt::endl;
        return BadArguments;
    }
    // Said before playing: a log of another tool's interfaces plays nothing unmapped.
    const QMap<QByteArray, quint64> &notRouted = replay.framesNotRouted();
    for (auto it = notRouted.cbegin(); it != notRouted.cend(); ++it)
        err << "canhub-cli: " << it.key() << ": " << it.value() << " frames not played; --map " << it.key() << "=can0"
            << Qt::endl;
    QElapsedTimer clock;
    clock.start();
    bool finished = false;
    // Connected before start(), or a replay that finishes at once would leave the wait below
    // without an end.
    QObject::connect(&replay, &LogReplay::finished, [&finished] { finished = true; });
    replay.start();
    waitUntil([&finished] { return finished; }, 0);
    // Needed after an interrupt, when the replay is still under way: it must send no more while
    // the line drains.
    replay.stop();
    if (portGone)
        return portVanishedExit();
    // The replay ends with its frames out of the port's queue, and keeps no
    // more than SendQueueBytes there at a time: at most that is still in the driver.
    drainLine(SendQueueBytes);
    err << "canhub-cli: " << replay.framesSent() << " frames replayed in " << clock.elapsed() / 1000.0 << " s"
        << Qt::endl;
    return Done;
}

ExitCode HubCli::record(const QString &path)
{
    QString reason;
    if (!capture.startRecording(path, &reason)) {
        err << "canhub-cli: cannot record to " << path << ": " << reason << Qt::endl;
        return WriteFailed;
    }
    bool failed = false;
    QObject::connect(&capture, &Capture::recordingFailed, [&](const QString &why) {
        err << "canhub-cli: recording to " << path << " failed: " << why << Qt::endl;
        failed = true;
    });
    waitUntil([&failed] { return failed; }, int(options.seconds * 1000));
    // What arrived before the end belongs in the file.
    session.closePort();
    // After a failure the recorder has already closed its file, so stopRecording() is not called
    // again for it.
    if (failed || !capture.stopRecording())
        return WriteFailed;
    err << "canhub-cli: " << capture.recorder().framesWritten() << " frames recorded to " << path << Qt::endl;
    // The frames up to the loss are in the file and were counted above, but the exit code still
    // tells of the lost port.
    return portGone ? portVanishedExit() : Done;
}

ExitCode HubCli::convert(const QString &in, const QString &out)
{
    // A format named in the options wins over the suffix of the output path. The parameter out
    // hides the stream member of that name, so everything said here goes to err.
    const LogFormat *format = options.format.isEmpty() ? &formatForPath(out) : formatNamed(options.format);
    const LogFormat &inFormat = formatForPath(in);
    const LogConversion done = convertLog(in, out, *format, [&](const LogReader::Item &item) {
        sayUnreadable(err, in, inFormat, item.lineNumber, item.text);
    });
    switch (done.outcome) {
    case LogConversion::Outcome::Done:
        err << "canhub-cli: " << done.frames << " frames converted to " << out << " (" << format->name << ")"
            << Qt::endl;
        return Done;
    case LogConversion::Outcome::CannotRead:
        err << "canhub-cli: cannot read " << in << ": " << done.error << Qt::endl;
        return BadArguments;
    case LogConversion::Outcome::NotALog:
        err << "canhub-cli: " << in << " is not a log: " << done.error << Qt::endl;
        return WrongAnswer;
    case LogConversion::Outcome::CannotWrite:
        break;
    }
    err << "canhub-cli: cannot write " << out << ": " << done.error << Qt::endl;
    return WriteFailed;
}
