#include "cli/candumptext.h"
#include "cli/hubcli.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

namespace {

const char *const Usage = R"(Commands:
  version                      the hub's firmware version
  query CHANNEL...             a channel's settings: can0 to can4, uart, transparent
  export FILE                  the hub's settings to a hub profile (JSON)
  apply FILE                   a hub profile's settings saved in the hub
  reset                        the hub's system reset
  send ID#DATA...              CAN frames to the --to channels (123#1122, 12345678#R)
  dump                         frames from the hub, one a line (--log: candump -L format)
  record FILE                  frames sent and received to a candump log file
  replay FILE                  a candump log played back to the hub (--speed, --fast,
                               --loop, --max-pause, --map, --ids)
  bridge slcan                 the hub as an slcan adapter on a pseudo-terminal (--link PATH)

Exit codes: 0 done, 1 bad arguments, 2 the port did not open, 3 the hub did not
answer in time, 4 the hub answered otherwise.)";

int usageError(const QCommandLineParser &parser, const QString &message)
{
    QTextStream err(stderr);
    err << "canhub-cli: " << message << "\n\n" << parser.helpText() << Usage << Qt::endl;
    return BadArguments;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("canhub-cli"));
    QCoreApplication::setApplicationVersion(QStringLiteral(CANHUB_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("The CAN hub from a shell or a script."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption port({"p", "port"}, "The hub's serial port (the only one listed when not given).", "PORT");
    const QCommandLineOption baud("baud", "Line rate (115200 when not given).", "N", "115200");
    const QCommandLineOption json("json", "query: one JSON object per channel.");
    const QCommandLineOption timeout("timeout", "Seconds a reply may take (2 when not given).", "S", "2");
    const QCommandLineOption to("to", "send: the channels frames go to, as can0,can1 (can0 when not given).", "LIST",
                                "can0");
    const QCommandLineOption every("every", "send: repeat every MS milliseconds.", "MS");
    const QCommandLineOption count("count", "send: this many rounds; dump: this many frames.", "N");
    const QCommandLineOption seconds("seconds", "dump, record: stop after S seconds.", "S");
    const QCommandLineOption log("log", "dump: the candump log format.");
    const QCommandLineOption link("link", "bridge: a symbolic link to the bridge's port at PATH.", "PATH");
    const QCommandLineOption speed("speed", "replay: the log's time runs X times as fast (0.1 to 10).", "X", "1");
    const QCommandLineOption fast("fast", "replay: as fast as the line takes.");
    const QCommandLineOption loop("loop", "replay: from the start again at the end, until Ctrl-C.");
    const QCommandLineOption maxPause("max-pause", "replay: pauses of the log cut to MS milliseconds.", "MS");
    const QCommandLineOption map("map", "replay: a log interface to hub channels, as hub=can0,can1 (repeatable).",
                                 "IF=LIST");
    const QCommandLineOption ids("ids", "replay: only these IDs, as 100-1FF,321 (hex).", "LIST");
    parser.addOptions({port, baud, json, timeout, to, every, count, seconds, log, link, speed, fast, loop, maxPause, map, ids});
    parser.addPositionalArgument(QStringLiteral("command"), QString::fromUtf8(Usage), QStringLiteral("COMMAND [ARG...]"));
    if (!parser.parse(app.arguments()))
        return usageError(parser, parser.errorText());
    if (parser.isSet(QStringLiteral("help"))) {
        QTextStream(stdout) << parser.helpText() << Usage << Qt::endl;
        return Done;
    }
    if (parser.isSet(QStringLiteral("version"))) {
        QTextStream(stdout) << "canhub-cli " << CANHUB_VERSION << Qt::endl;
        return Done;
    }

    CliOptions options;
    bool ok = true;
    options.port = parser.value(port);
    options.baud = parser.value(baud).toInt(&ok);
    if (!ok || options.baud <= 0)
        return usageError(parser, QStringLiteral("--baud takes a positive number"));
    options.json = parser.isSet(json);
    const double timeoutSeconds = parser.value(timeout).toDouble(&ok);
    if (!ok || timeoutSeconds <= 0)
        return usageError(parser, QStringLiteral("--timeout takes a number of seconds"));
    options.timeoutMs = int(timeoutSeconds * 1000);
    const std::optional<quint8> targets = parseCanTargets(parser.value(to));
    if (!targets)
        return usageError(parser, QStringLiteral("--to takes channels can0 to can4, as can0,can2"));
    options.targets = *targets;
    if (parser.isSet(every) && (options.everyMs = parser.value(every).toInt(&ok), !ok || options.everyMs <= 0))
        return usageError(parser, QStringLiteral("--every takes milliseconds"));
    if (parser.isSet(count) && (options.count = parser.value(count).toInt(&ok), !ok || options.count <= 0))
        return usageError(parser, QStringLiteral("--count takes a positive number"));
    if (parser.isSet(seconds) && (options.seconds = parser.value(seconds).toDouble(&ok), !ok || options.seconds <= 0))
        return usageError(parser, QStringLiteral("--seconds takes a number of seconds"));
    options.log = parser.isSet(log);
    options.replay.speed = parser.isSet(fast) ? 0 : parser.value(speed).toDouble(&ok);
    if (!parser.isSet(fast) && (!ok || options.replay.speed < 0.1 || options.replay.speed > 10))
        return usageError(parser, QStringLiteral("--speed takes 0.1 to 10"));
    options.replay.loop = parser.isSet(loop);
    if (parser.isSet(maxPause)) {
        const int ms = parser.value(maxPause).toInt(&ok);
        if (!ok || ms <= 0)
            return usageError(parser, QStringLiteral("--max-pause takes milliseconds"));
        options.replay.maxPauseUs = qint64(ms) * 1000;
    }
    for (const QString &route : parser.values(map)) {
        const int eq = int(route.indexOf(QLatin1Char('=')));
        const QString channels = route.mid(eq + 1);
        const std::optional<quint8> mask = channels == QLatin1String("uart") ? std::optional<quint8>(0)
                                                                              : parseCanTargets(channels);
        if (eq <= 0 || !mask)
            return usageError(parser, QStringLiteral("--map takes an interface and channels, as hub=can0,can1 or vcan0=uart"));
        options.replay.routes.insert(route.left(eq).toLatin1(), *mask);
    }
    if (parser.isSet(ids)) {
        const auto filter = idFilter(parser.value(ids));
        if (!filter)
            return usageError(parser, QStringLiteral("--ids takes hex IDs and ranges, as 100-1FF,321"));
        options.replay.filter = *filter;
    }

    const QStringList args = parser.positionalArguments();
    const QString command = args.value(0);
    const QStringList rest = args.mid(1);
    const auto needs = [&](int n) { return rest.size() == n; };
    const bool known = (command == QLatin1String("version") && needs(0))
        || (command == QLatin1String("query") && !rest.isEmpty())
        || ((command == QLatin1String("export") || command == QLatin1String("apply")) && needs(1))
        || (command == QLatin1String("reset") && needs(0)) || (command == QLatin1String("send") && !rest.isEmpty())
        || (command == QLatin1String("dump") && needs(0)) || (command == QLatin1String("record") && needs(1))
        || (command == QLatin1String("bridge") && needs(1)) || (command == QLatin1String("replay") && needs(1));
    if (!known)
        return usageError(parser, command.isEmpty() ? QStringLiteral("no command") : QStringLiteral("what is \"%1\"?").arg(args.join(QLatin1Char(' '))));

    // Arguments a command cannot take are found before the port is opened.
    if (command == QLatin1String("query"))
        for (const QString &channel : rest)
            if (!isQueryTarget(channel))
                return usageError(parser, QStringLiteral("no channel %1 (can0 to can4, uart, transparent)").arg(channel));
    if (command == QLatin1String("send"))
        for (const QString &frame : rest)
            if (!parseCandumpFrame(frame))
                return usageError(parser, QStringLiteral("not a frame: %1 (123#1122, 12345678#R)").arg(frame));

    HubCli cli(options);
    catchInterrupts();
    if (const ExitCode opened = cli.open())
        return opened;
    ExitCode code = Done;
    if (command == QLatin1String("version"))
        code = cli.version();
    else if (command == QLatin1String("query"))
        code = cli.query(rest);
    else if (command == QLatin1String("export"))
        code = cli.exportProfile(rest.first());
    else if (command == QLatin1String("apply"))
        code = cli.applyProfile(rest.first());
    else if (command == QLatin1String("reset"))
        code = cli.reset();
    else if (command == QLatin1String("send"))
        code = cli.send(rest);
    else if (command == QLatin1String("dump"))
        code = cli.dump();
    else if (command == QLatin1String("record"))
        code = cli.record(rest.first());
    else if (command == QLatin1String("replay"))
        code = cli.replay(rest.first());
    else
        code = cli.bridge(rest.first(), parser.value(link));
    // Closing discards what the line has not taken yet: frames just sent go
    // out as the process ends instead. The other commands read to the end.
    if (command != QLatin1String("send") && command != QLatin1String("replay"))
        cli.hubSession().closePort();
    return code;
}
