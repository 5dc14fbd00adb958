#include "app/commandline.h"

#include "mainwindow/mainwindow.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <QStringList>
#include <QTextStream>

namespace {

const QString RecordOption = QStringLiteral("record");
const QString TraceOption = QStringLiteral("trace");
const QString DbcOption = QStringLiteral("dbc");

QStringList argumentList(int argc, char *argv[])
{
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    return args;
}

// The platform the GUI would start on: -platform wins over the environment.
QString requestedPlatform(const QStringList &args)
{
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args.at(i) == QLatin1String("-platform") || args.at(i) == QLatin1String("--platform"))
            return args.at(i + 1);
    }
    return qEnvironmentVariable("QT_QPA_PLATFORM");
}

// Only the X11 and Wayland platforms need a display server; offscreen, vnc
// and the framebuffer ones do not, and Windows and macOS always have one.
bool displayAvailable(const QStringList &args)
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN) && !defined(Q_OS_ANDROID)
    const bool x11 = !qEnvironmentVariableIsEmpty("DISPLAY");
    const bool wayland = !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    const QString platform = requestedPlatform(args);
    if (platform.isEmpty())
        return x11 || wayland;
    // A list such as "wayland;xcb" is tried in order; "name:options" names one.
    for (const QString &entry : platform.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString name = entry.section(QLatin1Char(':'), 0, 0);
        if (name == QLatin1String("xcb") ? x11 : name.startsWith(QLatin1String("wayland")) ? wayland : true)
            return true;
    }
    return false;
#else
    Q_UNUSED(args);
    return true;
#endif
}

} // namespace

void addProgramOptions(QCommandLineParser &parser)
{
    parser.setApplicationDescription(QStringLiteral("CAN 集线器配置与监视工具。"));
    parser.addPositionalArgument(QStringLiteral("ports"),
                                 QStringLiteral("串口名或路径（如 COM5、/dev/ttyUSB0、/dev/pts/7），"
                                                "列在“端口号：”最前面，第一个被选中。"),
                                 QStringLiteral("[端口…]"));
    addRecordOption(parser);
    addTraceOption(parser);
    addDbcOption(parser);
}

void addRecordOption(QCommandLineParser &parser)
{
    parser.addOption({RecordOption, QStringLiteral("从第一个字节起把帧记录表的每一帧记录到 FILE（candump 日志格式）。"),
                      QStringLiteral("FILE")});
}

void startRequestedRecording(MainWindow &window, const QCommandLineParser &parser)
{
    if (parser.isSet(RecordOption))
        window.startRecording(parser.value(RecordOption));
}

void addTraceOption(QCommandLineParser &parser)
{
    parser.addOption({TraceOption, QStringLiteral("启动时打开“帧跟踪”窗口（它总是从程序启动起记下每一帧）。")});
}

void showRequestedTrace(MainWindow &window, const QCommandLineParser &parser)
{
    if (parser.isSet(TraceOption))
        window.showTrace();
}

void addDbcOption(QCommandLineParser &parser)
{
    parser.addOption({DbcOption, QStringLiteral("用 DBC 文件 FILE 在“帧跟踪”中解码帧（可多次给出）。"), QStringLiteral("FILE")});
}

bool loadRequestedDbc(MainWindow &window, const QCommandLineParser &parser)
{
    bool loaded = true;
    for (const QString &path : parser.values(DbcOption))
        loaded = window.loadDbc(path) && loaded;
    return loaded;
}

std::optional<int> answerBeforeGui(QCommandLineParser &parser, int argc, char *argv[])
{
    QCoreApplication::setApplicationVersion(QStringLiteral(CANHUB_VERSION));
    // Qt's own options (-platform, -style) are single-dash words.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    const QStringList args = argumentList(argc, argv);
    // Errors in the arguments are reported once the application exists.
    parser.parse(args);

    const bool helpAll = parser.isSet(QStringLiteral("help-all"));
    if (parser.isSet(help) || helpAll || parser.isSet(version)) {
        // The help text names the program from the application's arguments.
        QCoreApplication info(argc, argv);
        if (helpAll)
            parser.process(info); // prints Qt's options too and ends the process
        QTextStream out(stdout);
        if (parser.isSet(version))
            out << QCoreApplication::applicationName() << ' ' << QCoreApplication::applicationVersion() << Qt::endl;
        else
            out << parser.helpText();
        return 0;
    }

    if (!displayAvailable(args)) {
        const QString program = QFileInfo(args.value(0)).fileName();
        QTextStream(stderr) << program
                            << QStringLiteral("：没有可用的图形显示。请在桌面会话中运行，"
                                              "或在没有显示的机器上用 xvfb-run 运行：xvfb-run ")
                            << args.value(0) << Qt::endl;
        return 1;
    }
    return std::nullopt;
}
