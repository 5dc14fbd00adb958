/*
 * Gives the main window its title and an icon from the compiled-in resources.
 */
#include "app/presentation.h"

#include "mainwindow/mainwindow.h"

#include <QIcon>

void presentMainWindow(MainWindow &window)
{
    window.setWindowIcon(QIcon(QStringLiteral(":/image/font6.png")));
    window.setWindowTitle(QObject::tr("Rivevo V1.0"));
}
