#ifndef SETTINGSFILE_H
#define SETTINGSFILE_H

#include <QString>

#include <memory>

class QSettings;

// One program's settings in the platform's usual place (on Linux
// $XDG_CONFIG_HOME/canhub/NAME.conf). A file that cannot be read is not
// taken: its problem is said once, the program starts from the defaults,
// and the file is written anew when the settings are next saved.
class SettingsFile
{
public:
    // `application` names the file: canhub, canhub-demo.
    explicit SettingsFile(const QString &application);
    ~SettingsFile();
    SettingsFile(const SettingsFile &) = delete;
    SettingsFile &operator=(const SettingsFile &) = delete;

    QString fileName() const;
    // Why the file was not taken, in one line; empty when it was.
    QString problem() const { return unreadable; }

    // The settings as read; not to be restored from when problem() says why.
    const QSettings &read() const;
    // The settings to change, starting from those read; written out by
    // write(). A file that was not taken is replaced by this one.
    QSettings &edit();
    // False when the file could not be written.
    bool write();

private:
    const QString application;
    std::unique_ptr<QSettings> store;
    QString unreadable;
    bool replace = false;
};

#endif // SETTINGSFILE_H
