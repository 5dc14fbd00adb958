/*
 * Runs the simulated hub on its own, without a window, until the process is stopped. The options
 * configure the hub first; then its port is printed and the event loop serves it. With --verbose,
 * the frames the hub reports go to standard error, apart from the port on standard output. Exit
 * code 1 means no pseudo-terminal, 2 a bad option value.
 */
#include "protocol/licence.h"
#include "sim/simoptions.h"
#include "sim/simulatedhub.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>

// The window beside this program in the build tree, as the user would type
// it from here (absolute from outside the tree); the bare name when it is
// not there (installed elsewhere).
static QString windowCommand(const QString &portPath)
{
    const QString built = QCoreApplication::applicationDirPath() + QStringLiteral("/../app/canhub");
    if (!QFileInfo::exists(built))
        return QStringLiteral("canhub ") + portPath;
    QString program = QDir::current().relativeFilePath(QDir::cleanPath(built));
    // For a window at /b/app/canhub this gives app/canhub from /b, ./canhub from /b/app, where a
    // shell would otherwise search PATH, and the absolute path from a folder beside it such as
    // /b/sim.
    if (program.startsWith(QLatin1String("../")))
        program = QDir::cleanPath(built);
    else if (!program.contains(QLatin1Char('/')))
        program.prepend(QStringLiteral("./"));
    return program + QLatin1Char(' ') + portPath;
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("canhub-sim"));
    QCoreApplication::setApplicationVersion(QStringLiteral(CANHUB_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Plays a CAN hub on a pseudo-terminal until stopped. Prints the port to open, e.g. /dev/pts/3."));
    parser.addHelpOption();
    // Qt's own would print no licence.
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Displays version information."));
    parser.addOption(version);
    addSimOptions(parser, QStringLiteral("0"));
    const QCommandLineOption verbose(QStringLiteral("verbose"),
                                     QStringLiteral("Print every frame received on standard error."));
    parser.addOption(verbose);
    parser.process(app);
    // Handled ahead of the hub, so asking for the version opens no pseudo-terminal.
    if (parser.isSet(version)) {
        QTextStream(stdout) << versionText(QCoreApplication::applicationName()) << Qt::endl;
        return 0;
    }

    QTextStream err(stderr);
    SimulatedHub hub;
    if (!hub.isValid()) {
        err << "canhub-sim: no pseudo-terminal: " << hub.errorString() << Qt::endl;
        return 1;
    }
    QString error;
    if (!applySimOptions(parser, hub, &error)) {
        err << "canhub-sim: " << error << Qt::endl;
        return 2;
    }
    if (parser.isSet(verbose)) {
        // The lambdas hold err by reference; it is declared before the hub and so outlives it and
        // these connections.
        QObject::connect(&hub, &SimulatedHub::commandReceived,
                         [&err](quint8, const QByteArray &frame) { err << "frame " << hexText(frame) << Qt::endl; });
        QObject::connect(&hub, &SimulatedHub::rawFrameReceived,
                         [&err](const QByteArray &bytes) { err << "raw   " << hexText(bytes) << Qt::endl; });
    }

    QTextStream out(stdout);
    // The path stands alone on the first line and Qt::endl flushes it, so a script reading a pipe
    // has it before exec() blocks.
    out << hub.slavePath() << Qt::endl;
    out << QStringLiteral("在另一个终端打开它：") << windowCommand(hub.slavePath()) << Qt::endl;
    return app.exec();
}
