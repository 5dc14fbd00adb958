/*
 * Runs file choosers and message boxes through virtual calls: exportFile() asks through
 * saveFileName() and reports failure through critical(), which ends in showBox(), so a subclass
 * overriding those two controls the whole export exchange.
 */
#include "widgets/dialogs.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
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

void Dialogs::exportFile(QWidget *parent, const QString &title, const QString &folder, const QString &filter,
                         const QString &suffix, const std::function<bool(const QString &, QString *)> &write)
{
    QString path = saveFileName(parent, title, folder, filter);
    if (path.isEmpty())
        return;
    // The suffix is appended as given, so it must bring its own dot: "trace" with ".csv" becomes
    // "trace.csv", while "trace.1" already has a suffix and stays.
    if (QFileInfo(path).suffix().isEmpty())
        path += suffix;
    QString reason;
    // `write` should fill the reason before returning false, as the message ends with it.
    if (!write(path, &reason))
        critical(
            parent, title,
            QCoreApplication::translate("Dialogs", "无法导出到 %1：%2").arg(QDir::toNativeSeparators(path), reason));
}

Dialogs &Dialogs::standard()
{
    // Built on the first call and shared by all callers, who must not delete it.
    static Dialogs dialogs;
    return dialogs;
}
