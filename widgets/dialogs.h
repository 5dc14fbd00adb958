#ifndef DIALOGS_H
#define DIALOGS_H

#include <QString>

#include <functional>

class QMessageBox;
class QWidget;

// Every modal dialog a window opens goes through one of these: the file
// choices and the message boxes. A window holds the one it was given, and a
// test gives it one that answers at once, so that no test runs a dialog's
// own event loop and races it.
class Dialogs
{
public:
    virtual ~Dialogs();

    // The file chosen, or empty when the user cancelled.
    virtual QString saveFileName(QWidget *parent, const QString &title, const QString &folder, const QString &filter);
    virtual QString openFileName(QWidget *parent, const QString &title, const QString &folder, const QString &filter);
    // Shows the box until the user closes it.
    virtual void showBox(QMessageBox &box);

    // A critical box with one OK button, `details` below the message.
    void critical(QWidget *parent, const QString &title, const QString &message, const QString &details = QString());

    // Asks where to export and writes there with `write`; a name without a
    // suffix gets `suffix`, as readers of these files go by it. A failure
    // is said in a critical box with the reason `write` gave.
    void exportFile(QWidget *parent, const QString &title, const QString &folder, const QString &filter,
                    const QString &suffix, const std::function<bool(const QString &path, QString *reason)> &write);

    // The dialogs the user sees: Qt's own.
    static Dialogs &standard();
};

#endif // DIALOGS_H
