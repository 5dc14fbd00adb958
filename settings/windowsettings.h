#ifndef WINDOWSETTINGS_H
#define WINDOWSETTINGS_H

#include "settings/settingsfile.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>

class MainWindow;
class QWidget;

// What a run leaves for the next beyond the form, which always starts as
// it is drawn: the main window's place, the DBC files, the folder of the
// last file used, and each tool window that was made (trace, send list,
// replay) with its place, whether it was open, and its contents. The
// language is kept when one was asked for.
class WindowSettings : public QObject
{
public:
    // The settings of `application` (canhub, canhub-demo).
    explicit WindowSettings(const QString &application, QObject *parent = nullptr);

    const SettingsFile &file() const { return settings; }

    // "zh" or "en" as last asked for with --lang; empty when never.
    QString languageCode() const;
    void setLanguageCode(const QString &code);

    // The window, its DBC files and tool windows as they were left; call it
    // before the window is shown. Returns a line for each DBC file that
    // could not be loaded again, and one for the send list's DBC rows that
    // came back as rows of bytes.
    QStringList restore(MainWindow &window);
    // Shows the tool windows that were open, once the window is shown.
    void openRestoredTools();
    // False when the file could not be written.
    bool save(MainWindow &window);
    // Saves as the window closes, while its tool windows still show.
    void saveWhenClosed(MainWindow &window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QStringList restoreTools(MainWindow &window);

    SettingsFile settings;
    QList<QPointer<QWidget>> toolsToOpen;
};

#endif // WINDOWSETTINGS_H
