/*
 * Answers queue themselves on construction, and each file dialog takes the oldest one. A dialog
 * and its answer point at each other only while the answer waits, so either may be destroyed
 * first. Boxes are copied into a list instead of being shown.
 */
#include "support/scripteddialogs.h"

#include <QDir>

ScriptedDialogs::~ScriptedDialogs()
{
    // Answers that outlive the dialogs must not reach back into the list from their destructor.
    for (FileDialogAnswer *a : std::as_const(waiting))
        a->dialogs = nullptr;
}

QString ScriptedDialogs::saveFileName(QWidget *, const QString &title, const QString &folder, const QString &)
{
    return answer(title, folder);
}

QString ScriptedDialogs::openFileName(QWidget *, const QString &title, const QString &folder, const QString &)
{
    return answer(title, folder);
}

QString ScriptedDialogs::answer(const QString &title, const QString &folder)
{
    if (waiting.isEmpty()) {
        ++unansweredFileDialogs;
        return QString();
    }
    FileDialogAnswer *a = waiting.takeFirst();
    // Out of the queue, the answer has nothing left to remove when it is destroyed.
    a->dialogs = nullptr;
    a->answered = true;
    a->title = title;
    a->directory = QDir(folder).absolutePath();
    return a->path;
}

void ScriptedDialogs::showBox(QMessageBox &box)
{
    boxes.append({box.windowTitle(), box.text(), box.informativeText(), int(box.buttons().size()), box.icon(),
                  box.button(QMessageBox::Ok) != nullptr, box.detailedText()});
}

QString ScriptedDialogs::onlyText() const
{
    if (boxes.size() != 1)
        return QStringLiteral("<%1 message boxes>").arg(boxes.size());
    return boxes.first().text;
}

FileDialogAnswer::FileDialogAnswer(ScriptedDialogs &d, const QString &path)
    : dialogs(&d)
    , path(path)
{
    d.waiting.append(this);
}

FileDialogAnswer::~FileDialogAnswer()
{
    // An unused answer leaves the queue, so no later dialog takes a dangling pointer.
    if (dialogs)
        dialogs->waiting.removeOne(this);
}
