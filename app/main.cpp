#include "app/commandline.h"
#include "app/presentation.h"
#include "mainwindow/mainwindow.h"

#include <QApplication>
#include <QCommandLineParser>

int main(int argc, char *argv[])
{
    QCommandLineParser parser;
    addProgramOptions(parser);
    if (const std::optional<int> exitCode = answerBeforeGui(parser, argc, argv))
        return *exitCode;

    QApplication app(argc, argv);
    parser.process(app);
    MainWindow window;
    window.listPortsFirst(parser.positionalArguments());
    presentMainWindow(window);
    window.show();
    startRequestedRecording(window, parser);
    loadRequestedDbc(window, parser);
    showRequestedTrace(window, parser);
    return app.exec();
}
