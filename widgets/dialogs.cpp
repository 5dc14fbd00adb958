#include "widgets/dialogs.h"

#include <QFileDialog>
#include <QMessageBox>

Dialogs::~Dialogs() = default;

QString Dialogs::saveFileName(QWidget *parent, const QString &title, const QString &folder, const QString &filter)
{
    return QFileDialog::getSaveFileName(parent, title, folder, filter);
}

QString Dialogs::openFileName(QWidget *parent, const QString &title, const QString &folder, const QString &filter)
{
    return QFileDialog::getOpenFileName(parent, title, folder, filter);
}

void Dialogs::showBox(QMessageBox &box)
{
    box.exec();
}

void Dialogs::critical(QWidget *parent, const QString &title, const QString &message, const QString &details)
{
    QMessageBox box(QMessageBox::Critical, title, message, QMessageBox::Ok, parent);
    box.setInformativeText(details);
    showBox(box);
}

Dialogs &Dialogs::standard()
{
    static Dialogs dialogs;
    return dialogs;
}
