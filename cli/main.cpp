/*
 * Turns the command line into a CliOptions, picks one row of a command table and runs it on a
 * HubCli, whose ExitCode becomes the process's. Option values are read and checked before the
 * HubCli exists; a wrong one ends the run with BadArguments. The rows carry the argument limits,
 * the check and the flags that main acts on, so a command's special treatment is set in its row.
 * The order in main matters: the row is found by name and argument count, --dbc may then turn the
 * arguments into one frame, the row's check sees that result, and only then is the port opened.
 */
#include "cli/candumptext.h"
#include "cli/dbccommands.h"
#include "cli/hubcli.h"
#include "cli/serve.h"
#include "logformats/logformat.h"
#include "protocol/channelnames.h"
#include "protocol/licence.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

#include <cmath>
#include <limits>
#include <optional>

namespace {

// Checks what a command's arguments say before the port is opened: an empty
// text when they are right, else what is wrong.
using ArgumentCheck = QString (*)(const QStringList &args);

// The rows of Commands fill this by position, so a new field belongs at the end with a default;
// anywhere else it shifts the values of the existing rows. A row that sets a late flag has to
// spell out the ones before it, as encode does with false, false, true, true.
struct CliCommand
{
    const char *name;
    const char *arguments; // as the usage shows them
    const char *help;      // lines apart by \n
    int minArgs;
    int maxArgs;         // -1: any number
    // It sees the arguments as run will get them, after --dbc has made a frame of them.
    ArgumentCheck check; // null: none beyond their number
    // A plain function pointer, so the lambdas in the table cannot capture anything. The options
    // reach them through cli; link comes separately because CliOptions has no field for it.
    ExitCode (*run)(HubCli &cli, const QStringList &args, const QString &link);
    // Closing the port discards what the line has not taken yet: a command
    // that ends with frames just sent leaves them to go out as the process
    // ends. The others read to the end and close it.
    bool endsSending = false;
    // When false, run gets a HubCli whose open() was never called, and main does not close the
    // port afterwards.
    bool needsPort = true;
    // With --dbc, the arguments MESSAGE SIGNAL=VALUE... become the one frame
    // ID#DATA they encode. needsDbc: refused without --dbc.
    bool dbcFrame = false;
    // The two flags combine: send has only dbcFrame, so --dbc is optional; decode has only
    // needsDbc, so its arguments stay as typed; encode has both. A row with neither refuses --dbc.
    bool needsDbc = false;
};

// Stops at the first wrong name. An empty list would pass, but the row's minArgs of 1 keeps that
// from getting here.
QString queryTargetsWrong(const QStringList &args)
{
    for (const QString &channel : args)
        if (!isQueryTarget(channel))
            return QStringLiteral("no channel %1 (can0 to can4, uart, transparent)").arg(channel);
    return QString();
}

// The parsed frame is used only as a yes or no; send gets the texts themselves. With --dbc the one
// text tested here is the frame that dbcFrameText encoded.
QString framesWrong(const QStringList &args)
{
    for (const QString &frame : args)
        if (!parseCandumpFrame(frame))
            return QStringLiteral("not a frame: %1 (123#1122, 12345678#R)").arg(frame);
    return QString();
}

// The usage lists the commands in this order, and findCommand returns the first row that fits.
const CliCommand Commands[] = {
    {"version", "", "the hub's firmware version", 0, 0, nullptr,
     [](HubCli &cli, const QStringList &, const QString &) { return cli.version(); }},
    {"query", "CHANNEL...", "a channel's settings: can0 to can4, uart, transparent", 1, -1, &queryTargetsWrong,
     [](HubCli &cli, const QStringList &args, const QString &) { return cli.query(args); }},
    {"export", "FILE", "the hub's settings to a hub profile (JSON)", 1, 1, nullptr,
     [](HubCli &cli, const QStringList &args, const QString &) { return cli.exportProfile(args.first()); }},
    {"apply", "FILE", "a hub profile's settings saved in the hub", 1, 1, nullptr,
     [](HubCli &cli, const QStringList &args, const QString &) { return cli.applyProfile(args.first()); }},
    {"reset", "", "the hub's system reset", 0, 0, nullptr,
     [](HubCli &cli, const QStringList &, const QString &) { return cli.reset(); }},
    {"send", "ID#DATA...",
     "CAN frames to the --to channels (123#1122, 12345678#R);\nwith --dbc FILE: MESSAGE SIGNAL=VALUE...", 1, -1,
     &framesWrong, [](HubCli &cli, const QStringList &args, const QString &) { return cli.send(args); }, true, true,
     true, false},
    {"dump", "", "frames from the hub, one a line (--log: candump -L format)", 0, 0, nullptr,
     [](HubCli &cli, const QStringList &, const QString &) { return cli.dump(); }},
    {"record", "FILE", "frames sent and received to a log file, in the format\nof its suffix", 1, 1, nullptr,
     [](HubCli &cli, const QStringList &args, const QString &) { return cli.record(args.first()); }},
    {"replay", "FILE",
     "a log of any format played back to the hub (--speed, --fast,\n--loop, --max-pause, --map, --ids)", 1, 1, nullptr,
     [](HubCli &cli, const QStringList &args, const QString &) { return cli.replay(args.first()); }, true},
    {"convert", "IN OUT", "a log to another format, by OUT's suffix or --format (log, asc,\nblf, trc, csv)", 2, 2,
     nullptr, [](HubCli &cli, const QStringList &args, const QString &) { return cli.convert(args[0], args[1]); },
     false, false},
    {"bridge", "slcan", "the hub as an slcan adapter on a pseudo-terminal (--link PATH)", 1, 1, nullptr,
     [](HubCli &cli, const QStringList &args, const QString &link) { return cli.bridge(args.first(), link); }},
    {"serve", "socketcand", "the hub on the network for socketcand clients (--listen,\n--beacon, --allow)", 1, 1,
     &serverKindWrong, [](HubCli &cli, const QStringList &, const QString &) { return cli.serve(); }},
    {"encode", "MESSAGE SIGNAL=VALUE...",
     "--dbc FILE: the frame ID#DATA of a message's signals, the\nothers at their initial values", 1, -1, nullptr,
     [](HubCli &, const QStringList &args, const QString &) { return printFrameText(args.first()); }, false, false,
     true, true},
    {"decode", "LOG", "--dbc FILE: the signals of a log of any format as CSV\n(time,id,message,signal,value,unit,text)",
     1, 1, nullptr,
     [](HubCli &cli, const QStringList &args, const QString &) {
         // The DBC path comes from the options. The row sets needsDbc, so main has already refused
         // an empty one.
         return decodeLog(cli.cliOptions().dbc, args.first());
     },
     false, false, false, true},
};

// The name and arguments are padded to 30 characters and one space follows. "  version " has 10
// characters and gets 20 more. Further help lines are indented by the full 31.
constexpr int HelpColumn = 31; // where a command's help starts in the usage

// These numbers repeat the values of ExitCode and have to change with them. The line breaks of the
// raw string are printed as they stand.
const char *const ExitCodes = R"(Exit codes: 0 done, 1 bad arguments, 2 the port did not open or vanished, 3 the
hub did not answer in time, 4 the hub answered otherwise, 5 a file could not be
written.)";

// What --timeout takes, in seconds: a reply is never waited for without end.
constexpr double ShortestTimeout = 0.01;
// As milliseconds this is 3600000, well within the int of timeoutMs.
constexpr double LongestTimeout = 3600;
// The longest --seconds, which a wait counts in milliseconds of an int.
constexpr double LongestRun = std::numeric_limits<int>::max() / 1000.0;

// A finite number of seconds within [low, high], or nothing.
std::optional<double> secondsIn(const QString &text, double low, double high)
{
    bool ok = false;
    const double seconds = text.toDouble(&ok);
    if (!ok || !std::isfinite(seconds) || seconds < low || seconds > high)
        return std::nullopt;
    return seconds;
}

// Printed after the parser's own help text, which knows the options but not the commands.
QString usage()
{
    QString text = QStringLiteral("\nCommands:\n");
    for (const CliCommand &c : Commands) {
        const QString head = QStringLiteral("  %1 %2").arg(QLatin1String(c.name), QLatin1String(c.arguments));
        const QStringList lines = QString::fromUtf8(c.help).split(QLatin1Char('\n'));
        text += head.leftJustified(HelpColumn - 1) + QLatin1Char(' ') + lines.first() + QLatin1Char('\n');
        // Empty for a help text of one line, so nothing is added then.
        for (const QString &line : lines.mid(1))
            text += QString(HelpColumn, QLatin1Char(' ')) + line + QLatin1Char('\n');
    }
    return text + QLatin1Char('\n') + QLatin1String(ExitCodes);
}

// Name and count have to fit together: "convert a.log" has one argument where two are needed and
// finds nothing, just like an unknown name. The pointer leads into the constant table and stays
// valid for the whole run.
const CliCommand *findCommand(const QString &name, int argCount)
{
    for (const CliCommand &c : Commands)
        if (name == QLatin1String(c.name) && argCount >= c.minArgs && (c.maxArgs < 0 || argCount <= c.maxArgs))
            return &c;
    return nullptr;
}

// Prints to standard error, so a script reading standard output gets no usage text as data. It
// does not end the process: the caller has to return its result.
int usageError(const QCommandLineParser &parser, const QString &message)
{
    QTextStream err(stderr);
    err << "canhub-cli: " << message << "\n\n" << parser.helpText() << usage() << Qt::endl;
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
                                QLatin1String(InterfaceNames[0]));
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
    const QCommandLineOption format(
        "format", "convert: the output's format whatever its suffix (candump, asc, blf, trc, csv).", "NAME");
    const QCommandLineOption listen(
        "listen", "serve: the address and port to listen on (127.0.0.1:29536 when not given).", "ADDR:PORT");
    const QCommandLineOption beacon("beacon", "serve: announce the server on UDP port 42000 every 2 s.");
    const QCommandLineOption allow("allow", "serve: only clients of these subnets, as 192.168.1.0/24 (repeatable).",
                                   "CIDR");
    const QCommandLineOption dbc("dbc", "encode, decode, send: the DBC file of the messages.", "FILE");
    parser.addOptions({port, baud, json,     timeout, to,  every,  count,  seconds, log,   link, speed,
                       fast, loop, maxPause, map,     ids, format, listen, beacon,  allow, dbc});
    parser.addPositionalArgument(QStringLiteral("command"), QStringLiteral("One of the commands below."),
                                 QStringLiteral("COMMAND [ARG...]"));
    // parse() only reports, where process() would print and exit by itself; this way errors get
    // the exit code and the command list from here.
    if (!parser.parse(app.arguments()))
        return usageError(parser, parser.errorText());
    // Help and version come before the option values are checked, so they work beside a wrong
    // value too.
    if (parser.isSet(QStringLiteral("help"))) {
        QTextStream(stdout) << parser.helpText() << usage() << Qt::endl;
        return Done;
    }
    if (parser.isSet(QStringLiteral("version"))) {
        QTextStream(stdout) << versionText(QStringLiteral("canhub-cli")) << Qt::endl;
        return Done;
    }

    CliOptions options;
    bool ok = true;
    options.port = parser.value(port);
    // An empty name, as from an unset shell variable, would otherwise count as no port given, and
    // the only one listed would be opened.
    if (parser.isSet(port) && options.port.isEmpty())
        return usageError(parser, QStringLiteral("--port takes the name of a port"));
    // Without --baud this parses the option's default text, "115200".
    options.baud = parser.value(baud).toInt(&ok);
    if (!ok || options.baud <= 0)
        return usageError(parser, QStringLiteral("--baud takes a positive number"));
    options.json = parser.isSet(json);
    const std::optional<double> timeoutSeconds = secondsIn(parser.value(timeout), ShortestTimeout, LongestTimeout);
    if (!timeoutSeconds)
        return usageError(parser, QStringLiteral("--timeout takes 0.01 to 3600 seconds"));
    // 0.01 becomes 10 and 2 becomes 2000. The lower limit also keeps the result from being 0,
    // which waitUntil takes as no timeout.
    options.timeoutMs = int(std::lround(*timeoutSeconds * 1000));
    // The channels become a bit mask: can0,can2 gives 1 + 4 = 5.
    const std::optional<quint8> targets = parseCanTargets(parser.value(to));
    if (!targets)
        return usageError(parser, QStringLiteral("--to takes channels can0 to can4, as can0,can2"));
    options.targets = *targets;
    // The comma expression stores the number first and then yields the test. Without the option
    // nothing is stored and everyMs stays 0.
    if (parser.isSet(every) && (options.everyMs = parser.value(every).toInt(&ok), !ok || options.everyMs <= 0))
        return usageError(parser, QStringLiteral("--every takes milliseconds"));
    // A typed 0 is refused because 0 in the options stands for no end.
    if (parser.isSet(count) && (options.count = parser.value(count).toInt(&ok), !ok || options.count <= 0))
        return usageError(parser, QStringLiteral("--count takes a positive number"));
    if (parser.isSet(seconds)) {
        const std::optional<double> run = secondsIn(parser.value(seconds), 0, LongestRun);
        // secondsIn lets its lower limit through, so 0 has to be refused here: in the options it
        // would mean no end.
        if (!run || *run <= 0)
            return usageError(parser, QStringLiteral("--seconds takes a number of seconds"));
        options.seconds = *run;
    }
    options.log = parser.isSet(log);
    // Speed 0 stands for --fast. A typed 0 is below 0.1 and refused, so the two cannot be
    // confused. With --fast the value of --speed is not even read, and ok is left over from an
    // earlier option.
    options.replay.speed = parser.isSet(fast) ? 0 : parser.value(speed).toDouble(&ok);
    if (!parser.isSet(fast) && (!ok || options.replay.speed < 0.1 || options.replay.speed > 10))
        return usageError(parser, QStringLiteral("--speed takes 0.1 to 10"));
    options.replay.loop = parser.isSet(loop);
    if (parser.isSet(maxPause)) {
        const int ms = parser.value(maxPause).toInt(&ok);
        if (!ok || ms <= 0)
            return usageError(parser, QStringLiteral("--max-pause takes milliseconds"));
        // Widened before multiplying: 3000000 ms is 3000000000 us, too much for an int.
        options.replay.maxPauseUs = qint64(ms) * 1000;
    }
    for (const QString &route : parser.values(map)) {
        // For vcan0=uart this is 5. Without an equals sign it is -1 and the whole text is taken as
        // channels; the test eq <= 0 refuses that, and also an empty interface name.
        const int eq = int(route.indexOf(QLatin1Char('=')));
        const QString channels = route.mid(eq + 1);
        // For the UART the mask is 0, which is a valid route. The optional keeps it apart from a
        // list that could not be parsed, so test for its presence, not its value.
        const std::optional<quint8> mask = channels == QLatin1String(InterfaceNames[UartInterface])
            ? std::optional<quint8>(0)
            : parseCanTargets(channels);
        if (eq <= 0 || !mask)
            return usageError(parser,
                              QStringLiteral("--map takes an interface and channels, as hub=can0,can1 or vcan0=uart"));
        options.replay.routes.insert(route.left(eq).toLatin1(), *mask);
    }
    if (parser.isSet(ids)) {
        const auto filter = idFilter(parser.value(ids));
        if (!filter)
            return usageError(parser, QStringLiteral("--ids takes hex IDs and ranges, as 100-1FF,321"));
        options.replay.filter = *filter;
    }

    // Only the name is kept, not what formatNamed found. Without --format it stays empty and the
    // suffix decides.
    if (parser.isSet(format) && !formatNamed(parser.value(format)))
        return usageError(parser, QStringLiteral("--format takes candump, asc, blf, trc or csv"));
    options.format = parser.value(format);
    // Writes the address, port and subnets straight into options.serve. Options not given arrive
    // empty and leave the defaults there.
    if (const QString wrong = serveOptionsWrong(parser.value(listen), parser.values(allow), &options.serve);
        !wrong.isEmpty())
        return usageError(parser, wrong);
    options.serve.beacon = parser.isSet(beacon);

    options.dbc = parser.value(dbc);

    const QStringList args = parser.positionalArguments();
    // value(0) gives an empty text when there are no arguments; no row has that name, so the run
    // ends with "no command".
    const QString name = args.value(0);
    QStringList rest = args.mid(1);
    const CliCommand *command = findCommand(name, int(rest.size()));
    if (!command)
        return usageError(parser,
                          name.isEmpty() ? QStringLiteral("no command")
                                         : QStringLiteral("what is \"%1\"?").arg(args.join(QLatin1Char(' '))));
    if (command->needsDbc && options.dbc.isEmpty())
        return usageError(parser, QStringLiteral("%1 takes --dbc FILE").arg(name));
    if (!command->needsDbc && !command->dbcFrame && !options.dbc.isEmpty())
        return usageError(parser, QStringLiteral("%1 takes no --dbc").arg(name));
    if (command->dbcFrame && !options.dbc.isEmpty()) {
        const std::optional<QString> frame = dbcFrameText(options.dbc, rest);
        if (!frame)
            return BadArguments;
        // From here on MESSAGE SIGNAL=VALUE... is a single ID#DATA argument, the form that the
        // check and run expect.
        rest = QStringList{*frame};
    }
    // Arguments a command cannot take are found before the port is opened.
    if (command->check)
        if (const QString wrong = command->check(rest); !wrong.isEmpty())
            return usageError(parser, wrong);

    // HubCli keeps its own copy of the options, so changes after this line would not reach it.
    HubCli cli(options);
    // Done before the port is opened, so that Ctrl-C already ends a wait and not the process while
    // open() runs.
    catchInterrupts();
    if (!command->needsPort)
        return command->run(cli, rest, parser.value(link));
    // Done is 0 and counts as false; any other code is returned as it is.
    if (const ExitCode opened = cli.open())
        return opened;
    // The code is kept while the port is closed, which happens after a failed command too.
    const ExitCode code = command->run(cli, rest, parser.value(link));
    if (!command->endsSending)
        cli.hubSession().closePort();
    return code;
}
