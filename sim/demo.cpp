/*
 * Runs the window and a simulated hub in one process and one event loop; they meet at a
 * pseudo-terminal, which the window lists like a serial port. What can be answered without a GUI
 * is answered first. Then settings, language, options and hub are set up in turn, and the window
 * is prepared partly before and partly after it is shown. Exit code 1 means no pseudo-terminal, 2
 * a bad option value.
 */
#include "app/commandline.h"
#include "app/presentation.h"
#include "mainwindow/mainwindow.h"
#include "settings/windowsettings.h"
#include "sim/simoptions.h"
#include "sim/simulatedhub.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QTextStream>

static void addDemoOptions(QCommandLineParser &parser)
{
    parser.setApplicationDescription(QCoreApplication::translate(
        "Demo", "The CAN hub tool with a simulated hub attached: its port is listed first and selected."));
    addSimOptions(parser, QStringLiteral("0.5"));
    addRecordOption(parser);
    addTraceOption(parser);
    addDbcOption(parser);
    addOpenOption(parser);
    addRestoreOption(parser);
}

// The program with a simulated hub as its peer, in the same event loop.
int main(int argc, char *argv[])
{
    if (const std::optional<int> exitCode = answerBeforeGui(addDemoOptions, argc, argv))
        return *exitCode;

    QApplication app(argc, argv);
    // Its own settings: trying the demo leaves the program's as they were.
    WindowSettings settings(QStringLiteral("canhub-demo"));
    // Ahead of the parser, because addDemoOptions() looks up its translated texts once, at the
    // moment it runs.
    const Translations translations(chosenLanguage(settings));
    QCommandLineParser parser;
    prepareParser(parser, addDemoOptions);
    parser.process(app);

    QTextStream err(stderr);
    // Declared before the window and so destroyed after it, which keeps the port there while the
    // window lives.
    SimulatedHub hub;
    if (!hub.isValid()) {
        err << "canhub-demo: no pseudo-terminal: " << hub.errorString() << Qt::endl;
        return 1;
    }
    QString error;
    if (!applySimOptions(parser, hub, &error)) {
        err << "canhub-demo: " << error << Qt::endl;
        return 2;
    }

    MainWindow window;
    window.listPortsFirst({hub.slavePath()});
    presentMainWindow(window);
    restoreSettings(settings, window, parser);
    window.show();
    settings.openRestoredTools();
    startRequestedRecording(window, parser);
    loadRequestedDbc(window, parser);
    showRequestedTrace(window, parser);
    openRequestedLogs(window, parser);
    QTextStream(stdout) << "Simulated hub on " << hub.slavePath() << Qt::endl;
    return app.exec();
}
