#ifndef MESSAGEBOXCATCHER_H
#define MESSAGEBOXCATCHER_H

#include <QList>
#include <QMessageBox>
#include <QObject>
#include <QString>
#include <QTimer>

// Watches for modal message boxes, records their title and text and presses
// OK, so that no test hangs on a dialog.
class MessageBoxCatcher : public QObject
{
    Q_OBJECT

public:
    struct Box
    {
        QString title;
        QString text;
        QString details; // the informative text below the message
        int buttonCount = 0;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        bool hasOk = false;
    };

    MessageBoxCatcher();

    QList<Box> boxes;

    // The text of the only box shown since the last clear(), or a note
    // that says how many there were.
    QString onlyText() const;
    void clear() { boxes.clear(); }

private:
    void closeOpenBoxes();
    QTimer poll;
};

#endif // MESSAGEBOXCATCHER_H
