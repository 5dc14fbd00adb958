/*
 * Starts the program: first the answers that need no window, then the language, the parser, the
 * window and the requested actions.
 */
#include "app/commandline.h"
#include "app/presentation.h"
#include "mainwindow/mainwindow.h"
#include "settings/windowsettings.h"

#include <QApplication>
#include <QCommandLineParser>

int main(int argc, char *argv[])
{
    if (const std::optional<int> exitCode = answerBeforeGui(addProgramOptions, argc, argv))
        return *exitCode;

    QApplication app(argc, argv);
    WindowSettings settings(QStringLiteral("canhub"));
    // Comes before prepareParser, which translates the option texts as it adds them.
    const Translations translations(chosenLanguage(settings));
    QCommandLineParser parser;
    prepareParser(parser, addProgramOptions);
    parser.process(app);
    MainWindow window;
    window.listPortsFirst(parser.positionalArguments());
    presentMainWindow(window);
    restoreSettings(settings, window, parser);
    if (!applyRequestedBaud(window, parser))
        return 1;
    window.show();
    settings.openRestoredTools();
    startRequestedRecording(window, parser);
    // The result is ignored, so a file that fails does not stop the program.
    loadRequestedDbc(window, parser);
    showRequestedTrace(window, parser);
    openRequestedLogs(window, parser);
    return app.exec();
}
