#ifndef SCRIPTEDDIALOGS_H
#define SCRIPTEDDIALOGS_H

#include "widgets/dialogs.h"

#include <QList>
#include <QMessageBox>
#include <QString>

class FileDialogAnswer;

// The dialogs of a window under test: a message box is recorded as the
// window built it and closed at once, and a file dialog takes the answer a
// FileDialogAnswer gave, or is cancelled. Nothing runs a modal loop.
class ScriptedDialogs : public Dialogs
{
public:
    struct Box
    {
        QString title;
        QString text;
        QString details; // the informative text below the message
        int buttonCount = 0;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        bool hasOk = false;
        QString detailed; // behind the box's details button
    };

    ~ScriptedDialogs() override;

    QString saveFileName(QWidget *parent, const QString &title, const QString &folder, const QString &filter) override;
    QString openFileName(QWidget *parent, const QString &title, const QString &folder, const QString &filter) override;
    void showBox(QMessageBox &box) override;

    QList<Box> boxes;
    // File dialogs that found no answer waiting, and were cancelled.
    int unansweredFileDialogs = 0;

    // The text of the only box shown since the last clear(), or a note
    // that says how many there were.
    QString onlyText() const;
    void clear() { boxes.clear(); }

private:
    friend class FileDialogAnswer;
    QString answer(const QString &title, const QString &folder);

    QList<FileDialogAnswer *> waiting; // oldest first
};

// The answer to the next file dialog the window opens: `path` typed and
// accepted, or the dialog cancelled when `path` is empty. Records the
// dialog's title and the folder it would have opened in.
class FileDialogAnswer
{
public:
    FileDialogAnswer(ScriptedDialogs &dialogs, const QString &path);
    ~FileDialogAnswer();
    FileDialogAnswer(const FileDialogAnswer &) = delete;
    FileDialogAnswer &operator=(const FileDialogAnswer &) = delete;

    bool answered = false;
    QString title;
    QString directory;

private:
    friend class ScriptedDialogs;
    ScriptedDialogs *dialogs;
    QString path;
};

#endif // SCRIPTEDDIALOGS_H
