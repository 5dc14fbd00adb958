/*
 * Declares the command-line options, answers the ones that need no window, and applies the rest to
 * the main window. For options such as --record, one function declares the option on the parser
 * and a partner reads it after parsing and acts on the window; a shared name constant ties the two
 * together. answerBeforeGui comes first and works from the raw argv, while chosenLanguage needs an
 * application object. prepareParser builds the parser for both the early answer and the real run,
 * so the two accept the same options.
 */
#include "app/commandline.h"

#include "mainwindow/mainwindow.h"
#include "protocol/licence.h"
#include "settings/windowsettings.h"

#include <QComboBox>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <QStringList>
#include <QTextStream>

namespace {

const QString RecordOption = QStringLiteral("record");
const QString TraceOption = QStringLiteral("trace");
const QString DbcOption = QStringLiteral("dbc");
const QString OpenOption = QStringLiteral("open");
// Must spell the same word as the constant in app/language.cpp: chosenLanguage builds an argument
// from this one and the scanner there has to recognise it.
const QString LanguageOption = QStringLiteral("lang");
const QString BaudOption = QStringLiteral("baud");
const QString NoRestoreOption = QStringLiteral("no-restore");

// Decodes argv by hand because QCoreApplication::arguments() needs an application object, and
// answerBeforeGui calls this before there is one.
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
    // Starts after the program name and stops one short of the end, so a -platform that comes
    // last, with no value, falls through to the environment.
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
    // Set but empty counts as no display, the same as unset.
    const bool x11 = !qEnvironmentVariableIsEmpty("DISPLAY");
    const bool wayland = !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    const QString platform = requestedPlatform(args);
    if (platform.isEmpty())
        return x11 || wayland;
    // A list such as "wayland;xcb" is tried in order; "name:options" names one.
    for (const QString &entry : platform.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString name = entry.section(QLatin1Char(':'), 0, 0);
        // One usable entry is enough. With only DISPLAY set, "wayland;xcb" fails on its first
        // entry and passes on its second; "offscreen:x" is cut to "offscreen" and passes without a
        // display. The prefix test also covers names such as "wayland-egl".
        if (name == QLatin1String("xcb") ? x11 : name.startsWith(QLatin1String("wayland")) ? wayland : true)
            return true;
    }
    return false;
#else
    Q_UNUSED(args);
    return true;
#endif
}

void tellTerminal(const QString &message)
{
    // Goes to stderr so that stdout stays free for output such as the help text. Call it once the
    // application exists, since the translation of the separator is looked up through it.
    QTextStream(stderr) << QCoreApplication::applicationName() << QCoreApplication::translate("CommandLine", "：")
                        << message << Qt::endl;
}

} // namespace

void addProgramOptions(QCommandLineParser &parser)
{
    parser.setApplicationDescription(QCoreApplication::translate("CommandLine", "CAN 集线器配置与监视工具。"));
    parser.addPositionalArgument(QStringLiteral("ports"),
                                 QCoreApplication::translate("CommandLine",
                                                             "串口名或路径（如 COM5、/dev/ttyUSB0、/dev/pts/7），"
                                                             "列在“端口号：”最前面，第一个被选中。"),
                                 QCoreApplication::translate("CommandLine", "[端口…]"));
    addRecordOption(parser);
    addTraceOption(parser);
    addDbcOption(parser);
    addOpenOption(parser);
    addBaudOption(parser);
    addRestoreOption(parser);
}

void addRecordOption(QCommandLineParser &parser)
{
    // The third field, the value's name, is what makes the parser expect a value after the option;
    // --trace and --no-restore leave it out and are plain switches.
    parser.addOption(
        {RecordOption,
         QCoreApplication::translate(
             "CommandLine", "从第一个字节起把帧记录表的每一帧记录到 FILE（格式按文件后缀，默认 candump 日志）。"),
         QStringLiteral("FILE")});
}

void startRequestedRecording(MainWindow &window, const QCommandLineParser &parser)
{
    if (parser.isSet(RecordOption))
        window.startRecording(parser.value(RecordOption));
}

void addTraceOption(QCommandLineParser &parser)
{
    parser.addOption(
        {TraceOption,
         QCoreApplication::translate("CommandLine", "启动时打开“帧跟踪”窗口（它总是从程序启动起记下每一帧）。")});
}

void showRequestedTrace(MainWindow &window, const QCommandLineParser &parser)
{
    if (parser.isSet(TraceOption))
        window.showTrace();
}

void addDbcOption(QCommandLineParser &parser)
{
    parser.addOption({DbcOption,
                      QCoreApplication::translate("CommandLine", "用 DBC 文件 FILE 在“帧跟踪”中解码帧（可多次给出）。"),
                      QStringLiteral("FILE")});
}

bool loadRequestedDbc(MainWindow &window, const QCommandLineParser &parser)
{
    bool loaded = true;
    // The call stands left of &&, so the files after a failed one are still loaded; one failure
    // makes the result false for good. Without --dbc the list is empty and the result is true.
    for (const QString &path : parser.values(DbcOption))
        loaded = window.loadDbc(path) && loaded;
    return loaded;
}

void addOpenOption(QCommandLineParser &parser)
{
    parser.addOption(
        {OpenOption,
         QCoreApplication::translate("CommandLine",
                                     "在一个自己的“帧跟踪”窗口中打开 CAN 日志 FILE（任何支持的格式，可多次给出）。"),
         QStringLiteral("FILE")});
}

bool openRequestedLogs(MainWindow &window, const QCommandLineParser &parser)
{
    bool opened = true;
    // As in loadRequestedDbc, a log that fails does not keep the later ones from being opened.
    for (const QString &path : parser.values(OpenOption))
        opened = window.openLog(path) && opened;
    return opened;
}

void addBaudOption(QCommandLineParser &parser)
{
    parser.addOption({BaudOption,
                      QCoreApplication::translate("CommandLine", "启动时“波特率：”选 RATE（1200 到 115200）。"),
                      QStringLiteral("RATE")});
}

bool applyRequestedBaud(MainWindow &window, const QCommandLineParser &parser)
{
    // No --baud is a success and leaves the box as it was.
    if (!parser.isSet(BaudOption))
        return true;
    // Found by object name, so the form's combo box has to keep the name BaudBox.
    auto *box = window.findChild<QComboBox *>(QStringLiteral("BaudBox"));
    // The items of the box are the only list of valid rates: the text must equal one of them, so
    // "9600" can match where "09600" does not.
    const int index = box->findText(parser.value(BaudOption), Qt::MatchExactly);
    if (index < 0) {
        QStringList rates;
        for (int i = 0; i < box->count(); ++i)
            rates << box->itemText(i);
        // Both values go into one arg() call, which fills the places in a single pass; a "%1"
        // typed as the rate is therefore shown as typed and not replaced.
        tellTerminal(QCoreApplication::translate("CommandLine", "--baud 只能是 %1，不是“%2”")
                         .arg(rates.join(QCoreApplication::translate("CommandLine", "、")), parser.value(BaudOption)));
        return false;
    }
    box->setCurrentIndex(index);
    return true;
}

void addRestoreOption(QCommandLineParser &parser)
{
    parser.addOption(
        {NoRestoreOption,
         QCoreApplication::translate("CommandLine", "不恢复上次退出时的窗口、工具窗口和 DBC 文件，从默认设置开始。")});
}

void restoreSettings(WindowSettings &settings, MainWindow &window, const QCommandLineParser &parser)
{
    if (!parser.isSet(NoRestoreOption)) {
        if (!settings.file().problem().isEmpty())
            tellTerminal(settings.file().problem());
        for (const QString &problem : settings.restore(window))
            tellTerminal(problem);
    }
    // Outside the branch on purpose of the option: --no-restore skips only the reading, and this
    // run's state is still saved.
    settings.saveWhenClosed(window);
}

void prepareParser(QCommandLineParser &parser, OptionAdder addOptions)
{
    // Qt's own options (-platform, -style) are single-dash words.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    // Also registers --help-all, which answerBeforeGui asks for by name.
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOption(
        {LanguageOption,
         QCoreApplication::translate("CommandLine", "窗口的语言：zh（中文）或 en（英文）；默认按系统的语言。"),
         QStringLiteral("zh|en")});
    addOptions(parser);
}

LanguageChoice chosenLanguage()
{
    // chooseLanguage returns nothing only for a --lang value it does not know; the default choice,
    // Chinese, then stands in.
    return chooseLanguage(QCoreApplication::arguments()).value_or(LanguageChoice{});
}

// A --lang on the command line comes first, then the saved code, then the system's language.
LanguageChoice chosenLanguage(WindowSettings &settings)
{
    const QStringList args = QCoreApplication::arguments();
    if (const std::optional<QString> asked = languageArgument(args)) {
        // Saved even when --no-restore is given too, because that option is looked at only further
        // down.
        settings.setLanguageCode(*asked);
        return chosenLanguage();
    }
    // Qt's parser takes -no-restore as --no-restore.
    const bool noRestore =
        args.contains(QLatin1String("--") + NoRestoreOption) || args.contains(QLatin1String("-") + NoRestoreOption);
    if (noRestore || settings.languageCode().isEmpty())
        return chosenLanguage();
    // Passes the saved code through the same check as a typed one by building a small command
    // line: a saved "en" becomes program name, "--lang", "en". The program name has to be there
    // because the scan starts at index 1. A saved code that is not known gives the default choice,
    // not the system's language.
    return chooseLanguage({args.value(0), QLatin1String("--") + LanguageOption, settings.languageCode()})
        .value_or(LanguageChoice{});
}

std::optional<int> answerBeforeGui(OptionAdder addOptions, int argc, char *argv[])
{
    // Needs no application object, and holds for the normal run as well.
    QCoreApplication::setApplicationVersion(QStringLiteral(CANHUB_VERSION));
    const QStringList args = argumentList(argc, argv);
    // Errors in the arguments are reported once the application exists.
    QCommandLineParser asked;
    prepareParser(asked, addOptions);
    // parse() only records errors, where process() would print them and end the program.
    asked.parse(args);
    QString badLanguage;
    const std::optional<LanguageChoice> language = chooseLanguage(args, &badLanguage);
    const bool helpAll = asked.isSet(QStringLiteral("help-all"));
    const bool help = asked.isSet(QStringLiteral("help")) || helpAll;
    const bool version = asked.isSet(QStringLiteral("version"));
    const bool display = displayAvailable(args);
    // The usual way out. No application object has been made yet, so the caller is free to create
    // its QApplication; Qt allows only one at a time.
    if (language && !help && !version && display)
        return std::nullopt;

    // The answer names the program from the application's arguments, in
    // the language asked for.
    QCoreApplication info(argc, argv);
    // Made after the application it installs into, and so destroyed before it. A refused --lang
    // value falls back to the system's language for the error message.
    const Translations translations(language.value_or(chooseLanguage({}).value_or(LanguageChoice{})));
    const QString program = QFileInfo(args.value(0)).fileName();
    // Tested before help and version, so a wrong --lang together with --help still ends with code
    // 1.
    if (!language) {
        QTextStream(stderr)
            << program
            << QCoreApplication::translate("CommandLine", "：--lang 只能是 zh 或 en，不是“%1”").arg(badLanguage)
            << Qt::endl;
        return 1;
    }
    if (help || version) {
        // A second parser is needed because option texts are translated as they are added, and the
        // first was filled before any translator was installed.
        QCommandLineParser shown;
        prepareParser(shown, addOptions);
        shown.parse(args);
        if (helpAll)
            shown.process(info); // prints Qt's options too and ends the process
        QTextStream out(stdout);
        // With both --help and --version given, only the version is printed.
        if (version)
            out << versionText(QCoreApplication::applicationName()) << Qt::endl;
        else
            out << shown.helpText();
        return 0;
    }
    // Only a missing display leads here. The program's path is repeated as it was typed, so that
    // the suggested command can be copied.
    QTextStream(stderr) << program
                        << QCoreApplication::translate("CommandLine",
                                                       "：没有可用的图形显示。请在桌面会话中运行，"
                                                       "或在没有显示的机器上用 xvfb-run 运行：xvfb-run ")
                        << args.value(0) << Qt::endl;
    return 1;
}
