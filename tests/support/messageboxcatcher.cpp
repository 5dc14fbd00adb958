/*
 * A 5 ms timer keeps firing inside a message box's own modal loop, and each tick records and
 * closes the visible boxes it has not met before.
 */
#include "support/messageboxcatcher.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>

MessageBoxCatcher::MessageBoxCatcher()
{
    connect(&poll, &QTimer::timeout, this, &MessageBoxCatcher::closeOpenBoxes);
    poll.start(5);
}

QString MessageBoxCatcher::onlyText() const
{
    if (boxes.size() != 1)
        return QStringLiteral("<%1 message boxes>").arg(boxes.size());
    return boxes.first().text;
}

void MessageBoxCatcher::closeOpenBoxes()
{
    const auto widgets = QApplication::topLevelWidgets();
    for (QWidget *w : widgets) {
        auto *box = qobject_cast<QMessageBox *>(w);
        if (!box || !box->isVisible() || box->property("caught").toBool())
            continue;
        // Marked before the click, so a later tick that still sees the box does not record it
        // twice.
        box->setProperty("caught", true);
        QAbstractButton *ok = box->button(QMessageBox::Ok);
        boxes.append({box->windowTitle(), box->text(), box->informativeText(), int(box->buttons().size()), box->icon(),
                      ok != nullptr});
        // A box without an OK button is ended by reject().
        if (ok)
            ok->click();
        else
            box->reject();
    }
}
