#include "app/commandline.h"
#include "app/presentation.h"
#include "mainwindow/mainwindow.h"

#include <QApplication>
#include <QCommandLineParser>

int main(int argc, char *argv[])
{
    if (const std::optional<int> exitCode = answerBeforeGui(addProgramOptions, argc, argv))
        return *exitCode;

    QApplication app(argc, argv);
    const Translations translations(chosenLanguage());
    QCommandLineParser parser;
    prepareParser(parser, addProgramOptions);
    parser.process(app);
    MainWindow window;
    window.listPortsFirst(parser.positionalArguments());
    presentMainWindow(window);
    window.show();
    startRequestedRecording(window, parser);
    loadRequestedDbc(window, parser);
    showRequestedTrace(window, parser);
    openRequestedLogs(window, parser);
    return app.exec();
}
