/*
 * Holds one port at the top of the window's port box by watching its model for removed rows.
 */
#include "sim/demoport.h"

#include "mainwindow/mainwindow.h"

#include <QAbstractItemModel>
#include <QComboBox>

void attachDemoPort(MainWindow &window, const QString &portPath)
{
    auto *box = window.findChild<QComboBox *>(QStringLiteral("PortBox"));
    if (!box)
        return;
    box->insertItem(0, portPath);
    box->setCurrentIndex(0);
    // With the box as context, the connection ends when the box is destroyed.
    QObject::connect(box->model(), &QAbstractItemModel::rowsRemoved, box, [box, portPath] {
        if (box->findText(portPath) < 0)
            box->insertItem(0, portPath);
    });
}
