/*
 * Holds one program's settings store and decides whether what was on disk may be used. The
 * constructor looks at the status once; on an error it keeps a message for the user and sets a
 * flag, and the first edit() then deletes the file and reopens the store.
 */
#include "settings/settingsfile.h"

#include <QCoreApplication>
#include <QFile>
#include <QSettings>

namespace {

const QString Organization = QStringLiteral("canhub");

std::unique_ptr<QSettings> openStore(const QString &application)
{
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, Organization, application);
}

QString problemText(QSettings::Status status)
{
    return status == QSettings::AccessError ? QCoreApplication::translate("SettingsFile", "无法读取")
                                            : QCoreApplication::translate("SettingsFile", "格式错误");
}

} // namespace

SettingsFile::SettingsFile(const QString &app)
    : application(app)
    , store(openStore(app))
{
    if (store->status() == QSettings::NoError)
        return;
    unreadable = QCoreApplication::translate("SettingsFile", "设置文件 %1 %2，本次使用默认设置，退出时重写")
                     .arg(store->fileName(), problemText(store->status()));
    replace = true;
}

SettingsFile::~SettingsFile() = default;

QString SettingsFile::fileName() const
{
    return store->fileName();
}

const QSettings &SettingsFile::read() const
{
    return *store;
}

// QSettings leaves a file it could not read as it is: it goes first.
QSettings &SettingsFile::edit()
{
    if (replace) {
        QFile::remove(store->fileName());
        // The old store is destroyed here, so a reference taken from read() before this must not
        // be used after it.
        store = openStore(application);
        replace = false;
    }
    return *store;
}

bool SettingsFile::write()
{
    // Going through edit() replaces an unreadable file even when nothing was changed; the status
    // is read after sync(), which updates it.
    edit().sync();
    return store->status() == QSettings::NoError;
}
