#include "app/presentation.h"
#include "mainwindow/mainwindow.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    MainWindow window;
    presentMainWindow(window);
    window.show();
    return app.exec();
}
