#include "support/filedialoganswer.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>

FileDialogAnswer::FileDialogAnswer(const QString &path)
    : path(path)
{
    connect(&poll, &QTimer::timeout, this, &FileDialogAnswer::answerOpenDialog);
    poll.start(5);
}

void FileDialogAnswer::answerOpenDialog()
{
    const auto widgets = QApplication::topLevelWidgets();
    for (QWidget *w : widgets) {
        auto *dialog = qobject_cast<QFileDialog *>(w);
        if (!dialog || !dialog->isVisible() || answered)
            continue;
        answered = true;
        title = dialog->windowTitle();
        directory = dialog->directory().absolutePath();
        poll.stop();
        if (path.isEmpty()) {
            dialog->reject();
            return;
        }
        dialog->selectFile(path);
        static_cast<QDialog *>(dialog)->accept(); // QFileDialog::accept checks the typed name
        return;
    }
}
